#pragma once
// The application object: it owns every long-lived piece of the program — the resource
// library, the settings, the fonts, the pictures and sounds, the one open-wallet object, the
// command actions and the main window — and runs start-up, the event loop and shutdown.

#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/file_dialog_folder.h"
#include "app/find_commands.h"
#include "ui/modal_dialog.h"
#include "app/shell_state.h"
#include "app/wallet_access.h"
#include "app/wallet_commands.h"
#include "forms/card_forms.h"
#include "interchange/external_viewers.h"
#include "store/settings_blocks.h"
#include "platform/locked_memory.h"
#include "platform/posix_file_system.h"
#include "platform/secret_seal.h"
#include "platform/registry_store.h"
#include "platform/sync_companion.h"
#include "platform/system_clock.h"
#include "sync/device_profile.h"

class QMenu;

namespace stashfolio::store {
class WalletFile;
}
namespace stashfolio::platform {
class FileKeeper;
}
namespace stashfolio::options {
class FontSet;
}
namespace stashfolio::media {
class MediaSet;
}
namespace stashfolio::views {
class NotesEditor;
class CustomColours;
}
namespace stashfolio::sync {
class DeviceService;
class DeviceSync;
struct DevicePanelSources;
}
namespace stashfolio::interchange {
class CardClipboard;
class DesktopLauncher;
class ExternalViewers;
class ClipboardExpiry;
}

namespace stashfolio::ui {
class MessageLayer;
class Messages;
class MessageWalletHost;
class ResourceLibrary;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class CommandActions;
class EarlierVersions;
class HeldContentRescue;
class IdleUpdate;
class MainFrame;
class MergeCommands;
class SettingsStore;
class ShellCommands;
class WalletViews;
class InactivityLock;
class MruList;
class PasswordPrompt;
class WalletFileWatch;
class WalletReload;
class WalletHealth;

// What start-up takes from the machine, replaceable for tests.
struct ApplicationSeams {
    ui::MessageLayer& messages;
    // Loads the resource library; by default from the program's folder, then by name.
    std::function<std::unique_ptr<ui::ResourceLibrary>()> loadLibrary;
    // Shows the first-run guide and waits for it; true when the user took its offer of the
    // automatic lock. By default the real dialog.
    std::function<bool(const ui::ResourceLibrary&)> showGuide;
    // Whether Shift is held as the program starts; by default asked from the keyboard.
    std::function<bool()> shiftHeld;
    // Where the settings are kept; by default found by the process's XDG variables.
    std::optional<platform::XdgEnvironment> environment;
    // Asks for the wallet's password before a protected category of a locked wallet opens;
    // true when it was given and the wallet unlocked. By default the program's prompt.
    std::function<bool(store::WalletFile&)> confirmPassword;
    // The start choice and the dialogs of the wallet commands; by default the program's own.
    WalletDialogs dialogs;
    // The clock of every timing rule; by default the system's.
    const store::Clock* clock = nullptr;
    // Monotonic milliseconds for the short windows of key handling; by default the system's
    // steady clock.
    std::function<std::int64_t()> milliseconds = {};
    // The files of the wallets; by default the system's.
    store::FileSystem* files = nullptr;
    // The program that hands web and e-mail addresses to the desktop; by default xdg-open.
    QString addressOpener = {};
    // Hands web and e-mail addresses to the desktop in place of the opener above, for tests.
    interchange::UrlOpener openUrl = {};
    // The find dialog, the export's save dialog and the desktop's opener; by default the real ones.
    FindDialogs findDialogs = {};
    // The desktop's device service; by default the devices the desktop mounts.
    sync::DeviceService* devices = nullptr;
    // The folder the program's data is found from (the forms template); by default the
    // program's own folder.
    QString programFolder = {};
    // One second of the clipboard's 30-second countdown; shorter in tests.
    std::chrono::milliseconds clipboardTick = std::chrono::seconds(1);
};

class Application {
public:
    // What the program puts on the clipboard is taken off after this many seconds.
    static constexpr int kClipboardSeconds = 30;

    explicit Application(ApplicationSeams seams);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up up to the running window; false ends the program (with exit code 0).
    // commandLine names the wallet to open, or is empty.
    bool start(const QString& commandLine);
    // The event loop, then shutdown; the exit code.
    int run();
    // The orderly end: closes the wallet, saves the placement, destroys the window. Runs once;
    // the window's close may have saved already.
    void shutDown();

