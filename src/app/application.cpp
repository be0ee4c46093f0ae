#include "app/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QListView>
#include <QTreeView>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "app/earlier_versions.h"
#include "app/focus_keeper.h"
#include "app/idle_update.h"
#include "app/inactivity_lock.h"
#include "app/held_content_rescue.h"
#include "app/merge_commands.h"
#include "app/mru_list.h"
#include "app/recent_menu.h"
#include "app/wallet_access.h"
#include "app/wallet_commands.h"
#include "app/wallet_file_watch.h"
#include "app/wallet_reload.h"
#include "options/form_chooser.h"
#include "views/category_dialog.h"
#include "views/colour_chooser.h"
#include "options/about_box.h"
#include "options/new_forms_file.h"
#include "options/new_password_dialog.h"
#include "options/start_choice.h"
#include "platform/file_keeper.h"
#include "platform/keeper_folders.h"
#include "platform/keyring_key_store.h"
#include "platform/secret_seal.h"
#include "platform/wallet_path_probe.h"
#include "sync/device_sync.h"
#include "sync/linux_device_service.h"
#include "sync/device_panel.h"
#include "sync/sync_folder.h"
#include "sync/wallet_file_dialog.h"
#include "forms/forms_folder.h"
#include "interchange/card_clipboard.h"
#include "interchange/desktop_launcher.h"
#include "interchange/clipboard_expiry.h"
#include "app/options_command.h"
#include "interchange/external_viewers.h"
#include "app/password_prompt.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "app/shell_commands.h"
#include "app/status_bar.h"
#include "app/toolbar_table.h"
#include "media/media_set.h"
#include "options/first_run_guide.h"
#include "options/font_set.h"
#include "platform/registry_store.h"
#include "store/rebuild.h"
#include "ui/write_failure.h"
#include "store/wallet_file.h"
#include "app/wallet_views.h"
#include "views/notes_editor.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

constexpr int kMainMenu = 101;
constexpr int kCardMenu = 181;
constexpr int kWebSiteString = 25025;
constexpr int kAccelerators = 105;
constexpr int kLockedStatusText = 251;
constexpr int kUnlockedStatusText = 252;
constexpr int kLockStatusPart = 2;
constexpr std::uint32_t kAddressNotTaken = 25098;
constexpr std::uint32_t kFileNotTaken = 25092;
constexpr std::uint32_t kFormsFileNotTaken = 25406;
constexpr std::uint32_t kErrorTitle = 500;

// Sets a dialog the seams left empty to the program's own.
template <typename Dialog>
void orProgramOwn(Dialog& given, Dialog own) {
    if (!given) given = std::move(own);
}

}  // namespace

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
    openFirstWallet(commandLine);
    return true;
}

// Wallets and forms files travel to the devices as they are; the devices are read once now, and
// again whenever they are offered. A device that does not answer holds up start-up no longer
// than the reading's time limit.
void Application::createDeviceSync() {
    sync::DeviceService* service = seams_.devices;
    if (!service) {
        systemDevices_ = std::make_unique<sync::LinuxDeviceService>();
        service = systemDevices_.get();
    }
    const std::optional<std::string>& home = seams_.environment->home;
    devices_ = std::make_unique<sync::DeviceSync>(*service, home ? QString::fromStdString(*home) : QDir::homePath());
    devices_->registerWithService();
    devices_->readProfiles();
}

bool Application::deviceManagerFound() { return devices_ && devices_->findDeviceManager().has_value(); }

std::vector<sync::DeviceProfile> Application::deviceProfiles() {
    if (!devices_) return {};
    devices_->readProfiles();
    return devices_->profiles();
}

