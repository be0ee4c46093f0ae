#include "app/application.h"
// Start-up, the settings it reads, and the ordered end of the program.

#include <QApplication>
#include <QDir>
#include <QMenu>

#include "app/earlier_versions.h"
#include "app/find_commands.h"
#include "app/held_content_rescue.h"
#include "app/idle_update.h"
#include "app/inactivity_lock.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/merge_commands.h"
#include "app/mru_list.h"
#include "app/password_prompt.h"
#include "app/settings_store.h"
#include "app/shell_commands.h"
#include "app/wallet_access.h"
#include "app/wallet_commands.h"
#include "app/wallet_file_watch.h"
#include "app/wallet_health.h"
#include "app/wallet_reload.h"
#include "app/wallet_views.h"
#include "forms/forms_folder.h"
#include "interchange/card_clipboard.h"
#include "interchange/clipboard_expiry.h"
#include "interchange/desktop_launcher.h"
#include "interchange/external_viewers.h"
#include "media/media_set.h"
#include "options/first_run_guide.h"
#include "options/font_set.h"
#include "platform/file_keeper.h"
#include "platform/keeper_folders.h"
#include "platform/keyring_key_store.h"
#include "platform/registry_store.h"
#include "platform/secret_seal.h"
#include "store/wallet_file.h"
#include "sync/device_sync.h"
#include "sync/linux_device_service.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "ui/write_failure.h"
#include "views/colour_chooser.h"
#include "views/notes_editor.h"

