#include "app/password_prompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/inactivity_lock.h"
#include "ui/message_layer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "platform/registry_store.h"
#include "store/lockout.h"
#include "store/wallet_file.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"
#include "support/recording_host.h"

// GoogleTest finds this by argument-dependent lookup, so it must stand in QString's own namespace,
// the global one. Inside stashfolio::app it would not be found, and failed comparisons would fall
// back to generic printing.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::app {
namespace {

namespace sec = store::security;
using Dialog = PasswordDialog;

constexpr char kPath[] = "/wallets/home.stw";
constexpr char kPassword[] = "secret";

class PasswordPromptTest : public ::testing::Test {
protected:
    testing::MemoryFileSystem files;
    testing::FakeClock clock{store::DateTime{2026, 12, 5, 18, 10, 42, 37, 123}};
    testing::RecordingHost host;
    store::WalletFile wallet{store::WalletServices{files, clock, host}};
    platform::MemoryRegistry registry;
    SettingsStore settings{registry, clock, [](std::uint32_t) { return std::string(); }};
    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer boxes;
    std::unique_ptr<ui::Messages> messages;
    std::vector<std::pair<std::string, std::string>> remembered;
    int forgotten = 0;
    std::vector<QDialog*> opened;
    // What the test does with a prompt once its modal loop runs.
    std::function<void(QDialog&)> onShown;
    std::unique_ptr<PasswordPromptServices> services;

    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, boxes);
        ASSERT_TRUE(settings.createKey());
        services = std::make_unique<PasswordPromptServices>(PasswordPromptServices{
            *library, *messages, settings, clock, QIcon(),
            [this](const std::string& path, std::string_view password) {
                remembered.emplace_back(path, std::string(password));
            },
            [this](QDialog& dialog) {
                opened.push_back(&dialog);
                if (!onShown) return;
                QTimer::singleShot(0, &dialog, [&dialog, act = onShown] { act(dialog); });
            },
            [this] { ++forgotten; }, {}});
        createLockedWallet(kPassword);
    }

    // Expects the wallet to be created, so no file may exist at kPath. A test that wants another
    // password has to close the wallet and remove the file first.
    void createLockedWallet(const char* password) {
        host.answers = {false};
        ASSERT_EQ(wallet.open(kPath, password), store::OpenResult::Created);
        wallet.lock();
    }

    store::SecuritySettings security() {
        store::SecuritySettings s{};
        EXPECT_TRUE(wallet.getSettings(&s, nullptr, nullptr));
        return s;
    }
    // Changes three options in a copy of the stored settings and writes the whole set back. A
    // locked-out flag from an earlier round stays as it is.
    void setLockout(std::uint32_t on, std::uint32_t attempts, std::uint32_t minutes) {
        store::SecuritySettings s = security();
        s[sec::kLockoutOn] = on;
        s[sec::kAttemptsAllowed] = attempts;
        s[sec::kLockoutMinutes] = minutes;
        ASSERT_TRUE(wallet.setSettings(&s, nullptr, nullptr));
    }

    // A prompt shown without blocking, as the prompt takes it: with a fresh copy of the
    // wallet's security settings.
    std::unique_ptr<Dialog> showDialog() {
        auto dialog = Dialog::create(*services, nullptr, wallet, security());
        // A failed EXPECT does not stop the test and null is still returned, so callers assert on
        // the result before using it.
        EXPECT_NE(dialog, nullptr);
        if (dialog) dialog->dialog().show();
        return dialog;
    }

    static QLineEdit* box(const Dialog& d) { return ui::control<QLineEdit>(&d.dialog(), Dialog::kPasswordBox); }
    static QString countdown(const Dialog& d) {
        return ui::control<QLabel>(&d.dialog(), Dialog::kCountdownText)->text();
    }
    static void click(const Dialog& d, int id) {
        QTest::mouseClick(ui::control<QPushButton>(&d.dialog(), id), Qt::LeftButton);
    }
    // Puts text into the box as a paste that nobody checks would: the change handler, which
    // would take a right password at once, does not see it.
    static void putUnchecked(const Dialog& d, const QString& text) {
        QLineEdit* edit = box(d);
        const bool blocked = edit->blockSignals(true);
        edit->setText(text);
        edit->blockSignals(blocked);
    }
    static void pressOk(const Dialog& d, const QString& text) {
        putUnchecked(d, text);
        click(d, Dialog::kOkButton);
    }
};

