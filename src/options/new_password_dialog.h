#pragma once
// The new-password dialog (dialog 515): the password of a new wallet, or the new password of
// the open one, typed twice. It refuses an empty password and two different ones with a
// message and stays open; the password leaves it only as the result of exec().

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "store/wallet_key.h"
#include "ui/modal_dialog.h"

class QLineEdit;

namespace stashfolio::ui {
class Messages;
class ResourceLibrary;
}

namespace stashfolio::options {

class FontSet;

class NewPasswordDialog {
public:
    static constexpr int kDialogId = 515;
    static constexpr int kPasswordEdit = 1036;
    static constexpr int kConfirmEdit = 1037;
    // The boxes take no more characters than the dialog's text promises (nor more than the
    // 63 bytes a wallet uses), so what is typed is what keys the wallet.
    static constexpr int kMaxLength = static_cast<int>(store::kNewPasswordCharacters);
    static constexpr int kEmptyMessage = 300;
    static constexpr int kDifferentMessage = 301;
    static constexpr int kMessageCaption = 500;

    // The dialog with both boxes empty, not yet shown; null when the layout is missing.
    // library, messages and fonts must outlive it.
    static std::unique_ptr<NewPasswordDialog> create(const ui::ResourceLibrary& library,
                                                     const ui::Messages& messages,
                                                     FontSet& fonts, QWidget* owner);
    ~NewPasswordDialog();
    NewPasswordDialog(const NewPasswordDialog&) = delete;
    NewPasswordDialog& operator=(const NewPasswordDialog&) = delete;

    QDialog& dialog() const { return *dialog_; }
    // Runs the dialog: the new password as UTF-8, or none when it was cancelled. The boxes are
    // emptied before it returns; the caller wipes the text (store::secureWipe) after use.
    std::optional<std::string> exec(const ui::DialogOpenHook& onOpen = {});

private:
    NewPasswordDialog(const ui::Messages& messages, std::unique_ptr<QDialog> dialog,
                      QLineEdit& password, QLineEdit& confirm);
    void okPressed();
    void clearBoxes();

    const ui::Messages& messages_;
    std::unique_ptr<QDialog> dialog_;
    QLineEdit& password_;
    QLineEdit& confirm_;
    std::optional<std::string>* result_ = nullptr;  // exec's result while it runs
};

}  // namespace stashfolio::options