namespace stashfolio::app {

Application::Application(ApplicationSeams seams)
    : seams_(std::move(seams)),
      files_(seams_.files ? *seams_.files : systemFiles_),
      clock_(seams_.clock ? *seams_.clock : systemClock_) {
    if (!seams_.loadLibrary) seams_.loadLibrary = [] { return ui::ResourceLibrary::load(); };
    if (!seams_.showGuide) {
        seams_.showGuide = [](const ui::ResourceLibrary& library) {
            auto guide = options::FirstRunGuide::create(library, nullptr);
            if (!guide) return false;
            guide->exec();
            return guide->automaticLockChosen();
        };
    }
    if (!seams_.shiftHeld) {
        seams_.shiftHeld = [] {
            return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
        };
    }
    if (!seams_.environment) seams_.environment = platform::XdgEnvironment::ofProcess();
    const std::optional<std::string>& home = seams_.environment->home;
    dialogFolder_ = ui::FileDialogFolder(home ? QString::fromStdString(*home) : QDir::homePath());
}

Application::~Application() { shutDown(); }

// The user's forms folder, from the environment the program runs in.
std::string Application::formsFolder() const {
    return forms::customFormsFolder(seams_.environment->dataHome, seams_.environment->home);
}

QString Application::text(int id) const { return library_->windowText(static_cast<std::uint32_t>(id)); }

bool Application::start(const QString& commandLine) {
    library_ = seams_.loadLibrary();
    if (!library_) {
        ui::reportMissingResourceLibrary(seams_.messages);
        return false;
    }
    messages_ = std::make_unique<ui::Messages>(*library_, seams_.messages);
    host_ = std::make_unique<ui::MessageWalletHost>(*messages_, *library_);
    launcher_ = std::make_unique<interchange::DesktopLauncher>(
        [this](const QUrl& url) { addressNotTaken(url); }, seams_.addressOpener);
    viewers_ = std::make_unique<interchange::ExternalViewers>(
        urlOpener(), [this](const QUrl& url) { addressNotTaken(url); });
    media_ = std::make_unique<media::MediaSet>();
    media_->artwork().loadStatusIcons();
    loadSettings();
    createKeeper();
    wallet_ = platform::makeLocked<store::WalletFile>(
        store::WalletServices{files_, clock_, *host_, &companion_, keeper_.get()});
    showGuideOnFirstRun();
    if (!createMainFrame()) return false;
    createDeviceSync();
    createWalletAccess();
    createWalletReload();
    connectWallet();
    // Every piece stands from here on; the first wallet may ask, and the window may close.
    stage_ = Stage::Running;
    openFirstWallet(commandLine);
    return true;
}

void Application::loadSettings() {
    registry_ = platform::openUserRegistry(*seams_.environment);
    settings_ = std::make_unique<SettingsStore>(*registry_, clock_, [this](std::uint32_t id) {
        return text(static_cast<int>(id)).toStdString();
    });
    settings_->loadPlacement();
    keys_ = std::make_unique<platform::UserKeyStore>(*seams_.environment);
    seal_ = std::make_unique<platform::SecretSeal>(*keys_);
    recent_ = std::make_unique<MruList>(*settings_, *seal_);
    recent_->load();
    const SettingsStore::Text face = settings_->fontFace();
    fonts_ = std::make_unique<options::FontSet>(face.found ? std::optional(face.text) : std::nullopt);
}

// Earlier versions and the journal live in the program's data folder, within the bounds the
// settings give.
void Application::createKeeper() {
    const platform::KeeperOptions options{settings_->number(Setting::KeptVersions),
                                          settings_->number(Setting::JournalDays),
                                          settings_->number(Setting::JournalMiB)};
    keeper_ = std::make_unique<platform::FileKeeper>(
        platform::programDataFolder(seams_.environment->dataHome, seams_.environment->home), options, clock_);
    keeper_->setNotice([this](platform::FileKeeper::Notice notice, const std::string& folder) {
        if (earlierVersions_) earlierVersions_->tell(notice, folder);
    });
}

// The guide greets a first run, and anyone who holds Shift while the program starts.
void Application::showGuideOnFirstRun() {
    if (settings_->neverSaved() || seams_.shiftHeld()) automaticLockAsked_ = seams_.showGuide(*library_);
}

void Application::recordActivity() {
    if (lock_) lock_->recordActivity();
}

// The views and commands ask for it as they change, also while the window is torn down at the
// end (a rename box losing the focus), when the idle update is already gone.
void Application::requestIdleUpdate() {
    if (idle_) idle_->request();
}

// Every command is use of the program, also one that is not available just now.
void Application::route(int command) {
    recordActivity();
    if (commands_) commands_->route(command);
}

// Before the user locks the wallet or ends the program: false when the wallet refused the card
// in the pane and the user stays with it.
bool Application::letGoOfCard() {
    return views_->mayLetGoOfCard(
        [this](const store::Message& question) { return ui::askToGoOnWithout(*messages_, frame_.get(), question); });
}

int Application::run() {
    const int code = QApplication::exec();
    shutDown();
    return code;
}

// Twice is as once: the second time finds everything saved and gone.
void Application::shutDown() {
    storeAndSave();
    tearDown();
}

// The pieces go in this order, whatever their order as members: those that call into the
// views and the window first, then the window's menus, the views, and the window itself.
void Application::tearDown() {
    watch_.reset();
    reload_.reset();
    rescue_.reset();
    walletCommands_.reset();
    merge_.reset();
    find_.reset();
    earlierVersions_.reset();
    idle_.reset();
    commands_.reset();
    cardMenu_.reset();  // children of the window: they go first
    popupMenus_.clear();
    views_.reset();
    notes_.reset();
    // A reading of the devices that overran is not waited for: it ends by itself.
    devices_.reset();
    systemDevices_.reset();
    frame_.reset();
}

// What must reach the disk before the program ends: the card in the pane, the wallet, the
// recent wallets and the window's placement. It runs while the window is still shown (from
// its close), since a hidden pane and a hidden window keep nothing to store.
void Application::storeAndSave() {
    if (stage_ != Stage::Running) return;
    stage_ = Stage::Saved;
    lock_->stop();
    // An editor that has the focus (a rename box, the card's field editor) hands over what was
    // typed, as it does whenever the focus leaves it.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // A copied card lies on the clipboard deciphered: it goes with the program, and so does
    // a copied value that is still there.
    clipboardExpiry_->clearNow();
    clipboard_->clearCardFromClipboard();
    views_->storePendingCard();
    wallet_->close();
    recent_->save();
    media_->releaseAll();
    frame_->flushPlacement();
    settings_->savePlacement();
}
}  // namespace stashfolio::app