TEST_F(PasswordPromptTest, CountsDownFromThirtyOneAndCancelsAtZero) {
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    QSignalSpy finished(&d->dialog(), &QDialog::finished);
    EXPECT_EQ(countdown(*d), "0:31");
    d->tick();
    EXPECT_EQ(countdown(*d), "0:30");
    // Just the start of "secret": the full password would end the prompt here.
    QTest::keyClicks(box(*d), "sec");  // typing does not restart it
    // The test calls tick() itself and waits for no real time. One tick has led to 0:30, these 29
    // lead to 0:01, and the 31st reaches zero and rejects the dialog.
    for (int i = 0; i < 29; ++i) d->tick();
    EXPECT_EQ(countdown(*d), "0:01");
    EXPECT_EQ(finished.count(), 0);
    d->tick();
    EXPECT_EQ(countdown(*d), "0:00");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
    EXPECT_TRUE(wallet.isLocked());
}

TEST_F(PasswordPromptTest, OpensWithTheBoxLimitedMaskedAndRegistered) {
    QPixmap key(16, 16);
    key.fill(Qt::yellow);
    services->icon = QIcon(key);
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dialog().windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::yellow));
    EXPECT_EQ(box(*d)->echoMode(), QLineEdit::Password);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), &d->dialog());
    // The box stops at the 63 bytes a wallet password can have.
    for (int i = 0; i < 70; ++i) click(*d, Dialog::kKeypad[i % 10]);
    EXPECT_EQ(box(*d)->text().size(), 63);
}

TEST_F(PasswordPromptTest, EveryKeypadButtonTypesItsDigit) {
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    // kKeypad is ordered by digit, from 0 to 9, which is why other tests use kKeypad[7] to type a
    // 7.
    for (int id : Dialog::kKeypad) click(*d, id);
    EXPECT_EQ(box(*d)->text(), "0123456789");
}

struct KeypadCase {
    const char* name;
    const char* before;
    int selectionStart;   // the caret when selectionLength is 0
    int selectionLength;
    int button;
    const char* after;
    int caretAfter;
};

TEST_F(PasswordPromptTest, KeypadEditsAtTheCaretAndGivesTheBoxTheFocus) {
    // In "1234" a selection from 1 with length 2 covers "23". Typing 0 over it gives "104" with
    // the caret behind the new digit, at 2; backspace just removes it and leaves the caret at 1.
    const KeypadCase cases[] = {
        {"digit into an empty box", "", 0, 0, Dialog::kKeypad[7], "7", 1},
        {"digit at the caret", "1234", 2, 0, Dialog::kKeypad[9], "12934", 3},
        {"digit replaces the selection", "1234", 1, 2, Dialog::kKeypad[0], "104", 2},
        {"backspace before the caret", "1234", 2, 0, Dialog::kBackspaceButton, "134", 1},
        {"backspace deletes the selection", "1234", 1, 2, Dialog::kBackspaceButton, "14", 1},
        {"backspace at the start", "1234", 0, 0, Dialog::kBackspaceButton, "1234", 0},
        {"clear", "1234", 1, 2, Dialog::kClearButton, "", 0},
    };
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    // A widget has the focus only while its window is active. Without this wait, hasFocus() below
    // could be false however the keypad behaves.
    QApplication::setActiveWindow(&d->dialog());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d->dialog()));
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* edit = box(*d);
        edit->setText(c.before);
        edit->setFocus();
        if (c.selectionLength > 0) {
            edit->setSelection(c.selectionStart, c.selectionLength);
        } else {
            edit->setCursorPosition(c.selectionStart);
        }
        click(*d, c.button);
        EXPECT_EQ(edit->text(), c.after);
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter);
        // A click can move the focus to the button, so the keypad has to give it back to the box
        // for typing to go on.
        EXPECT_TRUE(edit->hasFocus());
    }
}

TEST_F(PasswordPromptTest, ARightPasswordTypedEndsThePromptAtOnce) {
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    QSignalSpy finished(&d->dialog(), &QDialog::finished);
    // The change handler tries the password after each letter. The five prefixes must leave the
    // wallet locked without counting as wrong or showing a message.
    QTest::keyClicks(box(*d), "secre");
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(wallet.isLocked());
    QTest::keyClick(box(*d), 't');
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toInt(), QDialog::Accepted);
    EXPECT_FALSE(wallet.isLocked());
    EXPECT_EQ(d->acceptedPassword().view(), kPassword);
    EXPECT_TRUE(boxes.shown.empty());
}

