#include "app/password_prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>

#include <array>
#include <utility>

#include "app/focus_keeper.h"
#include "ui/message_layer.h"
#include "ui/password_limit.h"
#include "ui/password_box.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "store/lockout.h"
#include "store/wallet_file.h"
#include "store/wipe.h"

namespace stashfolio::app {
namespace {

namespace sec = store::security;

constexpr char kCachingOnCode[] = "keep:yes";
constexpr char kCachingOffCode[] = "hold:none";

// Ownership is released only after the type check, so a widget of another type is still destroyed
// here.
std::unique_ptr<QDialog> asDialog(std::unique_ptr<QWidget> widget) {
    if (qobject_cast<QDialog*>(widget.get()) == nullptr) return nullptr;
    return std::unique_ptr<QDialog>(static_cast<QDialog*>(widget.release()));
}

bool isCode(QStringView text, const char* code) {
    return text.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// The UTF-8 bytes of typed text, made straight into held memory.
HeldPassword heldUtf8(QStringView text) {
    // The box keeps a password within the bytes a wallet hashes, so never more units than those.
    std::array<char, 3 * store::kMaxPasswordBytes + 1> bytes{};
    QStringEncoder encoder(QStringConverter::Utf8);
    const char* end = encoder.appendToBuffer(bytes.data(), text.left(qsizetype(store::kMaxPasswordBytes)));
    HeldPassword held;
    held.assign({bytes.data(), static_cast<std::size_t>(end - bytes.data())});
    store::secureWipe(bytes.data(), bytes.size());
    return held;
}

}  // namespace

std::unique_ptr<PasswordDialog> PasswordDialog::create(const PasswordPromptServices& services,
                                                       QWidget* owner, store::WalletFile& wallet,
                                                       const store::SecuritySettings& security) {
    std::unique_ptr<QDialog> dialog = asDialog(services.library.loadDialog(kDialogId, owner));
    if (!dialog) return nullptr;
    QDialog* d = dialog.get();
    Controls controls{ui::control<QLineEdit>(d, kPasswordBox), ui::control<QLabel>(d, kCountdownText),
                      ui::control<QPushButton>(d, kOkButton), ui::control<QPushButton>(d, kCancelButton),
                      ui::control<QPushButton>(d, kBackspaceButton),
                      ui::control<QPushButton>(d, kClearButton), {}};
    bool complete = controls.password && controls.countdown && controls.ok && controls.cancel &&
                    controls.backspace && controls.clear;
    for (std::size_t digit = 0; digit < kKeypad.size(); ++digit) {
        controls.digits[digit] = ui::control<QPushButton>(d, kKeypad[digit]);
        complete = complete && controls.digits[digit];
    }
    if (!complete) return nullptr;
    return std::unique_ptr<PasswordDialog>(
        new PasswordDialog(services, std::move(dialog), controls, wallet, security));
}

PasswordDialog::PasswordDialog(const PasswordPromptServices& services,
                               std::unique_ptr<QDialog> dialog, const Controls& controls,
                               store::WalletFile& wallet, const store::SecuritySettings& security)
    : s_(services), dialog_(std::move(dialog)), controls_(controls), wallet_(wallet),
      security_(security) {
    if (!s_.icon.isNull()) dialog_->setWindowIcon(s_.icon);
    controls_.password->setEchoMode(QLineEdit::Password);
    // The box takes every password a wallet can have, whichever program set it.
    ui::limitPasswordBox(*controls_.password, static_cast<int>(store::kMaxPasswordBytes));
    ui::guardPasswordBox(*controls_.password, context_);
    // The keypad never takes the focus, so the box keeps its caret and selection for it.
    for (QPushButton* button : controls_.digits) button->setFocusPolicy(Qt::NoFocus);
    controls_.backspace->setFocusPolicy(Qt::NoFocus);
    controls_.clear->setFocusPolicy(Qt::NoFocus);
    controls_.password->setFocus();
    connectControls();
    showCountdown();
    if (s_.onOpen) s_.onOpen(*dialog_);
    timer_.setInterval(kTickMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { tick(); });
    timer_.start();
}

PasswordDialog::~PasswordDialog() = default;

// Connections whose handlers use this object take context_ as receiver, which ends them when it is
// destroyed. Cancel needs nothing from this object and goes straight to the dialog's reject.
void PasswordDialog::connectControls() {
    QDialog* d = dialog_.get();
    QObject* context = &context_;
    QLineEdit* box = controls_.password;
    QObject::connect(box, &QLineEdit::textChanged, context, [this] { passwordChanged(); });
    QObject::connect(controls_.ok, &QPushButton::clicked, context, [this] { okPressed(); });
    QObject::connect(controls_.cancel, &QPushButton::clicked, d, &QDialog::reject);
    for (std::size_t digit = 0; digit < controls_.digits.size(); ++digit) {
        QObject::connect(controls_.digits[digit], &QPushButton::clicked, context,
                         [this, digit] { typeDigit(static_cast<int>(digit)); });
    }
    QObject::connect(controls_.backspace, &QPushButton::clicked, context, [box] {
        box->setFocus();
        box->backspace();
    });
    QObject::connect(controls_.clear, &QPushButton::clicked, context, [box] {
        box->clear();
        box->setFocus();
    });
    // QDialog emits finished for accept and reject alike, so the clean-up covers every way the
    // dialog ends.
    QObject::connect(d, &QDialog::finished, context, [this] { finished(); });
}

void PasswordDialog::typeDigit(int digit) {
    controls_.password->setFocus();
    // insert() replaces selected text, respects the maximum length and emits textChanged, so the
    // digit that completes the password ends the prompt without OK.
    controls_.password->insert(QString::number(digit));
}

// acceptPassword() is the place that accepts the dialog; Cancel, the countdown, OK on an empty box
// and a reached limit all reject it and give false here.
bool PasswordDialog::exec() { return dialog_->exec() == QDialog::Accepted; }

// Counts from 31: the first tick shows 0:30, the 31st shows 0:00 and rejects. A later call leaves
// the label alone and rejects again.
void PasswordDialog::tick() {
    --countdown_;
    if (countdown_ >= 0) showCountdown();
    if (countdown_ <= 0) dialog_->reject();
}

void PasswordDialog::showCountdown() {
    // Two digits padded with zero, so 9 shows as "0:09". The minute is fixed text, which fits only
    // a start value below 60.
    controls_.countdown->setText(QStringLiteral("0:%1").arg(countdown_, 2, 10, QLatin1Char('0')));
}

void PasswordDialog::passwordChanged() {
    // A right password ends the prompt as soon as it is in the box, leaving the recent
    // wallets as they are.
    const QString shared = controls_.password->text();
    if (!unlocksWallet(QStringView(shared))) return;
    if (closedByTyping_) closedByTyping_();
    dialog_->accept();
}

void PasswordDialog::okPressed() {
    const QString shared = controls_.password->text();
    const QStringView text = QStringView(shared);
    if (text.isEmpty()) {
        dialog_->reject();
        return;
    }
    if (takeHiddenCode(text)) return;
    if (unlocksWallet(text)) {
        acceptConfirmedPassword();
        return;
    }
    wrongPassword();
}

// A password confirmed with OK is kept with the recent wallet while caching is on.
void PasswordDialog::acceptConfirmedPassword() {
    if (s_.rememberPassword && s_.settings.passwordCaching()) {
        s_.rememberPassword(wallet_.path(), accepted_.view());
    }
    dialog_->accept();
}

bool PasswordDialog::takeHiddenCode(QStringView text) {
    bool caching;
    if (isCode(text, kCachingOnCode)) {
        caching = true;
    } else if (isCode(text, kCachingOffCode)) {
        caching = false;
    } else {
        return false;
    }
    s_.settings.setPasswordCaching(caching);
    if (!caching && s_.forgetPasswords) s_.forgetPasswords();
    s_.messages.show(dialog_.get(), caching ? kCachingOnText : kCachingOffText, kCachingCaption,
                     {ui::MessageButtons::Ok, ui::MessageIcon::Information});
    // The code read is still shared: emptying in place would move the box to a small buffer.
    ui::emptyPasswordBox(*controls_.password);
    controls_.password->setFocus();
    return true;
}

void PasswordDialog::wrongPassword() {
    ++wrongPasswords_;
    const bool limitReached = security_[sec::kLockoutOn] != 0 &&
                              static_cast<std::uint32_t>(wrongPasswords_) >=
                                  security_[sec::kAttemptsAllowed];
    if (!limitReached) {
        // The box keeps the text, to be corrected.
        s_.messages.show(dialog_.get(), kWrongPasswordText, kErrorCaption,
                         {ui::MessageButtons::Ok, ui::MessageIcon::Warning});
        return;
    }
    if (writeLockout()) {
        s_.messages.show(dialog_.get(), kLockoutStartedText, kSecurityCaption,
                         {ui::MessageButtons::Ok, ui::MessageIcon::Warning},
                         {security_[sec::kLockoutMinutes]});
    } else {
        // The header cannot take the lock-out (it no longer validates, so no password can
        // be right either): say what happened, and end the prompt all the same.
        s_.messages.show(dialog_.get(), kWrongPasswordText, kErrorCaption,
                         {ui::MessageButtons::Ok, ui::MessageIcon::Warning});
    }
    dialog_->reject();
}

// Works on a copy, so security_ changes only once the wallet has taken the new settings. The next
// ask() reads them back from the wallet and refuses there.
bool PasswordDialog::writeLockout() {
    store::SecuritySettings locked = security_;
    store::startLockout(locked, s_.clock.localNow());
    if (!wallet_.setSettings(&locked, nullptr, nullptr)) return false;
    security_ = locked;
    return true;
}

bool PasswordDialog::unlocksWallet(QStringView text) {
    HeldPassword typed = heldUtf8(text);
    const bool right = wallet_.checkPassword(typed.view(), true);
    if (right) accepted_ = std::move(typed);
    return right;
}

void PasswordDialog::finished() {
    timer_.stop();
    // The accepted password is held apart; the box lets go of its text.
    ui::wipePasswordBox(*controls_.password);
}

PasswordPrompt::PasswordPrompt(PasswordPromptServices services)
    : s_(std::move(services)), enterGuard_(s_.milliseconds) {}

PromptResult PasswordPrompt::ask(QWidget* owner, store::WalletFile& wallet,
                                 PromptPurpose /*purpose: both ask alike*/, PromptAnswer answer) {
    PromptResult result;
    if (!wallet.isOpen()) return result;
    store::SecuritySettings security{};
    // A header that no longer validates takes no password either.
    if (!wallet.getSettings(&security, nullptr, nullptr)) return result;
    const FocusKeeper focus;
    if (!refusedByLockout(owner, security)) {
        if (auto dialog = PasswordDialog::create(s_, owner, wallet, security)) {
            dialog->setClosedByTyping([this] { enterGuard_.arm(); });
            result.confirmed = dialog->exec();
            if (result.confirmed && answer == PromptAnswer::WithPassword) {
                result.password.assign(dialog->acceptedPassword().view());
            }
        }
    }
    return result;
}

bool PasswordPrompt::refusedByLockout(QWidget* owner, const store::SecuritySettings& security) {
    const auto minutesLeft = store::lockoutMinutesLeft(security, s_.clock.localNow());
    if (!minutesLeft) return false;
    s_.messages.show(owner, kLockedOutText, PasswordDialog::kSecurityCaption,
                     {ui::MessageButtons::Ok, ui::MessageIcon::Information},
                     {static_cast<std::uint32_t>(*minutesLeft)});
    return true;
}

}  // namespace stashfolio::app
