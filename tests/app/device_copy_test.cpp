// A copy of the wallet saved onto a drive the desktop has mounted, the way a user does it: Save a
// copy, the drive picked in the dialog's device panel, its folder gone to, a name typed, Save.
// The drive is a small memory file system mounted under /media for the test, so the test needs
// the right to mount; without it it is skipped.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/wallet_views_fixture.h"
#include "sync/device_panel.h"
#include "sync/file_dialog_parts.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

// A memory file system mounted at a fresh folder of /media while it lives.
class MountedStick {
public:
    MountedStick() : folder_("/media/stashfolio-stick-" + std::to_string(::getpid())) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        mounted_ = !error && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~MountedStick() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(folder_, ignored);
    }
    MountedStick(const MountedStick&) = delete;
    MountedStick& operator=(const MountedStick&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& folder() const { return folder_; }
    QString name() const { return QString::fromStdString(std::filesystem::path(folder_).filename().string()); }

private:
    std::string folder_;
    bool mounted_ = false;
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DeviceCopyTest : public WalletViewsTest {
protected:
    // The program with its own copy dialog and the devices the desktop really mounts.
    void restartWithRealDevices() {
        application.reset();
        ApplicationSeams real = seams();
        real.dialogs.copyPath = {};
        real.devices = nullptr;
        application = std::make_unique<Application>(std::move(real));
        ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
        settle();
    }
};

TEST_F(DeviceCopyTest, ACopySavedThroughTheDevicePanelLandsOnTheStick) {
    MountedStick stick;
    if (!stick.mounted()) GTEST_SKIP() << "no right to mount a file system here";
    restartWithRealDevices();

    QString listed, shownFolder, nameBox;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* devices = dialog->findChild<QComboBox*>(QStringLiteral("c%1").arg(sync::DevicePanel::kDeviceList));
        auto* go = dialog->findChild<QPushButton*>(QStringLiteral("c%1").arg(sync::DevicePanel::kDeviceButton));
        if (devices == nullptr || go == nullptr) return dialog->reject();
        // The list shows a device with a folder as " name".
        const int row = devices->findText(QLatin1Char(' ') + stick.name());
        if (row < 0) return dialog->reject();
        listed = devices->itemText(row);
        devices->setCurrentIndex(row);
        go->click();
        shownFolder = dialog->directory().absolutePath();
        nameBox = sync::fileNameBox(*dialog)->text();
        QLineEdit* box = sync::fileNameBox(*dialog);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("travel"));
        QTest::keyClick(box, Qt::Key_Return);
    });
    application->route(c::kSaveCopy);
    settle();

    EXPECT_EQ(listed.trimmed(), stick.name());
    EXPECT_EQ(shownFolder.toStdString(), stick.folder());
    EXPECT_EQ(nameBox, QLatin1String(sync::DevicePanel::kWalletPattern));
    const std::string copy = stick.folder() + "/travel.stw";
    ASSERT_TRUE(std::filesystem::is_regular_file(copy));
    EXPECT_EQ(bytesOf(copy), bytesOf(config.file("home.stw")));
}

}  // namespace
}  // namespace stashfolio::app