// A password confirmed with OK goes into the recent list while caching is on; one that ends
// the prompt by being typed leaves the list as it is.
TEST_F(PasswordPromptTest, OnlyAPasswordConfirmedWithOkIsRememberedWhileCachingIsOn) {
    for (const auto& [caching, withOk] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(::testing::Message() << "caching " << caching << ", OK " << withOk);
        remembered.clear();
        wallet.lock();
        settings.setPasswordCaching(caching);
        auto d = showDialog();
        ASSERT_NE(d, nullptr);
        QSignalSpy finished(&d->dialog(), &QDialog::finished);
        if (withOk) {
            pressOk(*d, kPassword);
        } else {
            QTest::keyClicks(box(*d), kPassword);
        }
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.front().front().toInt(), QDialog::Accepted);
        EXPECT_FALSE(wallet.isLocked());
        using Entries = std::vector<std::pair<std::string, std::string>>;
        const Entries expected = caching && withOk ? Entries{{kPath, kPassword}} : Entries{};
        EXPECT_EQ(remembered, expected);
    }
}

// A masked box never offers undo, yet it would record every typed character for it: the
// record is dropped after each change, and the caret stays where the user put it.
TEST_F(PasswordPromptTest, TheBoxKeepsNoUndoRecordOfWhatWasTyped) {
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    QLineEdit* edit = box(*d);
    QTest::keyClicks(edit, "abd");
    QApplication::processEvents();
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, 'c');
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "abcd");
    EXPECT_EQ(edit->cursorPosition(), 3);
    edit->setEchoMode(QLineEdit::Normal);  // only an unmasked box would offer its record
    EXPECT_FALSE(edit->isUndoAvailable());
}

