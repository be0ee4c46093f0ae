#include "app/wallet_file_watch.h"

#include <QFileInfo>

namespace stashfolio::app {

WalletFileWatch::WalletFileWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    poll_.setInterval(kPollMs);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &WalletFileWatch::eventSeen);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &WalletFileWatch::eventSeen);
    connect(&settle_, &QTimer::timeout, this, &WalletFileWatch::settled);
    connect(&poll_, &QTimer::timeout, this, &WalletFileWatch::settled);
}

void WalletFileWatch::watch(const QString& path) {
    stop();
    path_ = path;
    watcher_.addPath(QFileInfo(path).absolutePath());
    rewatchFile();
    poll_.start();
}

void WalletFileWatch::stop() {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    settle_.stop();
    poll_.stop();
    path_.clear();
}

// Each event starts the wait again, so a burst is reported once it is over.
void WalletFileWatch::eventSeen() {
    rewatchFile();
    settle_.start();
}

void WalletFileWatch::settled() {
    if (path_.isEmpty()) return;
    rewatchFile();
    if (changed_) changed_();
}

void WalletFileWatch::rewatchFile() {
    if (!path_.isEmpty() && !watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
}

}  // namespace stashfolio::app
