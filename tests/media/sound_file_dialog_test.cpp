#include "media/sound_file_dialog.h"
#include "media/picture_file_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "ui/resource_library.h"
#include "support/temp_folder.h"

namespace stashfolio::media {
namespace {

class SoundFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        QFile sound(inFolder("bell.wav"));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
    }

    QString inFolder(const QString& name) const {
        return QDir(QString::fromStdString(folder.path().string())).filePath(name);
    }

    // Runs the dialog; once it is up, steps act on it as the user or the lock does.
    std::optional<QString> run(SoundFileDialog& sound, const std::function<void(QDialog&)>& steps) {
        bool registered = false;
        // The steps cannot run inside the callback, as the dialog is not yet up. A timer of zero
        // fires once its event loop turns. It is tied to the dialog, so it is dropped if the
        // dialog dies first, and steps stays valid because exec returns before run does.
        const auto result = sound.exec(start, [&](QDialog& d) {
            registered = true;
            QTimer::singleShot(0, &d, [&d, &steps] { steps(d); });
        });
        // The lock can close only a dialog it has been told of, so a callback that was never
        // called is a failure even if the result is right.
        EXPECT_TRUE(registered);
        return result;
    }

    testing::TempFolder folder;
    ui::FileDialogFolder start{QString::fromStdString(folder.path().string())};
    std::unique_ptr<ui::ResourceLibrary> library;
};

TEST_F(SoundFileDialogTest, IsQtsOwnOpenDialogForExistingWaveFiles) {
    SoundFileDialog sound(*library, nullptr);
    QFileDialog& dialog = sound.dialog();
    EXPECT_EQ(dialog.windowTitle(), "Choose a Sound");
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Wave sounds (*.wav)"});
    // The tests type into the dialog's child widgets, which exist only in the dialog that Qt draws
    // itself.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

TEST_F(SoundFileDialogTest, GivesTheFileChosenOrNothing) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> steps;
        std::optional<QString> chosen;
    } cases[] = {
        {"a name typed",
         [](QDialog& d) {
             // Qt's own dialog gives its name box this object name.
             auto* box = d.findChild<QLineEdit*>("fileNameEdit");
             ASSERT_NE(box, nullptr);
             QTest::keyClicks(box, "bell.wav");
             QTest::keyClick(box, Qt::Key_Return);
         },
         inFolder("bell.wav")},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt},
        {"closed by the lock", [](QDialog& d) { d.reject(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that a typed name or an earlier result cannot carry over.
        SoundFileDialog sound(*library, nullptr);
        EXPECT_EQ(run(sound, c.steps), c.chosen);
    }
}

TEST_F(SoundFileDialogTest, ThePictureDialogOffersTheShownPictureTypesAndRegistersWithTheLock) {
    // The file has to exist, because a dialog in ExistingFile mode does not accept the name of a
    // missing one.
    QFile picture(inFolder("photo.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    PictureFileDialog dialog(*library, nullptr);
    EXPECT_EQ(dialog.dialog().windowTitle(), "Choose a Picture");
    EXPECT_EQ(dialog.dialog().nameFilters(),
              QStringList{"Pictures (*.jpg *.jpeg *.png *.bmp *.pcx *.tif *.tiff *.tga *.psd)"});
    EXPECT_EQ(dialog.dialog().fileMode(), QFileDialog::ExistingFile);
    bool registered = false;
    const auto chosen = dialog.exec(start, [&](QDialog& d) {
        registered = true;
        QTimer::singleShot(0, &d, [&d] {
            auto* box = d.findChild<QLineEdit*>("fileNameEdit");
            QTest::keyClicks(box, "photo.png");
            QTest::keyClick(box, Qt::Key_Return);
        });
    });
    EXPECT_TRUE(registered);
    // Only the bare name was typed. The full path comes back because the dialog opened in the
    // start folder.
    EXPECT_EQ(chosen, inFolder("photo.png"));
}

}  // namespace
}  // namespace stashfolio::media
