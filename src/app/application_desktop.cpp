#include "app/application.h"
// Addresses and files handed to the desktop, and what is said when nothing there takes one.

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/find_commands.h"
#include "app/main_frame.h"
#include "interchange/desktop_launcher.h"
#include "ui/message_layer.h"

namespace stashfolio::app {
namespace {

constexpr std::uint32_t kAddressNotTaken = 25098;
constexpr std::uint32_t kFileNotTaken = 25092;
constexpr std::uint32_t kFormsFileNotTaken = 25406;
constexpr std::uint32_t kErrorTitle = 500;

}  // namespace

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
}  // namespace stashfolio::app
