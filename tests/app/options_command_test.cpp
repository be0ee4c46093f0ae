// The wallet options command through the program: the password first, the sheet held open
// against the automatic lock, the header written whichever button closed it, and the custom
// forms read again.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/enter_guard.h"
#include "app/inactivity_lock.h"
#include "app/wallet_views_fixture.h"
#include "forms/custom_forms_file.h"
#include "forms/forms_folder.h"
#include "app/options_command.h"
#include "options/options_sheet.h"
#include "platform/posix_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/custom_forms_setting.h"

namespace stashfolio::app {
namespace {

using options::OptionsSheet;
namespace sec = store::security;

QDialog* optionsSheet() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->windowTitle() == "Wallet Options" ? dialog : nullptr;
}

void click(QDialog& sheet, int id) {
    auto* button = ui::control<QAbstractButton>(&sheet, id);
    ASSERT_NE(button, nullptr) << id;
    const bool indicator = qobject_cast<QCheckBox*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator ? QPoint(6, button->height() / 2) : button->rect().center());
}

void retype(QDialog& sheet, int id, const QString& text) {
    auto* edit = ui::control<QLineEdit>(&sheet, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The system's files, whose writes fail once failWrites is set.
class UnwritableFiles final : public testing::ForwardingFileSystem {
public:
    UnwritableFiles() : ForwardingFileSystem(system_) {}
    std::shared_ptr<bool> failWrites = std::make_shared<bool>(false);

    std::unique_ptr<store::File> openExclusive(const std::string& path) override {
        auto file = inner_.openExclusive(path);
        if (!file) return nullptr;
        return std::make_unique<WriteFaults>(std::move(file), failWrites);
    }

private:
    class WriteFaults final : public testing::ForwardingFile {
    public:
        WriteFaults(std::unique_ptr<store::File> inner, std::shared_ptr<bool> fail)
            : ForwardingFile(std::move(inner)), fail_(std::move(fail)) {}
        bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) override {
            return !*fail_ && inner_->writeAt(offset, data);
        }

    private:
        std::shared_ptr<bool> fail_;
    };

    platform::PosixFileSystem system_;
};

class OptionsCommandTest : public WalletViewsTest {
protected:
    // Runs the command with the user's steps inside the sheet; false when no sheet came up.
    bool withOptions(std::function<void(QDialog&)> steps) {
        application->frame()->activateWindow();  // back from the sheet before
        settle();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            QDialog* sheet = optionsSheet();
            if (!sheet) return;
            shown = true;
            steps(*sheet);
        });
        application->route(c::kWalletOptions);
        settle();
        return shown;
    }

    store::SecuritySettings storedSecurity() {
        store::SecuritySettings security{};
        EXPECT_TRUE(application->wallet().getSettings(&security, nullptr, nullptr));
        return security;
    }

    std::string formsFolder() const { return config.path().string() + "/.local/share/stashfolio/forms"; }
};

TEST_F(OptionsCommandTest, TheLockedWalletAsksForItsPasswordFirst) {
    const store::SecuritySettings before = storedSecurity();
    EXPECT_FALSE(withOptions([](QDialog& sheet) { sheet.reject(); }));
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_TRUE(application->wallet().isLocked());
    EXPECT_EQ(storedSecurity(), before);

    passwordGiven = true;
    EXPECT_TRUE(withOptions([](QDialog& sheet) { click(sheet, 2); }));
    EXPECT_EQ(passwordPrompts, 2);
    EXPECT_FALSE(application->wallet().isLocked());
}

// Through the program's own prompt, after the wallet was unlocked and locked again: the user
// picks the command from the Tools menu, types the password (the prompt ends by itself once it
// is right) and the sheet comes up over the unlocked wallet.
class OptionsWithThePromptTest : public OptionsCommandTest {
protected:
    // The monotonic milliseconds the program reads for its key handling.
    std::int64_t now = 7'000'000;

    void SetUp() override {
        realPasswordPrompt = true;
        keyMilliseconds = [this] { return now; };
        OptionsCommandTest::SetUp();
        application->frame()->show();
    }

    // Back in the main window with the tree focused, as after any dialog.
    void backInTheWindow() {
        application->frame()->activateWindow();  // the offscreen platform leaves it to the test
        settle();
        tree().setFocus();
        untilIdle();
    }

