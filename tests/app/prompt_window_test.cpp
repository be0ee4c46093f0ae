// The password prompt typed into with real key events on the real main window: the copies of
// the password the program keeps in memory, the Enter that follows a prompt which closed
// itself, and the hidden code that turns password caching off.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <QPointer>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "app/application_fixture.h"
#include "app/main_frame.h"
#include "app/mru_list.h"
#include "app/settings_store.h"
#include "app/password_prompt.h"
#include "support/memory_scan.h"
#include "ui/commands/command_ids.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

// The scan finds a secret where it is, also one whose first character was overwritten (as an
// emptied string leaves it), and stops finding it once it is wiped.
TEST(SecretProbeTest, FindsEachFormOfTheSecretUntilItIsWiped) {
    if (!testing::SecretProbe::kScannable) GTEST_SKIP() << "no memory scan under AddressSanitizer";
    testing::SecretProbe probe(24, 7);
    ASSERT_EQ(probe.text().size(), 24u);
    EXPECT_EQ(probe.count().total(), 0);
    auto narrow = std::make_unique<std::string>(probe.text());
    auto wide = std::make_unique<QString>(QString::fromLatin1(probe.text().data(), 24));
    const testing::SecretCopies both = probe.count();
    EXPECT_EQ(both.utf8, 1);
    EXPECT_EQ(both.utf16, 1);
    (*narrow)[0] = '\0';
    (*wide)[0] = u'\0';
    EXPECT_EQ(probe.count().total(), 2);
    std::fill(narrow->begin(), narrow->end(), '.');
    wide->fill(u'.');
    EXPECT_EQ(probe.count().total(), 0);
}

class PromptWindowTest : public ApplicationTest {
protected:
    std::unique_ptr<Application> application;
    // The monotonic milliseconds the program reads.
    std::int64_t milliseconds = 5'000'000;

    // The program with its own prompt and new-password dialog.
    ApplicationSeams ownPrompt() {
        ApplicationSeams own = seams();
        own.confirmPassword = {};
        own.dialogs.currentPassword = {};
        own.dialogs.choices.newPassword = {};
        own.milliseconds = [this] { return milliseconds; };
        return own;
    }

    // A wallet made by the store under password, with protected categories.
    std::string makeWallet(std::string_view password) {
        const std::string path = config.file("home.stw");
        Application maker(seams());
        EXPECT_TRUE(maker.start({}));
        messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
        EXPECT_EQ(maker.wallet().open(path, password), store::OpenResult::Created);
        maker.shutDown();
        return path;
    }

    // The program over the wallet named on the command line (it opens locked).
    void start(std::string_view password) {
        const std::string path = makeWallet(password);
        application = std::make_unique<Application>(ownPrompt());
        ASSERT_TRUE(application->start(QString::fromStdString(path)));
        settle();
        ASSERT_TRUE(application->wallet().isLocked());
    }

