#include "sync/device_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/recording_message_layer.h"
#include "support/temp_folder.h"
#include "sync/wallet_file_dialog.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::sync {
namespace {

using Panel = DevicePanel;

// A scratch folder with a device's folder (and a folder within it), a folder whose name begins
// as the device's does, the sync folder and one more folder.
class DevicePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, layer);
        for (const char* name : {"Pocket", "Pocket/Wallets", "Pocket copy", "Sync", "Other"}) {
            ASSERT_TRUE(QDir().mkpath(at(name)));
        }
    }

    QString at(const QString& name) const { return QDir(QString::fromStdString(folder.path().string())).filePath(name); }

    // The dialog with its panel, shown in the scratch folder.
    std::unique_ptr<WalletFileDialog> show(std::optional<SaveWalletPurpose> purpose = std::nullopt) {
        const DevicePanelSources sources{[this] { return devices; }, [this] { return syncFolder; }};
        auto made = purpose ? WalletFileDialog::forSaving(*library, *messages, nullptr, *purpose, sources)
                            : WalletFileDialog::forOpening(*library, *messages, nullptr, sources);
        made->dialog().setDirectory(at("Other"));
        made->dialog().open();
        return made;
    }

    template <typename W>
    static W& part(const WalletFileDialog& wallet, int id) {
        W* widget = ui::control<W>(&wallet.dialog(), id);
        if (widget == nullptr) throw std::runtime_error("no control " + std::to_string(id));
        return *widget;
    }

    // What the panel says about the folder on show; empty while it says the dialog is elsewhere.
    static QString place(const WalletFileDialog& wallet) {
        const bool inPlace = part<QLabel>(wallet, Panel::kWhereLabel).isVisible();
        EXPECT_EQ(part<QLabel>(wallet, Panel::kPlaceIcon).isVisible(), inPlace);
        EXPECT_NE(part<QLabel>(wallet, Panel::kElsewhereLabel).isVisible(), inPlace);
        return inPlace ? part<QLabel>(wallet, Panel::kWhereLabel).text() : QString();
    }

    static QLineEdit& nameBox(const WalletFileDialog& wallet) {
        auto* box = wallet.dialog().findChild<QLineEdit*>("fileNameEdit");
        if (box == nullptr) throw std::runtime_error("no file name box");
        return *box;
    }

    // As the user moves the dialog: the folder's path in the file name box (put there whole, as
    // pasted, so that no completion comes between), then Enter.
    static void typeFolder(const WalletFileDialog& wallet, const QString& path) {
        QLineEdit& box = nameBox(wallet);
        box.setText(path);
        QTest::keyClick(&box, Qt::Key_Return);
    }

    QString inDevice(const char* name) const {
        return library->windowText(Panel::kInDeviceFolderText).replace("%s", name);
    }
    QString inSyncFolder() const { return library->windowText(Panel::kInSyncFolderText); }

    testing::TempFolder folder;
    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer layer;
    std::unique_ptr<ui::Messages> messages;
    std::vector<DeviceProfile> devices;
    QString syncFolder;
};

TEST_F(DevicePanelTest, EachDeviceIsListedAndTheButtonGoesOnlyWhereThereIsAFolder) {
    devices = {{"Pocket", at("Pocket"), DeviceKind::PocketPc},
               {"Stick", {}, DeviceKind::Other},
               {"Phone", {}, DeviceKind::Smartphone},
               {"Palm", at("Other"), DeviceKind::PalmPc2}};
    auto wallet = show();
    auto& list = part<QComboBox>(*wallet, Panel::kDeviceList);
    auto& go = part<QPushButton>(*wallet, Panel::kDeviceButton);
    const struct {
        QString label;
        bool canGo;
    } entries[] = {
        {" Pocket", true},
        {" Stick  (no folder for files)", false},
        {" Phone  (uses the sync folder)", false},
        {" Palm", true},
    };
    ASSERT_EQ(list.count(), 4);
    EXPECT_TRUE(list.isEnabled());
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_TRUE(go.isEnabled());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.itemText(i), entries[i].label);
        EXPECT_EQ(list.itemData(i).toInt(), i);
        list.setCurrentIndex(i);
        EXPECT_EQ(go.isEnabled(), entries[i].canGo);
    }

    // A first device without a folder leaves the button off from the start; no device at all too.
    devices.erase(devices.begin());
    EXPECT_FALSE(part<QPushButton>(*show(), Panel::kDeviceButton).isEnabled());
    devices.clear();
    wallet = show();
    EXPECT_EQ(part<QComboBox>(*wallet, Panel::kDeviceList).count(), 0);
    EXPECT_FALSE(part<QComboBox>(*wallet, Panel::kDeviceList).isEnabled());
    EXPECT_FALSE(part<QPushButton>(*wallet, Panel::kDeviceButton).isEnabled());
}

