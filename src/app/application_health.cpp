#include "app/application.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "app/main_frame.h"
#include "app/status_bar.h"
#include "app/wallet_health.h"
#include "app/wallet_views.h"
#include "ui/resource_library.h"

namespace stashfolio::app {
namespace {

constexpr int kChooseBreachListTitle = 25483;

}  // namespace

// The health report, the status bar's note of cards that expire soon and the generator.
void Application::createWalletHealth() {
    const QString programFolder =
        seams_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : seams_.programFolder;
    health_ = std::make_unique<WalletHealth>(WalletHealthServices{
        *frame_, *wallet_, forms_, clock_, [this](std::uint32_t id) { return text(static_cast<int>(id)).toStdString(); },
        registration(), [this] { return confirmPassword(); },
        [this](std::uint32_t cardId) { views_->selectById(cardId, true); },
        [this](const QString& note, std::function<void()> clicked) {
            frame_->statusPanel()->setNote(note, std::move(clicked));
        },
        [this] { return chooseBreachList(); }, programFolder.toStdString()});
}

// An offline breach list for the health report, in Qt's own file dialog so the lock can close it.
std::optional<QString> Application::chooseBreachList() {
    QFileDialog dialog(frame_.get(), text(kChooseBreachListTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ui::execModal(dialog, registration()) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace stashfolio::app
