#include "options/new_password_dialog.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "ui/message_layer.h"
#include "ui/password_limit.h"
#include "ui/password_box.h"
#include "ui/resource_library.h"
#include "options/dialog_support.h"
#include "store/wipe.h"

namespace stashfolio::options {
namespace {

constexpr char kSmallIcon[] = ":/icons/5007/16.png";

// A password box's text as UTF-8 into out; the box's rule keeps it within what a wallet uses.
// It is read in the box's own buffer, so no copy is made on the way.
void readPassword(const QLineEdit& box, std::string& out) {
    const QString shared = box.text();
    ui::passwordUtf8(QStringView(shared), out);
}

}  // namespace

std::unique_ptr<NewPasswordDialog> NewPasswordDialog::create(const ui::ResourceLibrary& library,
                                                             const ui::Messages& messages,
                                                             FontSet& fonts, QWidget* owner) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(library, kDialogId, owner);
    if (!dialog) return nullptr;
    auto* password = ui::control<QLineEdit>(dialog.get(), kPasswordEdit);
    auto* confirm = ui::control<QLineEdit>(dialog.get(), kConfirmEdit);
    auto* ok = ui::control<QPushButton>(dialog.get(), kOkButton);
    auto* cancel = ui::control<QPushButton>(dialog.get(), kCancelButton);
    if (!password || !confirm || !ok || !cancel) return nullptr;
    if (auto* header = ui::control<QLabel>(dialog.get(), kHeaderControl)) {
        styleHeader(*header, fonts, false);
    }
    std::unique_ptr<NewPasswordDialog> result(
        new NewPasswordDialog(messages, std::move(dialog), *password, *confirm));
    QObject::connect(ok, &QPushButton::clicked, &result->dialog(),
                     [d = result.get()] { d->okPressed(); });
    QObject::connect(cancel, &QPushButton::clicked, &result->dialog(), &QDialog::reject);
    return result;
}

NewPasswordDialog::NewPasswordDialog(const ui::Messages& messages,
                                     std::unique_ptr<QDialog> dialog, QLineEdit& password,
                                     QLineEdit& confirm)
    : messages_(messages), dialog_(std::move(dialog)), password_(password), confirm_(confirm) {
    for (QLineEdit* box : {&password_, &confirm_}) {
        box->setEchoMode(QLineEdit::Password);
        ui::limitPasswordBox(*box, kMaxLength);
        ui::guardPasswordBox(*box, *dialog_);
    }
    const QIcon icon(QString::fromLatin1(kSmallIcon));
    if (!icon.isNull()) dialog_->setWindowIcon(icon);
}

NewPasswordDialog::~NewPasswordDialog() = default;

void NewPasswordDialog::okPressed() {
    std::string first;
    std::string second;
    readPassword(password_, first);
    readPassword(confirm_, second);
    if (first.empty()) {
        messages_.show(dialog_.get(), kEmptyMessage, kMessageCaption,
                       {ui::MessageButtons::Ok, ui::MessageIcon::Error});
    } else if (first != second) {
        messages_.show(dialog_.get(), kDifferentMessage, kMessageCaption,
                       {ui::MessageButtons::Ok, ui::MessageIcon::Warning});
    } else if (result_ != nullptr) {
        if (*result_) store::wipeString(**result_);
        result_->emplace(first);
        dialog_->accept();
    }
    store::wipeString(first);
    store::wipeString(second);
}

void NewPasswordDialog::clearBoxes() {
    ui::wipePasswordBox(password_);
    ui::wipePasswordBox(confirm_);
}

std::optional<std::string> NewPasswordDialog::exec(const ui::DialogOpenHook& onOpen) {
    std::optional<std::string> password;  // returned in place, never copied
    result_ = &password;
    const int code = ui::execModal(*dialog_, onOpen);
    result_ = nullptr;
    clearBoxes();
    if (code != QDialog::Accepted && password) {
        store::wipeString(*password);
        password.reset();
    }
    return password;
}

}  // namespace stashfolio::options