// The inactivity lock and the password prompt; every dialog over the wallet registers with the
// lock, which closes it as cancelled when it fires.
void Application::createWalletAccess() {
    dialogs_ = walletDialogs();
    lock_ = std::make_unique<InactivityLock>(InactivityLockServices{
        clock_, security_, [this] { views_->storePendingCard(); },
        [this] {
            if (wallet_->isOpen() && !wallet_->isLocked()) wallet_->lock();
        },
        [this] { QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection); }});
    prompt_ = std::make_unique<PasswordPrompt>(PasswordPromptServices{
        *library_, *messages_, *settings_, clock_, media_->artwork().icon(media::kPasswordPromptIcon),
        [this](const std::string& path, std::string_view password) {
            recent_->putInFront(path, password);
            refreshRecentMenu();
        },
        registration(), [this] { recent_->forgetPasswords(); }, seams_.milliseconds});
    access_ = std::make_unique<WalletAccess>(WalletAccessServices{
        *frame_, *wallet_, *messages_, [this] { return confirmPassword(); }, dialogs_.choices,
        [this] { walletOpened(); },
        [this] { QMetaObject::invokeMethod(frame_.get(), &QWidget::close, Qt::QueuedConnection); },
        platform::examineWalletPath});
    clipboard_ = std::make_unique<interchange::CardClipboard>(
        *QGuiApplication::clipboard(), forms_,
        [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, frame_.get(),
                     [this] { clipboardChanged(); });
    clipboardChanged();
    createClipboardExpiry();
    walletCommands_ = std::make_unique<WalletCommands>(WalletCommandServices{
        *frame_, *wallet_, files_, forms_, *messages_, *views_, *access_, *recent_, *clipboard_, dialogs_,
        [this] { return confirmPassword(); }, [this] { refreshRecentMenu(); }, [this] { recordActivity(); },
        [this] { return reload_ && reload_->settleNow(); }});
    merge_ = std::make_unique<MergeCommands>(MergeCommandServices{
        *frame_, *wallet_, files_, clock_, *host_, *messages_, *views_,
        seams_.dialogs.choices.existingWalletPath ? seams_.dialogs.choices.existingWalletPath
                                                  : [this] { return chooseWalletToMerge(); },
        [this](store::WalletFile& wallet) { return unlockWallet(wallet); }});
    // Documents go to the desktop as addresses do, watched, so that no program for them is said.
    FindDialogs findDialogs = seams_.findDialogs;
    if (!findDialogs.opener) findDialogs.opener = urlOpener();
    find_ = std::make_unique<FindCommands>(FindCommandServices{
        *frame_, *wallet_, files_, clock_, forms_, *messages_, *library_, *fonts_, media_->artwork().smallIcons(),
        *views_, *settings_, formsFolder(),
        [this] { return confirmPassword(); }, registration(), std::move(findDialogs)});
    earlierVersions_ = std::make_unique<EarlierVersions>(EarlierVersionsServices{
        *frame_, *wallet_, files_, *keeper_, *messages_, *library_, registration(),
        [this] { views_->storePendingCard(); },
        [this] {
            lockStateChanged(wallet_->isLocked());
            views_->fill();
        }});
    lock_->start();
    lock_->recordActivity();
}

// Paste is offered while the clipboard holds a card. A cut that left the clipboard is over:
// its card stays where it is.
void Application::clipboardChanged() {
    panes_.clipboardCard = clipboard_->hasCardOnClipboard();
    if (clipboard_->cutCardId() == 0) {
        clipboard_->endCut();
        if (views_) views_->setCutCard(0);
    }
    requestIdleUpdate();
}

// A copied value or card leaves the clipboard after 30 seconds; the status bar counts down.
void Application::createClipboardExpiry() {
    clipboardExpiry_ = std::make_unique<interchange::ClipboardExpiry>(
        *QGuiApplication::clipboard(), [this](interchange::ExpiryState state, int secondsLeft) {
            const std::string shown = interchange::expiryStatusText(
                state, secondsLeft, [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); },
                clipboardExpiry_->what());
            frame_->statusPanel()->setPartText(
                0, shown.empty() ? text(MainFrame::kStatusIdleText) : QString::fromStdString(shown));
        },
        kClipboardSeconds, seams_.clipboardTick);
    clipboard_->setExpiry(clipboardExpiry_.get());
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