    MainFrame* frame() const { return frame_.get(); }
    SettingsStore* settings() const { return settings_.get(); }
    store::WalletFile& wallet() { return *wallet_; }
    WalletViews* views() const { return views_.get(); }
    media::MediaSet& media() { return *media_; }
    // Carries out a command as the menus and the toolbar do.
    void route(int command);
    InactivityLock& inactivityLock() { return *lock_; }
    MruList& recentWallets() { return *recent_; }
    const forms::CardSearch& search() const { return find_->search(); }
    const forms::FormCatalog& forms() const { return forms_; }

private:
    void loadSettings();
    void createKeeper();
    void showGuideOnFirstRun();
    bool createMainFrame();
    void connectWallet();
    void openFirstWallet(const QString& commandLine);
    void wireMenu(QMenu& menu);
    void createViews();
    QMenu* popupMenu(int menuId);
    bool confirmPassword();
    // The password prompt for any wallet, the open one or one merged from; true once unlocked.
    bool unlockWallet(store::WalletFile& wallet);
    // The file dialog for the wallet to merge from, which starts in the open wallet's folder,
    // where a sync tool leaves its conflict copies.
    std::optional<QString> chooseWalletToMerge();
    void createWalletHealth();
    std::optional<QString> chooseBreachList();
    void createWalletAccess();
    void createWalletReload();
    void recordActivity();
    ui::DialogOpenHook registration();
    WalletDialogs walletDialogs();
    WalletDialogs programDialogs();
    sync::DevicePanelSources devicePanelSources();
    std::optional<CategoryEdit> editCategory(QWidget* owner, const CategoryEdit& values, bool isNew);
    void cardProperties(QWidget* owner, std::uint32_t cardId);
    views::CustomColours& customColours();
    void walletOptions();
    // Makes a new custom forms file from the template and opens it in the text editor: the
    // Tools menu's command over the main window, and the options sheet's button over its page.
    void newFormsFile(QWidget* owner);
    void walletOpened();
    void turnOnAutomaticLock();
    void refreshRecentMenu();
    bool walletCommand(int command);
    void clipboardChanged();
    void createClipboardExpiry();
    void lockStateChanged(bool locked);
    void rebuildWallet();
    bool letGoOfCard();
    void offerRebuildOfHiddenRecords();
    void storeAndSave();
    void tearDown();
    void requestIdleUpdate();
    interchange::UrlOpener urlOpener();
    void addressNotTaken(const QUrl& url);
    QString text(int id) const;
    std::string formsFolder() const;
    void createDeviceSync();
    bool deviceManagerFound();
    // Reads the devices afresh for a wallet file dialog's device panel.
    std::vector<sync::DeviceProfile> deviceProfiles();

    ApplicationSeams seams_;
    std::unique_ptr<ui::ResourceLibrary> library_;
    std::unique_ptr<ui::Messages> messages_;
    std::unique_ptr<ui::MessageWalletHost> host_;
    // Web and e-mail addresses go to the desktop through these.
    std::unique_ptr<interchange::DesktopLauncher> launcher_;
    std::unique_ptr<interchange::ExternalViewers> viewers_;
    platform::PosixFileSystem systemFiles_;
    store::FileSystem& files_;
    platform::SystemClock systemClock_;
    const store::Clock& clock_;
    // Where the next file dialog starts.
    ui::FileDialogFolder dialogFolder_{QString()};
    platform::SyncCompanion companion_;
    // The devices the wallets and forms files travel to, and the service that knows them.
    std::unique_ptr<sync::DeviceService> systemDevices_;
    std::unique_ptr<sync::DeviceSync> devices_;
    std::unique_ptr<platform::Registry> registry_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<options::FontSet> fonts_;
    std::unique_ptr<media::MediaSet> media_;
    forms::FormCatalog forms_;
    std::unique_ptr<platform::FileKeeper> keeper_;
    // In locked memory: it holds the wallet key and password text while unlocked.
    platform::LockedPtr<store::WalletFile> wallet_;
    PaneFacts panes_;
    std::unique_ptr<CommandActions> actions_;
    std::unique_ptr<MainFrame> frame_;
    std::unique_ptr<QMenu> cardMenu_;
    std::unique_ptr<views::NotesEditor> notes_;
    std::unique_ptr<WalletViews> views_;
    // The colour chooser's custom colours, kept for the run.
    std::unique_ptr<views::CustomColours> customColours_;
    // The open (or last opened) wallet's security settings, which the inactivity lock reads.
    store::SecuritySettings security_{};
    // Taken up in the first-run guide, for the wallet opened or created next.
    bool automaticLockAsked_ = false;
    std::unique_ptr<InactivityLock> lock_;
    std::unique_ptr<PasswordPrompt> prompt_;
    WalletDialogs dialogs_;
    std::unique_ptr<WalletAccess> access_;
    // What the program copies leaves the clipboard again; declared first, so it outlives the
    // clipboard that stamps for it.
    std::unique_ptr<interchange::ClipboardExpiry> clipboardExpiry_;
    std::unique_ptr<interchange::CardClipboard> clipboard_;
    std::unique_ptr<WalletCommands> walletCommands_;
    std::unique_ptr<WalletReload> reload_;
    std::unique_ptr<HeldContentRescue> rescue_;
    std::unique_ptr<WalletFileWatch> watch_;
    std::unique_ptr<MergeCommands> merge_;
    std::unique_ptr<FindCommands> find_;
    std::unique_ptr<EarlierVersions> earlierVersions_;
    std::unique_ptr<WalletHealth> health_;
    std::unique_ptr<platform::SealKeyStore> keys_;
    std::unique_ptr<platform::SecretSeal> seal_;
    std::unique_ptr<MruList> recent_;
    QMenu* fileMenu_ = nullptr;
    std::map<int, std::unique_ptr<QMenu>> popupMenus_;
    std::unique_ptr<ShellCommands> commands_;
    std::unique_ptr<IdleUpdate> idle_;
    // Starting until every piece stands; Running until what must be kept was saved, at the
    // window's close or at shutDown, whichever comes first.
    enum class Stage { Starting, Running, Saved };
    Stage stage_ = Stage::Starting;
};

}  // namespace stashfolio::app
