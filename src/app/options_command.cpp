#include "app/options_command.h"

#include "app/application.h"
#include "app/find_commands.h"
#include "app/focus_keeper.h"
#include "app/inactivity_lock.h"
#include "app/main_frame.h"
#include "options/options_sheet.h"
#include "media/media_set.h"
#include "store/wallet_file.h"
#include "views/colour_chooser.h"
#include "ui/message_layer.h"

namespace stashfolio::app {
namespace {

constexpr std::uint32_t kErrorTitle = 500;
constexpr ui::MessageStyle kErrorBox{ui::MessageButtons::Ok, ui::MessageIcon::Error};

// Holds the automatic lock off for as long as it lives.
class LockHeldOff {
public:
    explicit LockHeldOff(InactivityLock& lock) : lock_(lock) { lock_.suspend(); }
    ~LockHeldOff() { lock_.resume(); }
    LockHeldOff(const LockHeldOff&) = delete;
    LockHeldOff& operator=(const LockHeldOff&) = delete;

private:
    InactivityLock& lock_;
};

void runSheet(const WalletOptionsRun& run, options::OptionsBlocks blocks) {
    const LockHeldOff heldOff(run.lock);
    if (auto sheet = options::OptionsSheet::create(run.sheet, &run.owner, blocks)) sheet->exec();
}

}  // namespace

void editWalletOptions(const WalletOptionsRun& run) {
    const FocusKeeper focus;
    store::WalletFile& wallet = run.wallet;
    if (!wallet.isOpen()) return;
    if (wallet.isLocked() && !run.confirmPassword()) return;
    store::SecuritySettings security{};
    store::CardViewDefaults cardView{};
    store::CustomFormsSetting customForms{};
    if (!wallet.getSettings(&security, &cardView, &customForms)) {
        run.messages.show(&run.owner, kSettingsUnreadable, kErrorTitle, kErrorBox);
        return;
    }
    runSheet(run, {security, cardView, customForms});
    // A file that another program replaced gets its own question once the command has returned.
    if (!wallet.setSettings(&security, &cardView, &customForms) && wallet.lastError() != store::FileError::Replaced) {
        run.messages.show(&run.owner, kSettingsNotWritten, kErrorTitle, kErrorBox);
    }
    // What the header holds now, written or not.
    store::SecuritySettings held{};
    if (wallet.getSettings(&held, nullptr, nullptr)) run.shellSecurity = held;
    run.reloadCustomForms();
    run.lock.recordActivity();
}

// The command over the main window, with the program's texts, forms folder and colour chooser.
void Application::walletOptions() {
    const options::OptionsSheetServices sheet{
        *library_,
        *messages_,
        media_->artwork(),
        formsFolder(),
        [this](QWidget* owner, QColor current) { return customColours().choose(owner, current, {}); },
        [this](QWidget* owner) { newFormsFile(owner); },
        [this] { recordActivity(); }};
    editWalletOptions({*frame_, *wallet_, *messages_, *lock_, security_, sheet, [this] { return confirmPassword(); },
                       [this] { find_->loadCustomForms(); }});
}

}  // namespace stashfolio::app
