#pragma once
// The password prompt: the modal dialog 517 that asks for the open wallet's password before
// protected content is shown or changed, unlocks the wallet when the password is right, and
// counts wrong passwords towards the wallet's lock-out. A lock-out in force refuses the
// prompt before it is shown.
//
// Controls of dialog 517: 1036 the password box (masked; it takes up to the 63 bytes of UTF-8
// a wallet password can have, so every wallet opens whatever set its password), 1107 the countdown,
// 1 OK, 2 Cancel, the keypad digits (kKeypad), 1028 Backspace and 1029 clear.
//
// Two hidden codes, typed into the box and confirmed with OK in any letter case, switch the
// caching of wallet passwords in the recent-wallets list: "keep:yes" on, "hold:none" off.
// A wallet whose password equals a code is still opened by typing it, since a right
// password closes the prompt as soon as it is in the box.

#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/enter_guard.h"
#include "app/held_password.h"
#include "store/settings_blocks.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace stashfolio::store {
class Clock;
class WalletFile;
}  // namespace stashfolio::store

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class SettingsStore;

// Why the prompt is shown; both purposes behave alike.
enum class PromptPurpose { Access = 1, PasswordChange = 2 };

// Whether the caller takes the confirmed password.
enum class PromptAnswer { ConfirmOnly, WithPassword };

struct PromptResult {
    bool confirmed = false;
    // The password that unlocked the wallet, when it was asked for; empty otherwise.
    HeldPassword password;
};

struct PasswordPromptServices {
    const ui::ResourceLibrary& library;
    const ui::Messages& messages;
    // The password-caching switch that the hidden codes turn.
    SettingsStore& settings;
    const store::Clock& clock;
    // The dialog's small icon.
    QIcon icon;
    // A right password confirmed with OK while caching is on: the recent-wallets list puts the
    // wallet's path with this password at its front. May be empty.
    std::function<void(const std::string& path, std::string_view password)> rememberPassword;
    // Called with the dialog as it opens, before it is shown: it registers itself with the
    // inactivity lock here. May be empty.
    std::function<void(QDialog&)> onOpen;
    // Caching was just turned off: the passwords already kept are forgotten at once, also
    // where they are stored. May be empty.
    std::function<void()> forgetPasswords;
    // The monotonic milliseconds by which an Enter after a prompt that closed itself is timed;
    // the system's steady clock when empty.
    EnterGuard::Clock milliseconds;
};

// Dialog 517 at work, for one prompt: built and opened by PasswordPrompt, or by a test that
// shows it without blocking.
class PasswordDialog {
public:
    static constexpr int kDialogId = 517;
    static constexpr int kPasswordBox = 1036;
    static constexpr int kCountdownText = 1107;
    static constexpr int kOkButton = 1;
    static constexpr int kCancelButton = 2;
    static constexpr int kBackspaceButton = 1028;
    static constexpr int kClearButton = 1029;
    // The keypad's button for each digit 0-9.
    static constexpr std::array<int, 10> kKeypad = {1027, 1054, 1055, 1019, 1056,
                                                    1023, 1022, 1024, 1026, 1025};
    static constexpr int kCountdownStart = 31;
    static constexpr int kTickMilliseconds = 1000;

    // Message and caption ids.
    static constexpr std::uint32_t kWrongPasswordText = 304;
    static constexpr std::uint32_t kErrorCaption = 500;
    static constexpr std::uint32_t kLockoutStartedText = 516;
    static constexpr std::uint32_t kSecurityCaption = 511;
    static constexpr std::uint32_t kCachingOnText = 51710;
    static constexpr std::uint32_t kCachingOffText = 51711;
    static constexpr std::uint32_t kCachingCaption = 51712;

    // The dialog over owner for the wallet, with the copy of its security settings taken for
    // this prompt; its countdown has started. Null when the resource library has no usable
    // layout for it.
    static std::unique_ptr<PasswordDialog> create(const PasswordPromptServices& services,
                                                  QWidget* owner, store::WalletFile& wallet,
                                                  const store::SecuritySettings& security);
    ~PasswordDialog();
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    // Shows the dialog modally; true when a right password ended it.
    bool exec();
    QDialog& dialog() const { return *dialog_; }

    // Called when a typed right password has just ended the prompt by itself.
    void setClosedByTyping(std::function<void()> closed) { closedByTyping_ = std::move(closed); }

    // One step of the countdown timer: at 0:00 the prompt cancels itself.
    void tick();
    int secondsLeft() const { return countdown_; }
    int wrongPasswords() const { return wrongPasswords_; }
    // The password that ended the prompt with OK; empty until then.
    const HeldPassword& acceptedPassword() const { return accepted_; }

private:
    struct Controls {
        QLineEdit* password;
        QLabel* countdown;
        QPushButton* ok;
        QPushButton* cancel;
        QPushButton* backspace;
        QPushButton* clear;
        std::array<QPushButton*, 10> digits;
    };

    PasswordDialog(const PasswordPromptServices& services, std::unique_ptr<QDialog> dialog,
                   const Controls& controls, store::WalletFile& wallet,
                   const store::SecuritySettings& security);
    void connectControls();
    void typeDigit(int digit);
    void passwordChanged();
    void okPressed();
    bool takeHiddenCode(QStringView text);
    void wrongPassword();
    bool writeLockout();
    bool unlocksWallet(QStringView text);
    void acceptConfirmedPassword();
    void showCountdown();
    void finished();

    const PasswordPromptServices& s_;
    std::unique_ptr<QDialog> dialog_;
    Controls controls_;
    store::WalletFile& wallet_;
    store::SecuritySettings security_;
    HeldPassword accepted_;
    std::function<void()> closedByTyping_;
    QTimer timer_;
    int countdown_ = kCountdownStart;
    int wrongPasswords_ = 0;
    // The receiver of every connection to the dialog: it goes first, so no handler runs on a
    // half-destroyed prompt.
    QObject context_;
};

// The prompt as callers use it: refuses at once during a lock-out, else shows dialog 517
// modally and gives the keyboard focus back to where it was. An Enter that arrives within
// half a second of the prompt closing itself on a typed password goes nowhere.
class PasswordPrompt {
public:
    static constexpr std::uint32_t kLockedOutText = 515;

    // The services must outlive the prompt.
    explicit PasswordPrompt(PasswordPromptServices services);

    // Confirmed when a right password has unlocked the wallet; the password comes with it
    // when asked for. Not confirmed when no wallet is open, during a lock-out, and when the
    // prompt is cancelled, times out or is closed by the inactivity lock.
    PromptResult ask(QWidget* owner, store::WalletFile& wallet, PromptPurpose purpose,
                     PromptAnswer answer = PromptAnswer::ConfirmOnly);

    const PasswordPromptServices& services() const { return s_; }

private:
    bool refusedByLockout(QWidget* owner, const store::SecuritySettings& security);

    PasswordPromptServices s_;
    // Swallows the Enter that a user presses out of habit after a prompt closed itself.
    EnterGuard enterGuard_;
};

}  // namespace stashfolio::app