    // Tools > Wallet options with the mouse; inPrompt acts in the password prompt, inSheet
    // (posted once the prompt has gone) in the sheet, which it must close. False when no
    // prompt came up.
    bool pickWalletOptions(std::function<void(QWidget&)> inPrompt, std::function<void(QDialog*)> inSheet) {
        QMenuBar& bar = *application->frame()->menuBar();
        QAction* entry = menuBarEntry(bar, c::kWalletOptions);
        QMenu* tools = nullptr;
        for (QAction* title : bar.actions()) {
            if (entry && title->menu() && title->menu()->actions().contains(entry)) tools = title->menu();
        }
        EXPECT_NE(tools, nullptr);
        if (tools == nullptr) return false;
        backInTheWindow();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(tools->menuAction()).center());
        EXPECT_EQ(QApplication::activePopupWidget(), tools);
        EXPECT_TRUE(entry->isEnabled());
        bool prompted = false;
        QTimer::singleShot(0, [&] {
            QWidget* prompt = QApplication::activeModalWidget();
            if (!prompt || optionsSheet()) return;
            prompted = true;
            inPrompt(*prompt);
            QTimer::singleShot(0, [&] { inSheet(optionsSheet()); });
        });
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(entry).center());
        settle();
        return prompted;
    }

    void lockWithTheKeys() {
        backInTheWindow();
        QTest::keyClick(&tree(), Qt::Key_L, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(application->wallet().isLocked());
    }

    static void typePassword(QWidget& prompt) { QTest::keyClicks(prompt.focusWidget(), kPassword); }
    // Press and release, to what has the focus in the sheet.
    static void pressEnter(QDialog& sheet) {
        QTest::keyClick(sheet.focusWidget() ? sheet.focusWidget() : &sheet, Qt::Key_Return);
    }
};

