#include "app/application.h"
// The commands the application object carries out itself or hands to the module that owns them.

#include <QCoreApplication>

#include "ui/commands/command_ids.h"
#include "app/earlier_versions.h"
#include "app/find_commands.h"
#include "app/focus_keeper.h"
#include "app/main_frame.h"
#include "app/merge_commands.h"
#include "app/settings_store.h"
#include "app/wallet_commands.h"
#include "app/wallet_health.h"
#include "app/wallet_reload.h"
#include "app/wallet_views.h"
#include "interchange/external_viewers.h"
#include "options/about_box.h"
#include "options/new_forms_file.h"
#include "store/rebuild.h"
#include "store/wallet_file.h"
#include "sync/device_sync.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "ui/write_failure.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

constexpr int kWebSiteString = 25025;

}  // namespace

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
    if (command == c::kWalletHealth) {
        health_->showReport();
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

// The store tells where a repaired copy went; a copy it could not write is told here, with why.
void Application::rebuildWallet() {
    if (store::rebuildWallet(*wallet_)) return;
    const std::string copy = store::rebuildCopyPath(wallet_->path());
    host_->show(ui::writeFailure(ui::kRebuildNotWrittenText, *wallet_,
                             [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); }, {copy}));
}

void Application::newFormsFile(QWidget* owner) {
    FocusKeeper focus;
    const QString programFolder =
        seams_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : seams_.programFolder;
    options::makeNewFormsFile({*library_, *messages_, files_, formsFolder(),
                               options::formsTemplatePath(*library_, programFolder), urlOpener(), registration()},
                              owner);
}
}  // namespace stashfolio::app