TEST_F(PasswordPromptTest, OkOnAnEmptyBoxCancels) {
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    QSignalSpy finished(&d->dialog(), &QDialog::finished);
    click(*d, Dialog::kOkButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toInt(), QDialog::Rejected);
    // An empty box is a cancel, not a wrong password: nothing is counted and no message appears.
    EXPECT_EQ(d->wrongPasswords(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

struct CodeCase {
    const char* typed;
    bool cachingAfter;
    const char* message;
};

TEST_F(PasswordPromptTest, HiddenCodesSwitchCachingAndKeepThePromptOpen) {
    const CodeCase cases[] = {
        {"keep:yes", true, "Password caching enabled."},
        {"KEEP:Yes", true, "Password caching enabled."},
        {"hold:none", false, "Password caching disabled."},
        {"Hold:NONE", false, "Password caching disabled."},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        settings.setPasswordCaching(!c.cachingAfter);
        boxes.shown.clear();
        forgotten = 0;
        auto d = showDialog();
        ASSERT_NE(d, nullptr);
        pressOk(*d, c.typed);
        EXPECT_EQ(settings.passwordCaching(), c.cachingAfter);
        EXPECT_EQ(forgotten, c.cachingAfter ? 0 : 1) << "kept passwords go as caching goes";
        EXPECT_TRUE(d->dialog().isVisible());
        EXPECT_TRUE(box(*d)->text().isEmpty());
        EXPECT_EQ(d->wrongPasswords(), 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        const ui::MessageBoxRequest& shown = boxes.shown.front().box;
        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(shown.caption, "Stashfolio Security Information");
        EXPECT_EQ(shown.style.icon, ui::MessageIcon::Information);
        EXPECT_EQ(boxes.shown.front().owner, &d->dialog());
    }
}

TEST_F(PasswordPromptTest, APasswordThatIsAHiddenCodeOpensOnlyByTyping) {
    // The wallet is closed and its file removed so that createLockedWallet() can create a new one
    // with the other password.
    wallet.close();
    files.remove(kPath);
    createLockedWallet("Keep:Yes");
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    // OK looks for the hidden codes before it tries the password. The text is right for this
    // wallet, yet it just switches caching on and the wallet stays locked.
    pressOk(*d, "Keep:Yes");
    EXPECT_TRUE(settings.passwordCaching());
    EXPECT_TRUE(wallet.isLocked());
    EXPECT_TRUE(d->dialog().isVisible());

    QSignalSpy finished(&d->dialog(), &QDialog::finished);
    // OK has emptied the box after the code, so the typed letters build exactly the password, and
    // the change handler accepts it at the last one.
    QTest::keyClicks(box(*d), "Keep:Yes");
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.front().front().toInt(), QDialog::Accepted);
    EXPECT_FALSE(wallet.isLocked());
}

TEST_F(PasswordPromptTest, AWrongPasswordBelowTheLimitKeepsThePromptAndItsText) {
    setLockout(1, 3, 10);
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    pressOk(*d, "Secret");
    EXPECT_TRUE(d->dialog().isVisible());
    EXPECT_EQ(box(*d)->text(), "Secret");
    EXPECT_EQ(d->wrongPasswords(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown.front().box.textId, 304u);
    EXPECT_EQ(boxes.shown.front().box.captionId, 500u);
    EXPECT_EQ(boxes.shown.front().box.style.icon, ui::MessageIcon::Warning);
    EXPECT_EQ(security()[sec::kLockedOut], 0u);
    EXPECT_TRUE(wallet.isLocked());
}

struct LimitCase {
    const char* name;
    std::uint32_t lockoutOn;
    // One number for each prompt opened in turn. {2, 2} makes four wrong passwords in total, but
    // neither prompt reaches the limit of three, so no lock-out follows.
    std::vector<int> wrongPerPrompt;
    bool lockedOut;
};

TEST_F(PasswordPromptTest, WrongPasswordsCountPerPromptTowardsTheLockout) {
    const LimitCase cases[] = {
        {"three in one prompt", 1, {3}, true},
        {"two in each of two prompts", 1, {2, 2}, false},
        {"lock-outs switched off", 0, {5}, false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        setLockout(c.lockoutOn, 3, 10);
        store::SecuritySettings cleared = security();
        cleared[sec::kLockedOut] = 0;
        ASSERT_TRUE(wallet.setSettings(&cleared, nullptr, nullptr));
        boxes.shown.clear();
        bool lastEnded = false;
        for (int wrong : c.wrongPerPrompt) {
            auto d = showDialog();
            ASSERT_NE(d, nullptr);
            for (int i = 0; i < wrong; ++i) pressOk(*d, "guess");
            lastEnded = !d->dialog().isVisible();
        }
        EXPECT_EQ(security()[sec::kLockedOut], c.lockedOut ? 1u : 0u);
        EXPECT_EQ(lastEnded, c.lockedOut);
        ASSERT_FALSE(boxes.shown.empty());
        const ui::MessageBoxRequest& last = boxes.shown.back().box;
        EXPECT_EQ(last.textId, c.lockedOut ? 516u : 304u);
        EXPECT_EQ(last.captionId, c.lockedOut ? 511u : 500u);
        EXPECT_EQ(last.style.icon, ui::MessageIcon::Warning);
    }
}

TEST_F(PasswordPromptTest, TheLockoutStoredInTheHeaderStartsNow) {
    setLockout(1, 3, 10);
    // Taken after setLockout(), so any difference found below comes from the lock-out itself.
    const store::SecuritySettings before = security();
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 3; ++i) pressOk(*d, "guess");
    const store::SecuritySettings after = security();
    EXPECT_EQ(after[sec::kLockedOut], 1u);
    EXPECT_EQ(store::lockoutStart(after), clock.localNow());
    // The start time fills four options in a row from kLockoutStart. Apart from those and the
    // locked-out flag, the lock-out must write back what was there before.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i != sec::kLockedOut && (i < sec::kLockoutStart || i >= sec::kLockoutStart + 4)) {
            EXPECT_EQ(after[i], before[i]) << "option " << i;
        }
    }
    // One box for each guess: two ordinary warnings, then the lock-out message, whose 10 is the
    // length set above.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown.back().box.text,
              "Too many wrong passwords. The wallet is now locked out for 10 min.");
}

class PromptAskTest : public PasswordPromptTest {
protected:
    std::unique_ptr<PasswordPrompt> prompt;

    void SetUp() override {
        // The base class builds the services that the prompt takes, so it has to run first.
        PasswordPromptTest::SetUp();
        prompt = std::make_unique<PasswordPrompt>(*services);
    }

    // While the modal prompt runs: type into it, or leave it when text is null.
    void whenShown(const char* text) {
        onShown = [text](QDialog& dialog) {
            if (text) {
                QTest::keyClicks(ui::control<QLineEdit>(&dialog, Dialog::kPasswordBox), text);
            } else {
                dialog.reject();
            }
        };
    }

    // A wallet that asks for its password at open, locked out since now for some minutes by
    // three wrong passwords in the prompt.
    void lockOutFor(std::uint32_t minutes) {
        wallet.close();
        // Succeeds just when no earlier lock-out is still running; otherwise open() would return
        // LockedOut. Callers that lock out repeatedly must let the time run out in between.
        ASSERT_EQ(wallet.open(kPath, kPassword), store::OpenResult::Opened);
        store::SecuritySettings s = security();
        s[sec::kAskPasswordAtOpen] = 1;
        s[sec::kLockoutOn] = 1;
        s[sec::kAttemptsAllowed] = 3;
        s[sec::kLockoutMinutes] = minutes;
        // Cleared so that the check for 1 below proves a new lock-out and not an old flag.
        s[sec::kLockedOut] = 0;
        ASSERT_TRUE(wallet.setSettings(&s, nullptr, nullptr));
        auto d = showDialog();
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 3; ++i) pressOk(*d, "guess");
        ASSERT_EQ(security()[sec::kLockedOut], 1u);
        // The dialog and the three messages made here are dropped, so callers find just what they
        // cause themselves.
        opened.clear();
        boxes.shown.clear();
    }

    // Opens the wallet anew with its right password: whether the lock-out refused it.
    bool openRefused() {
        wallet.close();
        const store::OpenResult result = wallet.open(kPath, kPassword);
        EXPECT_TRUE(result == store::OpenResult::LockedOut || result == store::OpenResult::Opened);
        return result == store::OpenResult::LockedOut;
    }

    // Asks with the right password typed: the minutes the refusal shows, none when the prompt
    // opened and confirmed it.
    std::optional<std::uint32_t> promptRefusal() {
        wallet.lock();
        boxes.shown.clear();
        opened.clear();
        whenShown(kPassword);
        const bool confirmed = prompt->ask(nullptr, wallet, PromptPurpose::Access).confirmed;
        EXPECT_EQ(opened.empty(), !confirmed);
        if (confirmed) return std::nullopt;
        EXPECT_EQ(boxes.shown.size(), 1u);
        if (boxes.shown.size() != 1) return 0;
        const ui::MessageBoxRequest& box = boxes.shown.front().box;
        EXPECT_EQ(box.textId, 515u);
        EXPECT_EQ(box.captionId, 511u);
        EXPECT_EQ(box.style.icon, ui::MessageIcon::Information);
        if (box.args.size() != 1 || !std::holds_alternative<std::uint32_t>(box.args[0])) return 0;
        const std::uint32_t minutes = std::get<std::uint32_t>(box.args[0]);
        EXPECT_TRUE(box.text.contains(QStringLiteral(" %1 ").arg(minutes))) << box.text.toStdString();
        return minutes;
    }
};