// After a wallet was opened or created: the window shows it, and it heads the recent wallets.
void Application::walletOpened() {
    lockStateChanged(wallet_->isLocked());
    wallet_->getSettings(&security_, nullptr, nullptr);
    turnOnAutomaticLock();
    const bool cache = !wallet_->isLocked() && settings_->passwordCaching();
    recent_->putInFront(wallet_->path(), cache ? wallet_->passwordText() : std::string_view());
    refreshRecentMenu();
    find_->walletOpened();
    watch_->watch(QString::fromStdString(wallet_->path()));
    clipboard_->endCut();  // a cut from the wallet before stays there
    views_->fill();
    frame_->tree()->setFocus();
    recordActivity();
    offerRebuildOfHiddenRecords();
    merge_->offerConflictCopies();
    earlierVersions_->offerMissingCards();
}

// The first-run guide's offer, taken up: the wallet that opens next locks itself after the
// minutes it keeps (20 for a new one). A wallet that already does is left as it is.
void Application::turnOnAutomaticLock() {
    if (!automaticLockAsked_) return;
    automaticLockAsked_ = false;
    if (security_[store::security::kAutoLockOn] != 0) return;
    store::SecuritySettings wanted = security_;
    wanted[store::security::kAutoLockOn] = 1;
    if (!wallet_->setSettings(&wanted, nullptr, nullptr)) {
        messages_->show(frame_.get(), kSettingsNotWritten, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
        return;
    }
    security_ = wanted;
}

// Damage that hides records from the tree is said once for each open, over the tree that
// shows what can be read; yes rebuilds as Tools > Rebuild does.
void Application::offerRebuildOfHiddenRecords() {
    constexpr std::uint32_t kHiddenRecordsText = 25140;
    constexpr std::uint32_t kHiddenRecordsTitle = 501;
    const auto unreached = wallet_->unreachedBytes();
    if (!unreached) return;
    const ui::MessageAnswer answer =
        messages_->show(frame_.get(), kHiddenRecordsText, kHiddenRecordsTitle,
                        {ui::MessageButtons::YesNo, ui::MessageIcon::Warning},
                        {std::to_string(unreached->count), std::to_string(unreached->offset)});
    if (answer == ui::MessageAnswer::Yes) route(c::kRebuild);
}

void Application::refreshRecentMenu() {
    if (fileMenu_ && recent_) buildRecentMenu(*fileMenu_, recent_->paths(), *actions_);
}

// The commands of wallet files and items, then the card pane's.
bool Application::walletCommand(int command) {
    if (command == c::kDeviceManager) {
        if (devices_) devices_->startDeviceManager();
        return true;
    }
    if (command == c::kAbout) {
        if (auto box = options::AboutBox::create(*library_, *viewers_, frame_.get())) {
            box->exec(registration());
        }
        return true;
    }
    if (command == c::kInstallForms) {
        newFormsFile(frame_.get());
        return true;
    }
    // The program's web site and its online help, whose address the installation may set.
    if (command == c::kHomePage || command == c::kWebHelp) {
        const std::string address =
            command == c::kHomePage ? text(kWebSiteString).toStdString() : settings_->webHelpAddress().text;
        viewers_->openWebAddress(QString::fromStdString(address));
        return true;
    }
    if (command == c::kMergeWallet) {
        merge_->mergeFromWallet();
        reload_->commandDone(command);
        return true;
    }
    if (command == c::kWalletOptions) {
        walletOptions();
        reload_->commandDone(command);
        return true;
    }
    const bool done = walletCommands_->carryOut(command) || find_->carryOut(command) ||
                      earlierVersions_->carryOut(command) || views_->cardCommand(command);
    if (done) reload_->commandDone(command);
    return done;
}

// A wallet that another program replaces, changes or removes while it is open.
void Application::createWalletReload() {
    reload_ = std::make_unique<WalletReload>(WalletReloadServices{
        *frame_, *wallet_, files_, *messages_, *views_, dialogs_.copyPath, [this] { return confirmPassword(); },
        [this] { walletOpened(); }, [this](const QString& shown) { frame_->statusPanel()->setPartText(0, shown); },
        [this](int command) { route(command); }, [this] { rescue_->beforeReload(); },
        [this] { rescue_->reloaded(); }});
    rescue_ = std::make_unique<HeldContentRescue>(HeldContentRescueServices{
        *frame_, *wallet_, files_, keeper_->backups(), *messages_,
        [this](const std::string& path) { return merge_->mergeFrom(path); }});
    watch_ = std::make_unique<WalletFileWatch>([this] { reload_->fileMayHaveChanged(); });
    wallet_->setReplacedNotice([this] { reload_->writeRefused(); });
}

void Application::newFormsFile(QWidget* owner) {
    FocusKeeper focus;
    const QString programFolder =
        seams_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : seams_.programFolder;
    options::makeNewFormsFile({*library_, *messages_, files_, formsFolder(),
                               options::formsTemplatePath(*library_, programFolder), urlOpener(), registration()},
                              owner);
}

// What hands web, e-mail and file addresses to the desktop: the watched launcher, unless the
// seams give another.
interchange::UrlOpener Application::urlOpener() {
    if (seams_.openUrl) return seams_.openUrl;
    return [this](const QUrl& url) { return launcher_->open(url); };
}

// Nothing on the machine took an address the user asked to open: say so, rather than nothing.
void Application::addressNotTaken(const QUrl& url) {
    if (!messages_) return;
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = frame_.get();
    // A file of this computer wants a program for its kind, not a browser, and is named by its
    // path; the user guide has the help pages on the web in its stead.
    if (url.isLocalFile()) {
        if (find_ && find_->guideNotTaken(url)) return;
        const QFileInfo file(url.toLocalFile());
        const bool formsFile = file.absolutePath() == QDir(QString::fromStdString(formsFolder())).absolutePath();
        messages_->show(owner, formsFile ? kFormsFileNotTaken : kFileNotTaken, kErrorTitle,
                        {ui::MessageButtons::Ok, ui::MessageIcon::Warning},
                        {QDir::toNativeSeparators(file.filePath()).toStdString()});
        return;
    }
    const QString shown = url.scheme() == QLatin1String("mailto") ? url.path(QUrl::FullyDecoded) : url.toString();
    messages_->show(owner, kAddressNotTaken, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Warning},
                    {shown.toStdString()});
}