TEST_F(OptionsWithThePromptTest, TheSheetComesUpOnceTheTypedPasswordUnlocksTheWallet) {
    for (const char* round : {"first unlock", "after locking again"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(application->wallet().isLocked());
        bool sheetShown = false;
        EXPECT_TRUE(pickWalletOptions(typePassword, [&](QDialog* sheet) {
            sheetShown = sheet != nullptr;
            if (sheet) click(*sheet, 2);
        }));
        EXPECT_TRUE(sheetShown);
        EXPECT_FALSE(application->wallet().isLocked());
        lockWithTheKeys();
    }
}

// The prompt closes as the password's last letter is typed, so the Enter the user was about to
// press comes to the sheet: within half a second it is swallowed and the sheet stays open; an
// Enter after that is the sheet's own and accepts it.
TEST_F(OptionsWithThePromptTest, AnEnterRightAfterThePromptClosedItselfLeavesTheSheetOpen) {
    ASSERT_TRUE(pickWalletOptions(typePassword, [](QDialog* sheet) {
        if (sheet) click(*sheet, 2);
    }));
    lockWithTheKeys();

    const std::int64_t closed = now;
    bool shown = false;
    bool openAfterEarlyEnter = false;
    int result = -1;
    EXPECT_TRUE(pickWalletOptions(typePassword, [&](QDialog* sheet) {
        if (!sheet) return;
        shown = true;
        QObject::connect(sheet, &QDialog::finished, sheet, [&](int how) { result = how; });
        now = closed + EnterGuard::kWindowMilliseconds - 1;
        pressEnter(*sheet);
        openAfterEarlyEnter = sheet->isVisible() && result == -1;
        now = closed + EnterGuard::kWindowMilliseconds;
        pressEnter(*sheet);
        if (sheet->isVisible()) click(*sheet, 2);
    }));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(openAfterEarlyEnter);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(application->wallet().isLocked());
}

// The automatic lock does not close the sheet, however long it stays open; once it is closed
// the lock counts again, on the values just chosen.
TEST_F(OptionsCommandTest, TheSheetIsClosedOnlyByItsOwnButtonsWhileTheLockWouldFire) {
    passwordGiven = true;
    ASSERT_TRUE(withOptions([](QDialog& sheet) {
        click(sheet, OptionsSheet::kAutoLock);
        retype(sheet, OptionsSheet::kAutoLockMinutes, "1");
        click(sheet, 1);
    }));
    EXPECT_EQ(storedSecurity()[sec::kAutoLockOn], 1u);
    EXPECT_EQ(storedSecurity()[sec::kAutoLockMinutes], 1u);

    bool openAfterTicks = false;
    bool lockedMeanwhile = true;
    ASSERT_TRUE(withOptions([&](QDialog& sheet) {
        EXPECT_TRUE(application->inactivityLock().isSuspended());
        clock.advanceSeconds(10 * 60);
        application->inactivityLock().tick();
        QApplication::processEvents();
        clock.advanceSeconds(10 * 60);
        application->inactivityLock().tick();
        QApplication::processEvents();
        openAfterTicks = sheet.isVisible();
        lockedMeanwhile = application->wallet().isLocked();
        click(sheet, 2);
    }));
    EXPECT_TRUE(openAfterTicks);
    EXPECT_FALSE(lockedMeanwhile);
    EXPECT_FALSE(application->inactivityLock().isSuspended());

    clock.advanceSeconds(59);
    application->inactivityLock().tick();
    settle();
    EXPECT_FALSE(application->wallet().isLocked());
    clock.advanceSeconds(1);
    application->inactivityLock().tick();
    settle();
    EXPECT_TRUE(application->wallet().isLocked());
}

// The automatic lock turned on, used, then turned off in the sheet: the wallet locks no more,
// however long it is left alone.
TEST_F(OptionsCommandTest, AnAutomaticLockTurnedOffAfterItLockedTheWalletLocksItNoMore) {
    passwordGiven = true;
    ASSERT_TRUE(withOptions([](QDialog& sheet) {
        click(sheet, OptionsSheet::kAutoLock);
        retype(sheet, OptionsSheet::kAutoLockMinutes, "1");
        click(sheet, 1);
    }));
    clock.advanceSeconds(60);
    application->inactivityLock().tick();
    settle();
    ASSERT_TRUE(application->wallet().isLocked());

    ASSERT_TRUE(withOptions([](QDialog& sheet) {  // after the password
        click(sheet, OptionsSheet::kAutoLock);
        click(sheet, 1);
    }));
    ASSERT_FALSE(application->wallet().isLocked());
    EXPECT_EQ(storedSecurity()[sec::kAutoLockOn], 0u);
    for (int hour = 0; hour < 24; ++hour) {
        clock.advanceSeconds(60 * 60);
        application->inactivityLock().tick();
        settle();
    }
    EXPECT_FALSE(application->wallet().isLocked());
}

// Cancel writes the header too: the switch stored at once and custom forms switched off for a
// forms folder without files are in the wallet file when it is opened again.
TEST_F(OptionsCommandTest, CancelStillWritesTheHeader) {
    passwordGiven = true;
    const store::CustomFormsSetting naming = testing::customFormsNaming(u"mine.ccd");
    ASSERT_TRUE(application->wallet().setSettings(nullptr, nullptr, &naming));
    std::filesystem::create_directories(formsFolder());
    ASSERT_TRUE(withOptions([](QDialog& sheet) {
        click(sheet, OptionsSheet::kLockout);
        click(sheet, 2);
    }));
    const std::string path = application->wallet().path();
    application.reset();
    Application again(seams());
    ASSERT_TRUE(again.start(QString::fromStdString(path)));
    store::SecuritySettings security{};
    store::CustomFormsSetting customForms{};
    ASSERT_TRUE(again.wallet().getSettings(&security, nullptr, &customForms));
    EXPECT_EQ(security[sec::kLockoutOn], 1u);
    EXPECT_EQ(customForms[store::customforms::kUse], 0u);
    EXPECT_EQ(forms::customFormsFileName(customForms), "mine.ccd");
}

// After the sheet the wallet's forms file is read again: its forms are held, or message 513
// names the file that cannot be read.
TEST_F(OptionsCommandTest, TheChosenFormsFileIsReadAfterTheSheet) {
    const struct {
        const char* name;
        std::string content;
        std::size_t forms;
        bool message;
    } cases[] = {
        {"a forms file", std::string(forms::kCustomFormsMagic) +
                             "\r\n<MyForm>\r\nClub\r\n1000\r\n1\r\n1001 SFF_DEFAULT Member number\r\n<EndForm>\r\n",
         1, false},
        {"a broken file", "not a forms file\r\n", 0, true},
    };
    passwordGiven = true;
    std::filesystem::create_directories(formsFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(formsFolder() + "/club.ccd", std::ios::binary | std::ios::trunc) << c.content;
        messages.shown.clear();
        ASSERT_TRUE(withOptions([](QDialog& sheet) {
            auto* bar = sheet.findChild<QTabBar*>();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
            auto* box = ui::control<QCheckBox>(&sheet, OptionsSheet::kUseCustomForms);
            if (!box->isChecked()) click(sheet, OptionsSheet::kUseCustomForms);
            click(sheet, 1);
        }));
        EXPECT_EQ(application->forms().customFormCount(), c.forms);
        ASSERT_EQ(messages.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages.shown[0].box.textId, 513u);
            EXPECT_TRUE(messages.shown[0].box.text.contains(QString::fromStdString(formsFolder() + "/club.ccd")));
        }
    }
}

class UnwritableOptionsTest : public OptionsCommandTest {
protected:
    UnwritableFiles unwritable;
    void SetUp() override {
        files = &unwritable;
        OptionsCommandTest::SetUp();
    }
};

// A header that cannot be written is said so; the lock keeps acting on what the file holds.
TEST_F(UnwritableOptionsTest, AHeaderThatCannotBeWrittenIsReported) {
    passwordGiven = true;
    messages.shown.clear();
    ASSERT_TRUE(withOptions([&](QDialog& sheet) {
        *unwritable.failWrites = true;
        click(sheet, OptionsSheet::kAutoLock);
        retype(sheet, OptionsSheet::kAutoLockMinutes, "1");
        click(sheet, 1);
    }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.textId, kSettingsNotWritten);
    EXPECT_EQ(messages.shown[0].box.style.icon, ui::MessageIcon::Error);
    *unwritable.failWrites = false;
    EXPECT_EQ(storedSecurity()[sec::kAutoLockOn], 0u);
    clock.advanceSeconds(30 * 60);
    application->inactivityLock().tick();
    settle();
    EXPECT_FALSE(application->wallet().isLocked());
}

}  // namespace
}  // namespace stashfolio::app
