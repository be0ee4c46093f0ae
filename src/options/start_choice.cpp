#include "options/start_choice.h"

#include <QCommandLinkButton>
#include <QPushButton>

#include <utility>

#include "ui/resource_library.h"
#include "options/dialog_support.h"

namespace stashfolio::options {
namespace {

// The button ends the dialog with its choice as the result code.
void endWith(QDialog& dialog, int buttonId, StartChoice choice) {
    if (auto* button = ui::control<QAbstractButton>(&dialog, buttonId)) {
        QObject::connect(button, &QAbstractButton::clicked, &dialog,
                         [&dialog, choice] { dialog.done(int(choice)); });
    }
}

void describe(QDialog& dialog, int buttonId, const QString& text) {
    if (auto* button = ui::control<QCommandLinkButton>(&dialog, buttonId)) {
        button->setDescription(text);
    }
}

}  // namespace

std::unique_ptr<StartChoiceDialog> StartChoiceDialog::create(const ui::ResourceLibrary& library,
                                                             QWidget* owner) {
    std::unique_ptr<QDialog> dialog = loadDialogWindow(library, kDialogId, owner);
    if (!dialog || !ui::control<QAbstractButton>(dialog.get(), kCreateButton) ||
        !ui::control<QAbstractButton>(dialog.get(), kOpenButton)) {
        return nullptr;
    }
    describe(*dialog, kCreateButton, library.windowText(kCreateDescription));
    describe(*dialog, kOpenButton, library.windowText(kOpenDescription));
    endWith(*dialog, kCreateButton, StartChoice::CreateWallet);
    endWith(*dialog, kOpenButton, StartChoice::OpenWallet);
    endWith(*dialog, kOkButton, StartChoice::Leave);
    endWith(*dialog, kCancelButton, StartChoice::Leave);
    return std::unique_ptr<StartChoiceDialog>(new StartChoiceDialog(std::move(dialog)));
}

StartChoiceDialog::StartChoiceDialog(std::unique_ptr<QDialog> dialog)
    : dialog_(std::move(dialog)) {}

StartChoiceDialog::~StartChoiceDialog() = default;

StartChoice StartChoiceDialog::exec(const ui::DialogOpenHook& onOpen) {
    switch (ui::execModal(*dialog_, onOpen)) {
        case int(StartChoice::CreateWallet): return StartChoice::CreateWallet;
        case int(StartChoice::OpenWallet): return StartChoice::OpenWallet;
        default: return StartChoice::Leave;
    }
}

}  // namespace stashfolio::options
