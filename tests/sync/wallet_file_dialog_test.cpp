#include "sync/wallet_file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "sync/file_dialog_parts.h"
#include "ui/message_layer.h"
#include "support/qt_box_answer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "support/temp_folder.h"

// GoogleTest finds this through the namespace of QString, the global one, so it has to stay
// outside stashfolio.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::sync {
namespace {

using testing::answerQtBox;

class WalletFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, layer);
        QFile existing(folderPath() + "/home.stw");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("wallet");
    }

    QString folderPath() const { return QString::fromStdString(folder.path().string()); }
    QString inFolder(const QString& name) const { return QDir(folderPath()).filePath(name); }

    std::unique_ptr<WalletFileDialog> make(std::optional<SaveWalletPurpose> purpose) {
        auto dialog = purpose ? WalletFileDialog::forSaving(*library, *messages, nullptr, *purpose, {})
                              : WalletFileDialog::forOpening(*library, *messages, nullptr, {});
        dialog->dialog().setDirectory(folderPath());
        return dialog;
    }

    // Types a name into the file name box of the shown dialog and presses Enter.
    static void typeName(QFileDialog& dialog, const QString& name) {
        // This is the object name inside Qt's own widget dialog; a native dialog would have no
        // such child, and the search would give null.
        auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(box, nullptr);
        // keyClicks adds to what is in the box, so a name already there has to go first.
        box->clear();
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    }

    testing::TempFolder folder;
    ui::FileDialogFolder start{folderPath()};
    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer layer;
    std::unique_ptr<ui::Messages> messages;
};

struct KindCase {
    const char* name;
    std::optional<SaveWalletPurpose> purpose;  // none: the open dialog
    int title;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
};