    // A command as the user gives it: to the main window, which has the focus back.
    void command(int id) {
        application->frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(application->frame()));
        application->route(id);
        settle();
    }

    // Acts on each modal window as it comes up, one step for each, in order.
    void whenModal(std::vector<std::function<void(QWidget&)>> steps) {
        auto* poll = new QTimer(application->frame());
        QObject::connect(poll, &QTimer::timeout, poll,
                         [poll, steps = std::move(steps), next = std::size_t{0}, last = QPointer<QWidget>()]() mutable {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (modal == nullptr || modal == last) return;
                             last = modal;
                             steps[next++](*modal);
                             if (next == steps.size()) poll->deleteLater();
                         });
        poll->start(5);
    }

    static QLineEdit* promptBox(QWidget& prompt) {
        return prompt.findChild<QLineEdit*>(QStringLiteral("c%1").arg(PasswordDialog::kPasswordBox));
    }
    static void typeInto(QWidget* widget, std::string_view text) {
        for (const char key : text) QTest::keyClick(widget, key);
    }
    // An Enter as the keyboard gives it, to whatever has the focus in window.
    static void pressEnter(QWidget& window, Qt::Key key = Qt::Key_Return) {
        QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(focus, key);
    }

    // Unlocks with the toolbar's lock button, the password typed key by key into the prompt.
    void unlockByTyping(std::string_view password) {
        bool typed = false;
        whenModal({[&](QWidget& prompt) {
            typeInto(promptBox(prompt), password);
            typed = true;
        }});
        command(c::kLockToggle);
        ASSERT_TRUE(typed);
        ASSERT_FALSE(application->wallet().isLocked());
    }

    // A run before, with caching on, left path first in the recent wallets with password.
    void keepInRecentWallets(const std::string& path, std::string_view password) {
        Application first(seams());
        ASSERT_TRUE(first.start({}));
        first.settings()->setPasswordCaching(true);
        first.recentWallets().putInFront(path, password);
        first.shutDown();
    }

    std::string storedSettings() const {
        std::ifstream file(config.file("stashfolio/registry.reg"), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
};

TEST_F(PromptWindowTest, NoCopyOfTheTypedPasswordOutlivesTheLockOrTheClose) {
    if (!testing::SecretProbe::kScannable) GTEST_SKIP() << "no memory scan under AddressSanitizer";
    testing::SecretProbe password(20, 26);
    start(password.text());
    EXPECT_EQ(password.count().total(), 0) << "made and shut down by another instance";

    unlockByTyping(password.text());
    const testing::SecretCopies unlocked = password.count();
    // While unlocked the wallet keeps the one text (in UTF-8) that the recent list may take;
    // the prompt and its box keep nothing.
    EXPECT_LE(unlocked.utf8, 1);
    EXPECT_EQ(unlocked.utf16, 0);

    command(c::kLockToggle);
    ASSERT_TRUE(application->wallet().isLocked());
    const testing::SecretCopies locked = password.count();
    EXPECT_EQ(locked.utf8, 0);
    EXPECT_EQ(locked.utf16, 0);

    unlockByTyping(password.text());
    application->shutDown();
    const testing::SecretCopies closed = password.count();
    EXPECT_EQ(closed.utf8, 0);
    EXPECT_EQ(closed.utf16, 0);
}

// A password change goes through the prompt (the current password) and the new-password
// dialog (the new one, twice); once the wallet is locked neither password is left anywhere, be
// it short enough to live inside a string object or long enough for a buffer of its own.
TEST_F(PromptWindowTest, NoCopyOfEitherPasswordOutlivesTheLockAfterAChange) {
    if (!testing::SecretProbe::kScannable) GTEST_SKIP() << "no memory scan under AddressSanitizer";
    for (const std::size_t length : {12u, 23u}) {
        SCOPED_TRACE(length);
        testing::SecretProbe current(length, 3 + unsigned(length));
        testing::SecretProbe fresh(length, 5 + unsigned(length));
        start(current.text());
        milliseconds += 1000;  // well past the Enter guard of any earlier prompt
        bool changed = false;
        whenModal({[&](QWidget& prompt) { typeInto(promptBox(prompt), current.text()); },
                   [&](QWidget& dialog) {
                       for (const char* box : {"c1036", "c1037"}) {
                           typeInto(dialog.findChild<QLineEdit*>(QString::fromLatin1(box)), fresh.text());
                       }
                       QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
                       changed = true;
                   }});
        command(c::kChangePassword);
        ASSERT_TRUE(changed);
        ASSERT_EQ(messages.shown.back().box.text, "The wallet's password has been changed.");
        EXPECT_LE(fresh.count().utf8, 1) << "the wallet's own text, while it is unlocked";
        EXPECT_EQ(fresh.count().utf16, 0);
        EXPECT_EQ(current.count().total(), 0) << "the old password is of no more use";

        command(c::kLockToggle);
        ASSERT_TRUE(application->wallet().isLocked());
        EXPECT_EQ(fresh.count().total(), 0);
        EXPECT_EQ(current.count().total(), 0);
        application->shutDown();
        application.reset();
        std::filesystem::remove(config.file("home.stw"));
    }
}

// Change password asks for the current password first; the prompt closes as its last letter is
// typed, and the Enter the user presses next must not submit the empty new-password dialog.
// Return and keypad Enter are swallowed until half a second has passed, and only then reach it.
TEST_F(PromptWindowTest, AnEnterRightAfterThePromptClosedItselfGoesNowhere) {
    start("secret");
    std::vector<std::uint32_t> seenByDialog;
    const auto shownSoFar = [this] { return messages.shown.size(); };
    bool reached = false;
    whenModal({[&](QWidget& prompt) { typeInto(promptBox(prompt), "secret"); },
               [&](QWidget& dialog) {
                   reached = true;
                   const std::size_t before = shownSoFar();
                   struct Step {
                       std::int64_t after;
                       Qt::Key key;
                       bool swallowed;
                   };
                   for (const Step step : {Step{0, Qt::Key_Return, true}, Step{250, Qt::Key_Enter, true},
                                           Step{499, Qt::Key_Return, true}, Step{500, Qt::Key_Return, false}}) {
                       SCOPED_TRACE(step.after);
                       milliseconds = 5'000'000 + step.after;
                       const std::size_t had = shownSoFar();
                       pressEnter(dialog, step.key);
                       EXPECT_EQ(shownSoFar() == had, step.swallowed);
                       EXPECT_TRUE(dialog.isVisible());
                   }
                   for (std::size_t i = before; i < messages.shown.size(); ++i) {
                       seenByDialog.push_back(messages.shown[i].box.textId);
                   }
                   QTest::keyClick(&dialog, Qt::Key_Escape);
               }});
    milliseconds = 5'000'000;
    command(c::kChangePassword);
    ASSERT_TRUE(reached);
    EXPECT_EQ(seenByDialog, std::vector<std::uint32_t>{300});  // "Please type a password."
    EXPECT_EQ(messages.shown.back().box.text, "Please type a password.");
}

// A password kept in the older clear form is sealed as the list is read; quitting with Ctrl+Q
// leaves it on disk in sealed form only, and the next start opens the wallet with it.
TEST_F(PromptWindowTest, QuittingWithCachingOnLeavesTheKeptPasswordSealedOnDisk) {
    const std::string path = makeWallet("kept secret");
    keepInRecentWallets(path, "");
    std::string settings = storedSettings();
    const std::size_t entry = settings.find("\"MRU1\"=");
    ASSERT_NE(entry, std::string::npos);
    settings.insert(settings.find('\n', entry) + 1, "\"MRU1Pass\"=sz:\"kept secret\"\n");
    std::ofstream(config.file("stashfolio/registry.reg"), std::ios::binary | std::ios::trunc) << settings;

    application = std::make_unique<Application>(ownPrompt());
    ASSERT_TRUE(application->start({}));
    settle();
    ASSERT_FALSE(application->wallet().isLocked());
    command(c::kLockToggle);  // locked and unlocked again: the list keeps the password
    ASSERT_TRUE(application->wallet().isLocked());
    milliseconds += 1000;
    unlockByTyping("kept secret");
    application->frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(application->frame()));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(application->frame()->isVisible());
    application->shutDown();
    application.reset();

    const std::string stored = storedSettings();
    EXPECT_NE(stored.find("\"MRU1Pass\"=hex:"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("kept secret"), std::string::npos) << "never in the clear";
    application = std::make_unique<Application>(ownPrompt());
    ASSERT_TRUE(application->start({}));
    settle();
    EXPECT_FALSE(application->wallet().isLocked());
    EXPECT_EQ(application->wallet().path(), path);
}

// hold:none confirmed in the prompt forgets the passwords kept for recent wallets at once: in
// the running program and in the settings file, before the prompt has even closed.
TEST_F(PromptWindowTest, CachingTurnedOffInThePromptForgetsTheKeptPasswordsAtOnce) {
    const std::string path = makeWallet("secret");
    keepInRecentWallets(path, "secret");
    ASSERT_NE(storedSettings().find("MRU1Pass"), std::string::npos);
    application = std::make_unique<Application>(ownPrompt());
    ASSERT_TRUE(application->start({}));  // the recent wallet, opened with its kept password
    settle();
    ASSERT_FALSE(application->wallet().isLocked());
    command(c::kLockToggle);

    bool forgotten = false;
    whenModal({[&](QWidget& prompt) {
        typeInto(promptBox(prompt), "hold:none");
        QTest::mouseClick(prompt.findChild<QPushButton*>(QStringLiteral("c1")), Qt::LeftButton);
        EXPECT_TRUE(prompt.isVisible());
        forgotten = storedSettings().find("MRU1Pass") == std::string::npos;
        application->settings()->setPasswordCaching(true);
        const auto entry = application->recentWallets().entry(0);
        EXPECT_TRUE(entry && entry->path == path && entry->password.empty());
        application->settings()->setPasswordCaching(false);
        QTest::mouseClick(prompt.findChild<QPushButton*>(QStringLiteral("c2")), Qt::LeftButton);
    }});
    command(c::kLockToggle);
    EXPECT_EQ(messages.shown.back().box.text, "Password caching disabled.");
    EXPECT_TRUE(forgotten);
}

}  // namespace
}  // namespace stashfolio::app
