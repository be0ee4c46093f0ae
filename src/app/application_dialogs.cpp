#include "app/application.h"
// The dialogs the program asks with: its own, or those the seams give in their place.

#include <QFileInfo>

#include "app/inactivity_lock.h"
#include "app/main_frame.h"
#include "app/merge_commands.h"
#include "app/password_prompt.h"
#include "media/media_set.h"
#include "options/font_set.h"
#include "options/form_chooser.h"
#include "options/new_password_dialog.h"
#include "options/start_choice.h"
#include "store/wallet_file.h"
#include "sync/device_panel.h"
#include "sync/sync_folder.h"
#include "sync/wallet_file_dialog.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "views/category_dialog.h"

namespace stashfolio::app {
namespace {

// Sets a dialog the seams left empty to the program's own.
template <typename Dialog>
void orProgramOwn(Dialog& given, Dialog own) {
    if (!given) given = std::move(own);
}

}  // namespace

ui::DialogOpenHook Application::registration() {
    return [this](QDialog& dialog) { lock_->registerDialog(&dialog); };
}

// The dialogs the wallet commands ask with: the program's own, except those a test answers.
WalletDialogs Application::walletDialogs() {
    WalletDialogs dialogs = seams_.dialogs;
    WalletDialogs own = programDialogs();
    orProgramOwn(dialogs.choices.startChoice, std::move(own.choices.startChoice));
    orProgramOwn(dialogs.choices.newWalletPath, std::move(own.choices.newWalletPath));
    orProgramOwn(dialogs.choices.existingWalletPath, std::move(own.choices.existingWalletPath));
    orProgramOwn(dialogs.choices.newPassword, std::move(own.choices.newPassword));
    orProgramOwn(dialogs.copyPath, std::move(own.copyPath));
    orProgramOwn(dialogs.currentPassword, std::move(own.currentPassword));
    orProgramOwn(dialogs.chooseForm, std::move(own.chooseForm));
    orProgramOwn(dialogs.editCategory, std::move(own.editCategory));
    orProgramOwn(dialogs.cardProperties, std::move(own.cardProperties));
    return dialogs;
}

// What a wallet file dialog's device panel offers, read as the dialog opens.
sync::DevicePanelSources Application::devicePanelSources() {
    return {[this] { return deviceProfiles(); },
            [this] { return sync::readSyncFolder(*registry_, *seams_.environment); }};
}

// The program's own dialogs. The wallet file dialogs do not register with the inactivity lock:
// they stay open when the wallet locks.
WalletDialogs Application::programDialogs() {
    QWidget* owner = frame_.get();
    const auto savePath = [this, owner](sync::SaveWalletPurpose purpose) -> std::optional<QString> {
        auto dialog = sync::WalletFileDialog::forSaving(*library_, *messages_, owner, purpose, devicePanelSources());
        return dialog ? dialog->exec(dialogFolder_) : std::nullopt;
    };
    WalletDialogs dialogs;
    dialogs.choices = {
        [this, owner] {
            auto dialog = options::StartChoiceDialog::create(*library_, owner);
            return dialog ? dialog->exec() : options::StartChoice::Leave;
        },
        [savePath] { return savePath(sync::SaveWalletPurpose::NewWallet); },
        [this, owner]() -> std::optional<QString> {
            auto dialog = sync::WalletFileDialog::forOpening(*library_, *messages_, owner, devicePanelSources());
            return dialog ? dialog->exec(dialogFolder_) : std::nullopt;
        },
        [this, owner]() -> std::optional<std::string> {
            auto dialog = options::NewPasswordDialog::create(*library_, *messages_, *fonts_, owner);
            return dialog ? dialog->exec(registration()) : std::nullopt;
        }};
    dialogs.copyPath = [savePath] { return savePath(sync::SaveWalletPurpose::Copy); };
    dialogs.currentPassword = [this, owner]() -> std::optional<std::string> {
        PromptResult result = prompt_->ask(owner, *wallet_, PromptPurpose::PasswordChange, PromptAnswer::WithPassword);
        if (!result.confirmed) return std::nullopt;
        return std::string(result.password.view());
    };
    dialogs.editCategory = [this, owner](const CategoryEdit& values, bool isNew) -> std::optional<CategoryEdit> {
        return editCategory(owner, values, isNew);
    };
    dialogs.cardProperties = [this, owner](std::uint32_t id) { cardProperties(owner, id); };
    dialogs.chooseForm = [this, owner](std::uint32_t form, const QString& category) -> std::optional<std::uint32_t> {
        auto chooser = options::FormChooser::create(*library_, forms_, media_->artwork().smallIcons(), owner, form, category);
        return chooser ? chooser->exec(registration()) : std::nullopt;
    };
    return dialogs;
}

// The category dialog; its protected box asks for the password over the dialog itself.
std::optional<CategoryEdit> Application::editCategory(QWidget* owner, const CategoryEdit& values, bool isNew) {
    QWidget* promptOwner = owner;
    const views::CategoryDialogServices services{
        *library_, *messages_, *fonts_, media_->artwork().smallIcons(), media_->artwork().largeIcons(),
        [this] { return wallet_->isLocked(); },
        [this, &promptOwner] {
            return prompt_->ask(promptOwner, *wallet_, PromptPurpose::Access).confirmed;
        }};
    auto dialog = views::CategoryDialog::create(
        services, owner, {values.name, values.icon, values.isProtected, values.defaultForm},
        isNew ? views::CategoryDialogMode::New : views::CategoryDialogMode::Properties);
    if (!dialog) return std::nullopt;
    promptOwner = &dialog->dialog();
    const auto chosen = dialog->exec(registration());
    if (!chosen) return std::nullopt;
    return CategoryEdit{chosen->name, chosen->icon, chosen->isProtected, chosen->defaultForm};
}

bool Application::confirmPassword() {
    if (seams_.confirmPassword) return seams_.confirmPassword(*wallet_);
    return prompt_ && prompt_->ask(frame_.get(), *wallet_, PromptPurpose::Access).confirmed;
}

// The open wallet asks through its prompt, which may remember its password; another wallet
// through a prompt of its own, which remembers nothing.
bool Application::unlockWallet(store::WalletFile& wallet) {
    if (&wallet == wallet_.get()) return confirmPassword();
    if (seams_.confirmPassword) return seams_.confirmPassword(wallet);
    PasswordPrompt prompt(PasswordPromptServices{*library_, *messages_, *settings_, clock_,
                                                 media_->artwork().icon(media::kPasswordPromptIcon), {}, registration(),
                                                 nullptr, seams_.milliseconds});
    return prompt.ask(frame_.get(), wallet, PromptPurpose::Access).confirmed;
}

std::optional<QString> Application::chooseWalletToMerge() {
    auto dialog = sync::WalletFileDialog::forOpening(*library_, *messages_, frame_.get(), devicePanelSources());
    if (!dialog) return std::nullopt;
    dialog->dialog().setWindowTitle(text(MergeCommands::kChooseOtherTitle));
    ui::FileDialogFolder folder(QFileInfo(QString::fromStdString(wallet_->path())).absolutePath());
    return dialog->exec(folder);
}
}  // namespace stashfolio::app