TEST_F(PromptAskTest, ConfirmsAndHandsOverThePasswordOnlyWhenAsked) {
    for (const PromptAnswer answer : {PromptAnswer::WithPassword, PromptAnswer::ConfirmOnly}) {
        // The first round unlocks the wallet, so it has to be locked again before the second.
        wallet.lock();
        whenShown(kPassword);
        const PromptResult result = prompt->ask(nullptr, wallet, PromptPurpose::Access, answer);
        EXPECT_TRUE(result.confirmed);
        EXPECT_FALSE(wallet.isLocked());
        // With ConfirmOnly the wallet is unlocked just the same, but the result carries an empty
        // password.
        EXPECT_EQ(result.password.view(), answer == PromptAnswer::WithPassword ? kPassword : "");
    }
}

TEST_F(PromptAskTest, ACancelledPromptIsNotConfirmedAndGivesTheFocusBack) {
    QWidget owner;
    auto* field = new QLineEdit(&owner);
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    field->setFocus();
    whenShown(nullptr);
    const PromptResult result =
        prompt->ask(&owner, wallet, PromptPurpose::PasswordChange, PromptAnswer::WithPassword);
    EXPECT_FALSE(result.confirmed);
    EXPECT_TRUE(result.password.empty());
    EXPECT_TRUE(wallet.isLocked());
    // Shows that the prompt really opened, so the missing confirmation comes from the cancel and
    // not from an earlier refusal.
    ASSERT_EQ(opened.size(), 1u);
    // focusWidget() returns null while none of the application's windows is active, so the owner
    // is activated again before the check.
    QApplication::setActiveWindow(&owner);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(PromptAskTest, NoOpenWalletIsNeverConfirmed) {
    wallet.close();
    EXPECT_FALSE(prompt->ask(nullptr, wallet, PromptPurpose::Access).confirmed);
    // Without an open wallet the answer comes at once, with no dialog shown.
    EXPECT_TRUE(opened.empty());
}

// A lock-out of N minutes refuses for N minutes to the second, and the refusal shows the
// minutes left, a minute begun counted whole.
TEST_F(PromptAskTest, ALockoutRefusesPromptAndOpenUntilItHasRunOut) {
    struct Case {
        std::uint32_t length;
        int secondsLater;
        std::optional<std::uint32_t> minutesShown;  // none: the lock-out is over
    };
    // After 59 seconds of ten minutes 9:01 is left and shows as 10; after 60 seconds exactly 9:00
    // is left and shows as 9. After 5:30 the 4:30 left shows as 5, and at 9:59 the last second
    // still shows as 1. At 10:00 nothing is left and the password is accepted.
    const Case cases[] = {
        {10, 0, 10}, {10, 59, 10}, {10, 60, 9}, {10, 5 * 60 + 30, 5}, {10, 9 * 60 + 59, 1},
        {10, 10 * 60, std::nullopt}, {1, 12, 1}, {1, 59, 1}, {1, 60, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " min, " << c.secondsLater << " s");
        lockOutFor(c.length);
        const store::DateTime start = clock.localNow();
        clock.advanceSeconds(c.secondsLater);
        // The prompt has to be tried first: it needs an open wallet, and openRefused() closes it
        // and may not get it open again.
        EXPECT_EQ(promptRefusal(), c.minutesShown);
        EXPECT_EQ(openRefused(), c.minutesShown.has_value());
        // Going back to the start first makes the clock end at the lock-out's end, however far
        // this case had moved it.
        clock.setLocal(start);
        clock.advanceSeconds(c.length * 60);  // the next case starts after this lock-out
    }
}

// Lock-outs switched off after one started (the wallet's settings written anew, as by another
// run of the program that had the password): the prompt and the open refuse no longer, and
// wrong passwords past the limit start no new lock-out.
TEST_F(PromptAskTest, LockoutsSwitchedOffAfterOneStartedRefuseNothingMore) {
    lockOutFor(10);
    ASSERT_EQ(promptRefusal(), 10u);
    store::SecuritySettings off = security();
    off[sec::kLockoutOn] = 0;
    ASSERT_TRUE(wallet.setSettings(&off, nullptr, nullptr));

    EXPECT_EQ(promptRefusal(), std::nullopt);
    EXPECT_FALSE(openRefused());
    wallet.lock();
    boxes.shown.clear();
    auto d = showDialog();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 4; ++i) pressOk(*d, "guess");
    EXPECT_TRUE(d->dialog().isVisible());
    EXPECT_EQ(security(), off) << "no new lock-out was written";
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().box.textId, 304u);
}