TEST_F(DevicePanelTest, GoingToAFolderShowsItsWalletsAndSaysWhereTheDialogIs) {
    devices = {{"Stick", {}, DeviceKind::Other}, {"Pocket", at("Pocket"), DeviceKind::PocketPc}};
    syncFolder = at("Sync");
    const struct {
        const char* name;
        std::optional<SaveWalletPurpose> purpose;
        int button;
        QString folder;
        QString place;
    } cases[] = {
        {"open, a device", std::nullopt, Panel::kDeviceButton, at("Pocket"), inDevice("Pocket")},
        {"open, the sync folder", std::nullopt, Panel::kSyncFolderButton, at("Sync"), inSyncFolder()},
        {"copy, a device", SaveWalletPurpose::Copy, Panel::kDeviceButton, at("Pocket"), inDevice("Pocket")},
        {"new wallet, the sync folder", SaveWalletPurpose::NewWallet, Panel::kSyncFolderButton, at("Sync"),
         inSyncFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = show(c.purpose);
        EXPECT_EQ(part<QLineEdit>(*wallet, Panel::kSyncFolderEdit).text(), at("Sync"));
        EXPECT_EQ(place(*wallet), QString());
        part<QComboBox>(*wallet, Panel::kDeviceList).setCurrentIndex(1);
        QTest::mouseClick(&part<QPushButton>(*wallet, c.button), Qt::LeftButton);
        EXPECT_EQ(wallet->dialog().directory().absolutePath(), c.folder);
        EXPECT_EQ(nameBox(*wallet).text(), "*.stw");
        EXPECT_EQ(place(*wallet), c.place);
        // Enter on the pattern takes no file: the dialog stays, and no file named so is made.
        QTest::keyClick(&nameBox(*wallet), Qt::Key_Return);
        EXPECT_TRUE(wallet->dialog().isVisible());
        EXPECT_EQ(wallet->chosenPath(), std::nullopt);
    }
    EXPECT_TRUE(layer.shown.empty());
}

TEST_F(DevicePanelTest, TheFolderOnShowIsNamedByTheFirstDeviceOrTheSyncFolderThatHoldsIt) {
    ASSERT_TRUE(QDir().mkpath(at("SYNC")));
    devices = {{"Capitals", at("Other").toUpper(), DeviceKind::Other},
               {"Pocket", at("Pocket"), DeviceKind::PocketPc},
               {"Inner", at("Pocket/Wallets"), DeviceKind::Other},
               {"Stick", {}, DeviceKind::Other}};
    syncFolder = at("Other") + "/../Sync/";  // compared clean
    auto wallet = show();
    const struct {
        QString folder;
        QString place;
    } visits[] = {
        {at("Pocket"), inDevice("Pocket")},
        {at("Pocket/Wallets"), inDevice("Pocket")},   // the first device in the list that holds it
        {at("Pocket copy"), QString()},               // begins as the device's folder does
        {at("SYNC"), QString()},                      // another folder than "Sync"
        {at("Sync"), inSyncFolder()},
        {at("Other"), QString()},                     // not the device's "OTHER"
    };
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.folder.toStdString());
        typeFolder(*wallet, visit.folder);
        ASSERT_EQ(wallet->dialog().directory().absolutePath(), visit.folder);
        EXPECT_EQ(place(*wallet), visit.place);
    }
    // The dialog's own Back button changes the folder too.
    auto* back = wallet->dialog().findChild<QToolButton*>("backButton");
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_EQ(wallet->dialog().directory().absolutePath(), at("Sync"));
    EXPECT_EQ(place(*wallet), inSyncFolder());
}

TEST_F(DevicePanelTest, WithoutASyncFolderItsButtonIsOffAndNoFolderIsTakenForIt) {
    syncFolder.clear();
    auto wallet = show();
    EXPECT_FALSE(part<QPushButton>(*wallet, Panel::kSyncFolderButton).isEnabled());
    EXPECT_EQ(part<QLineEdit>(*wallet, Panel::kSyncFolderEdit).text(), QString());
    for (const QString& visit : {at("Sync"), at("Other"), QDir::rootPath()}) {
        typeFolder(*wallet, visit);
        ASSERT_EQ(wallet->dialog().directory().absolutePath(), visit);
        EXPECT_EQ(place(*wallet), QString());
    }
}

TEST_F(DevicePanelTest, AFolderThatIsGoneIsSaidAndTheDialogStaysWhereItWas) {
    devices = {{"Unplugged", at("Unplugged"), DeviceKind::Other}};
    auto wallet = show(SaveWalletPurpose::Copy);
    QTest::mouseClick(&part<QPushButton>(*wallet, Panel::kDeviceButton), Qt::LeftButton);
    EXPECT_EQ(wallet->dialog().directory().absolutePath(), at("Other"));
    EXPECT_EQ(place(*wallet), QString());
    ASSERT_EQ(layer.shown.size(), 1u);
    EXPECT_EQ(layer.shown[0].box.textId, Panel::kMissingFolderMessage);
    EXPECT_TRUE(layer.shown[0].box.text.contains(at("Unplugged")));
    EXPECT_EQ(layer.shown[0].owner, &wallet->dialog());
}

// The panel sits below the file dialog's own controls, with the panel's icon on the dialog.
TEST_F(DevicePanelTest, ThePanelLiesBelowTheFileDialogWithItsTextsAndIcon) {
    auto wallet = show();
    const QWidget& list = part<QComboBox>(*wallet, Panel::kDeviceList);
    const QPoint listTop = list.mapTo(&wallet->dialog(), QPoint(0, 0));
    const QLineEdit& box = nameBox(*wallet);
    EXPECT_GT(listTop.y(), box.mapTo(&wallet->dialog(), QPoint(0, box.height())).y());
    EXPECT_FALSE(wallet->dialog().windowIcon().isNull());
    EXPECT_EQ(part<QLabel>(*wallet, Panel::kHintLabel).text(),
              library->windowText(Panel::kHintText) + "  " + library->windowText(Panel::kHintMoreText));
    EXPECT_EQ(part<QLabel>(*wallet, Panel::kElsewhereLabel).text(), library->windowText(Panel::kElsewhereText));
}

}  // namespace
}  // namespace stashfolio::sync