void Application::recordActivity() {
    if (lock_) lock_->recordActivity();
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

// The guide greets a first run, and anyone who holds Shift while the program starts.
void Application::showGuideOnFirstRun() {
    if (settings_->neverSaved() || seams_.shiftHeld()) automaticLockAsked_ = seams_.showGuide(*library_);
}

bool Application::createMainFrame() {
    actions_ = std::make_unique<CommandActions>([this](int id) { return text(id); },
                                                [this](int command) { route(command); });
    media::Artwork& artwork = media_->artwork();
    frame_ = std::make_unique<MainFrame>(MainFrameServices{
        *settings_, [this](int id) { return text(id); },
        [this](int command) { return actions_->action(command); },
        [&artwork](int image) { return artwork.toolbarIcon(image); },
        artwork.programIcon()});

    if (const auto menu = readMenuResource(kMainMenu)) {
        QMenuBar* bar = buildMenuBar(menu->menu, *actions_, frame_.get()).release();
        bar->setAccessibleName(text(MainFrame::kMenuBarName));
        frame_->setMenuBar(bar);
        for (QMenu* popup : bar->findChildren<QMenu*>()) wireMenu(*popup);
        if (!bar->actions().isEmpty()) fileMenu_ = bar->actions().first()->menu();
        refreshRecentMenu();
    }
    if (const auto menu = readMenuResource(kCardMenu)) {
        cardMenu_ = buildPopupMenu(menu->menu, 0, *actions_, frame_.get());
        wireMenu(*cardMenu_);
        for (QMenu* popup : cardMenu_->findChildren<QMenu*>()) wireMenu(*popup);
    }
    if (const auto accelerators = readAcceleratorResource(kAccelerators)) {
        actions_->applyAccelerators(accelerators->accelerators);
    }
    actions_->addShortcutsTo(*frame_);

    notes_ = std::make_unique<views::NotesEditor>(*frame_->notes(), *fonts_,
                                                  [this] { frame_->tree()->setFocus(); });
    // Typing notes is use of the program: the inactivity lock waits.
    QObject::connect(frame_->notes(), &QPlainTextEdit::textChanged, frame_.get(), [this] { recordActivity(); });
    createViews();
    commands_ = std::make_unique<ShellCommands>(ShellCommandServices{
        *frame_, *wallet_, *actions_, panes_, cardMenu_.get(), [this] {
            if (idle_) idle_->run();
        },
        [this] { rebuildWallet(); }, [this] { requestIdleUpdate(); },
        [this](int command) { return notes_->zoomCommand(command) || notes_->textCommand(command); },
        [this] { return notes_->textSizeLevel(); },
        [this](int command) { return walletCommand(command); }, [this] { views_->renameSelection(); },
        [this] {
            if (!letGoOfCard()) return;
            views_->storePendingCard();
            wallet_->lock();
        },
        [this] { confirmPassword(); }, [this] { return deviceManagerFound(); }});
    idle_ = std::make_unique<IdleUpdate>(
        *frame_, *wallet_, *actions_, *commands_, panes_, [this](int id) { return text(id); },
        [this] { return access_ ? access_->pathBeingOpened() : QString(); });
    host_->setOwner(frame_.get());
    frame_->setCloseHandler([this] {
        if (!shutDown_ && !letGoOfCard()) return false;
        storeAndSave();
        return true;
    });
    frame_->restorePlacement();
    frame_->layOut();
    frame_->activateWindow();
    frame_->tree()->setFocus();
    requestIdleUpdate();
    return true;
}

void Application::createViews() {
    views_ = std::make_unique<WalletViews>(WalletViewsServices{
        *frame_, *wallet_, forms_, *fonts_, *notes_, *media_, *host_, panes_,
        [this](int id) { return text(id); }, [this] { requestIdleUpdate(); }, [this] { recordActivity(); },
        [this] { return confirmPassword(); }, [this](int command) { commands_->route(command); },
        [this](int menuId) { return popupMenu(menuId); },
        [this] {
            if (walletCommands_) walletCommands_->walletInformation();
        },
        [this](const QString& text, bool secret) {
            if (clipboard_) {
                clipboard_->copyText(text, secret ? interchange::TextPrivacy::Secret : interchange::TextPrivacy::Ordinary);
            }
        },
        viewers_.get(),
        [this](const QString& value, const QString& fieldLabel) {
            if (clipboard_) clipboard_->copySecret(value, fieldLabel.toStdString());
        },
        [this](const views::OpenCard& card) {
            if (reload_) reload_->storeRefused(card);
        }});
}

// The right-button menus of the tree and the contents view, made once from the resource library.
QMenu* Application::popupMenu(int menuId) {
    auto& made = popupMenus_[menuId];
    if (!made) {
        const auto menu = readMenuResource(menuId);
        if (!menu) return nullptr;
        made = buildPopupMenu(menu->menu, 0, *actions_, frame_.get());
        wireMenu(*made);
        for (QMenu* popup : made->findChildren<QMenu*>()) wireMenu(*popup);
    }
    return made.get();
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

// A menu greys what is not available as it drops down, and the status bar explains the entry
// under the pointer until the menus close.
void Application::wireMenu(QMenu& menu) {
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [this, &menu] {
        applyMenuState(menu, [this](int id) { return commands_->isAvailable(id); },
                       commands_->notesTextLevel());
    });
    QObject::connect(&menu, &QMenu::hovered, &menu, [this](QAction* action) {
        const auto kind = action->menu() ? c::MenuHighlight::SubMenuTitle : c::MenuHighlight::CommandItem;
        frame_->statusPanel()->setPartText(0, text(c::statusHelpFor(kind, action->data().toInt())));
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [this] {
        frame_->statusPanel()->setPartText(0, text(c::statusHelpFor(c::MenuHighlight::MenuClosed, 0)));
    });
}

// The wallet reports changes of its lock state; they are handled once the call that caused
// them has returned, as a posted message would be.
void Application::connectWallet() {
    wallet_->setOwner([this](bool locked) {
        QTimer::singleShot(0, frame_.get(), [this, locked] { lockStateChanged(locked); });
    });
    lockStateChanged(wallet_->isLocked());
}

void Application::lockStateChanged(bool locked) {
    if (!frame_) return;
    // The lock button shows whether the wallet is locked.
    const int image = locked ? kLockedImage : kToolbarEntries[4].image;
    actions_->action(c::kLockToggle)->setIcon(media_->artwork().toolbarIcon(image));
    // Locking hides what protected categories hold: back to the root, all collapsed.
    views_->lockStateChanged(locked);
    if (wallet_->isOpen()) {
        frame_->statusPanel()->setPartText(kLockStatusPart, text(locked ? kLockedStatusText : kUnlockedStatusText));
        frame_->statusPanel()->setPartIcon(kLockStatusPart, media_->artwork().statusIcon(
            locked ? media::StatusIcon::Locked : media::StatusIcon::Unlocked));
    } else {
        frame_->statusPanel()->setPartText(kLockStatusPart, QString());
        frame_->statusPanel()->setPartIcon(kLockStatusPart, QPixmap());
    }
    requestIdleUpdate();
}

// The views and commands ask for it as they change, also while the window is torn down at the
// end (a rename box losing the focus), when the idle update is already gone.
void Application::requestIdleUpdate() {
    if (idle_) idle_->request();
}

// The wallet named on the command line, else the most recent one with its cached password,
// else the user is asked. A name relative to the folder the program started in is made whole,
// so that the recent list finds the wallet from any folder.
void Application::openFirstWallet(const QString& commandLine) {
    if (!commandLine.isEmpty()) {
        access_->open(QFileInfo(commandLine).absoluteFilePath(), {});
        return;
    }
    std::optional<RecentWallet> recent = recent_->entry(0);
    if (recent) {
        access_->open(QString::fromStdString(recent->path), std::string(recent->password.view()));
    } else {
        access_->open({}, {});
    }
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

// The store tells where a repaired copy went; a copy it could not write is told here, with why.
void Application::rebuildWallet() {
    if (store::rebuildWallet(*wallet_)) return;
    const std::string copy = store::rebuildCopyPath(wallet_->path());
    host_->show(ui::writeFailure(ui::kRebuildNotWrittenText, *wallet_,
                             [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); }, {copy}));
}

int Application::run() {
    const int code = QApplication::exec();
    shutDown();
    return code;
}

void Application::shutDown() {
    if (!frame_) return;
    storeAndSave();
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
    if (shutDown_) return;
    shutDown_ = true;
    if (lock_) lock_->stop();
    // An editor that has the focus (a rename box, the card's field editor) hands over what was
    // typed, as it does whenever the focus leaves it.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // A copied card lies on the clipboard deciphered: it goes with the program, and so does
    // a copied value that is still there.
    if (clipboardExpiry_) clipboardExpiry_->clearNow();
    if (clipboard_) clipboard_->clearCardFromClipboard();
    views_->storePendingCard();
    wallet_->close();
    recent_->save();
    media_->releaseAll();
    frame_->flushPlacement();
    settings_->savePlacement();
}

}  // namespace stashfolio::app