TEST_F(PromptAskTest, APromptLeftOpenIsClosedByTheInactivityLock) {
    store::SecuritySettings shellCopy{};
    shellCopy[sec::kAutoLockOn] = 1;
    shellCopy[sec::kAutoLockMinutes] = 5;
    int locks = 0;
    InactivityLock lock({clock, shellCopy, {}, [&locks] { ++locks; }, {}});
    // Replaces the fixture's callback, so this dialog goes to the inactivity lock and not into
    // opened. A new prompt is built afterwards because the fixture's own one was made from the
    // services before this change.
    services->onOpen = [&lock](QDialog& dialog) { lock.registerDialog(&dialog); };
    PasswordPrompt registering(*services);
    // ask() blocks, so the idle time has to pass inside its event loop. The timer fires there,
    // moves the clock by exactly the five minutes set above and ticks the lock, which closes the
    // registered dialog and lets ask() return.
    QTimer::singleShot(0, [&] {
        clock.advanceSeconds(5 * 60);
        lock.tick();
    });
    EXPECT_FALSE(registering.ask(nullptr, wallet, PromptPurpose::Access).confirmed);
    EXPECT_TRUE(lock.wasClosedByLock());
    EXPECT_EQ(locks, 1);
}

}  // namespace
}  // namespace stashfolio::app