TEST_F(WalletFileDialogTest, EachDialogIsQtsOwnForWalletFilesWithItsTitle) {
    const KindCase cases[] = {
        {"open", std::nullopt, 25005, QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
        {"new wallet", SaveWalletPurpose::NewWallet, 25006, QFileDialog::AcceptSave,
         QFileDialog::AnyFile},
        {"copy", SaveWalletPurpose::Copy, 25007, QFileDialog::AcceptSave, QFileDialog::AnyFile},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = make(c.purpose);
        QFileDialog& d = wallet->dialog();
        EXPECT_EQ(d.windowTitle(), library->captionText(c.title));
        // An id missing from the table gives an empty caption, and two empty texts would pass the
        // comparison above.
        EXPECT_FALSE(d.windowTitle().isEmpty());
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        // With this option off, Qt asks about overwriting by itself; the replace tests below rely
        // on that question.
        EXPECT_FALSE(d.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d.nameFilters(), QStringList{"Stashfolio Pro wallets (*.stw)"});
        EXPECT_EQ(d.defaultSuffix(), "stw");
        EXPECT_EQ(d.acceptMode(), c.acceptMode);
        EXPECT_EQ(d.fileMode(), c.fileMode);
        EXPECT_EQ(wallet->chosenPath(), std::nullopt);
    }
}

struct TypedCase {
    const char* name;
    std::optional<SaveWalletPurpose> purpose;
    QString typed;
    std::optional<QString> chosen;  // a name in the folder; none: the dialog stays open
};

TEST_F(WalletFileDialogTest, ANameTypedIsTakenWithTheWalletExtension) {
    const TypedCase cases[] = {
        {"open by bare name", std::nullopt, "home", "home.stw"},
        {"open by full name", std::nullopt, "home.stw", "home.stw"},
        {"new wallet", SaveWalletPurpose::NewWallet, "fresh", "fresh.stw"},
        {"copy with the extension typed", SaveWalletPurpose::Copy, "copy.stw", "copy.stw"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = make(c.purpose);
        // open() shows the dialog and returns at once, so the keys can be sent from here; exec
        // would block until the dialog closed.
        wallet->dialog().open();
        typeName(wallet->dialog(), c.typed);
        EXPECT_FALSE(wallet->dialog().isVisible());
        EXPECT_EQ(wallet->chosenPath(), inFolder(*c.chosen));
    }
}

TEST_F(WalletFileDialogTest, OpeningAFileThatIsNotThereIsRefusedByTheDialog) {
    auto wallet = make(std::nullopt);
    wallet->dialog().open();
    // "missing" becomes missing.stw, which is not in the folder, so Qt puts up a box with an Ok
    // button.
    answerQtBox(QMessageBox::Ok);
    typeName(wallet->dialog(), "missing");
    EXPECT_TRUE(wallet->dialog().isVisible());
    EXPECT_EQ(wallet->chosenPath(), std::nullopt);
}

// A pattern in the file name box names no file: the dialog stays open and lists only the files
// that match, the pattern left in the box; one after a folder goes there first.
TEST_F(WalletFileDialogTest, APatternTypedNarrowsTheListAndIsTakenForNoFile) {
    ASSERT_TRUE(QDir().mkpath(inFolder("old")));
    const struct {
        const char* name;
        std::optional<SaveWalletPurpose> purpose;
        QString typed;
        QStringList filters;
        QString folder;  // below the scratch folder
    } cases[] = {
        {"open", std::nullopt, "*.bak", {"*.bak"}, ""},
        {"new wallet, two patterns", SaveWalletPurpose::NewWallet, "*.stw; *.bak", {"*.stw", "*.bak"}, ""},
        {"copy, a single-character pattern", SaveWalletPurpose::Copy, "?ome.stw", {"?ome.stw"}, ""},
        {"copy, in a folder", SaveWalletPurpose::Copy, "old/*.stw", {"*.stw"}, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = make(c.purpose);
        wallet->dialog().open();
        typeName(wallet->dialog(), c.typed);
        EXPECT_TRUE(wallet->dialog().isVisible());
        EXPECT_EQ(wallet->chosenPath(), std::nullopt);
        EXPECT_EQ(folderModel(wallet->dialog())->nameFilters(), c.filters);
        EXPECT_EQ(fileNameBox(wallet->dialog())->text(), c.typed.mid(c.typed.lastIndexOf('/') + 1));
        EXPECT_EQ(wallet->dialog().directory().absolutePath(), QDir::cleanPath(inFolder(c.folder)));
        wallet->dialog().reject();
    }
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files), QStringList{"home.stw"});
    EXPECT_TRUE(layer.shown.empty());
}

TEST_F(WalletFileDialogTest, SavingOverAWalletAsksFirst) {
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool taken;
    } cases[] = {{"replace", QMessageBox::Yes, true}, {"keep", QMessageBox::No, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = make(SaveWalletPurpose::Copy);
        wallet->dialog().open();
        answerQtBox(c.answer);
        typeName(wallet->dialog(), "home");
        EXPECT_EQ(wallet->dialog().isVisible(), !c.taken);
        EXPECT_EQ(wallet->chosenPath(),
                  c.taken ? std::optional<QString>(inFolder("home.stw")) : std::nullopt);
        // After No the dialog is still up and has to be closed before the next case.
        wallet->dialog().reject();
    }
    // The question was Qt's own box, so the program's layer saw nothing.
    EXPECT_TRUE(layer.shown.empty());
}

TEST_F(WalletFileDialogTest, SavingIntoAFolderThatDoesNotExistIsRefused) {
    auto wallet = make(SaveWalletPurpose::NewWallet);
    wallet->dialog().open();
    typeName(wallet->dialog(), "nowhere/fresh");
    EXPECT_TRUE(wallet->dialog().isVisible());
    EXPECT_EQ(wallet->chosenPath(), std::nullopt);
    ASSERT_EQ(layer.shown.size(), 1u);
    const ui::MessageBoxRequest& box = layer.shown.front().box;
    EXPECT_EQ(box.textId, 25090u);
    EXPECT_EQ(box.captionId, 500u);
    EXPECT_EQ(box.style.icon, ui::MessageIcon::Warning);
    EXPECT_TRUE(box.text.contains(inFolder("nowhere"))) << box.text.toStdString();
    EXPECT_EQ(layer.shown.front().owner, &wallet->dialog());
}

TEST_F(WalletFileDialogTest, ExecGivesThePathOrNothing) {
    const struct {
        const char* name;
        std::function<void(QDialog&)> steps;
        std::optional<QString> chosen;
    } cases[] = {
        {"a name", [](QDialog& d) { typeName(static_cast<QFileDialog&>(d), "fresh"); },
         inFolder("fresh.stw")},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt},
        {"closed from outside", [](QDialog& d) { d.reject(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wallet = make(SaveWalletPurpose::NewWallet);
        bool hooked = false;
        const auto hook = [&](QDialog& d) {
            hooked = &d == &wallet->dialog();
            // The hook runs before the modal loop, when keys would reach a hidden dialog; the zero
            // timer holds the steps back until the loop runs. c may be captured by reference
            // because exec returns before the loop moves on.
            QTimer::singleShot(0, &d, [&d, &c] { c.steps(d); });
        };
        EXPECT_EQ(wallet->exec(start, hook), c.chosen);
        EXPECT_TRUE(hooked);
    }
}

// A dialog starts in the home folder, never the program's working folder; after a file was
// chosen, the next one starts in that file's folder.
TEST_F(WalletFileDialogTest, DialogsStartAtHomeThenWhereTheLastFileWasChosen) {
    EXPECT_EQ(WalletFileDialog::forOpening(*library, *messages, nullptr, {})->dialog().directory(), QDir::home());
    const QString home = inFolder("home");
    const QString elsewhere = inFolder("elsewhere");
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(elsewhere));
    QFile other(elsewhere + "/other.stw");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("wallet");
    other.close();
    ui::FileDialogFolder folders(home);

    // Runs the dialog and chooses file in it, or cancels it when file is empty.
    const auto runIn = [&](WalletFileDialog& wallet, const QString& file) {
        QString shownFolder;
        const auto result = wallet.exec(folders, [&](QDialog& d) {
            auto& files = static_cast<QFileDialog&>(d);
            shownFolder = files.directory().absolutePath();
            QTimer::singleShot(0, &d, [&d, &files, file] {
                if (file.isEmpty()) {
                    d.reject();
                } else {
                    files.selectFile(file);
                    d.accept();
                }
            });
        });
        return std::make_pair(shownFolder, result);
    };
    auto opening = WalletFileDialog::forOpening(*library, *messages, nullptr, {});
    EXPECT_EQ(runIn(*opening, {}), std::make_pair(home, std::optional<QString>()));
    opening = WalletFileDialog::forOpening(*library, *messages, nullptr, {});
    EXPECT_EQ(runIn(*opening, elsewhere + "/other.stw"), std::make_pair(home, std::optional(elsewhere + "/other.stw")));
    auto saving = WalletFileDialog::forSaving(*library, *messages, nullptr, SaveWalletPurpose::Copy, {});
    EXPECT_EQ(runIn(*saving, {}).first, elsewhere);
}

TEST_F(WalletFileDialogTest, ClosedWhileItAsksAboutReplacingItStaysClosed) {
    // The lock closes the dialog while its question is up; the user then says yes.
    auto wallet = make(SaveWalletPurpose::Copy);
    const auto hook = [](QDialog& d) {
        QTimer::singleShot(0, &d, [&d] {
            // Enter on "home" raises the replace question; the timer then rejects the dialog and
            // clicks Yes. Qt goes on to accept the file, yet exec must still give no path.
            answerQtBox(QMessageBox::Yes, [&d] { d.reject(); });
            typeName(static_cast<QFileDialog&>(d), "home");
        });
    };
    EXPECT_EQ(wallet->exec(start, hook), std::nullopt);
}

}  // namespace
}  // namespace stashfolio::sync
