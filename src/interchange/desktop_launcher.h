#pragma once
// DesktopLauncher: hands a URL to xdg-open, the desktop's chooser of the program for an address,
// as one argument with no shell in between. The launch is not waited for: a browser may run
// for as long as the user keeps it. When xdg-open cannot be started, or ends saying that no
// program took the address, the launcher tells notTaken once the event loop has run. Without
// xdg-open on the machine it leaves the choice to the toolkit's own opener.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace stashfolio::interchange {

class DesktopLauncher final : public QObject {
public:
    // program: the opener to run; by default xdg-open found on PATH.
    explicit DesktopLauncher(std::function<void(const QUrl&)> notTaken, QString program = {});
    ~DesktopLauncher() override;
    DesktopLauncher(const DesktopLauncher&) = delete;
    DesktopLauncher& operator=(const DesktopLauncher&) = delete;

    // False when nothing could be started for the URL at all.
    bool open(const QUrl& url);

private:
    std::function<void(const QUrl&)> notTaken_;
    QString program_;
};

}  // namespace stashfolio::interchange
