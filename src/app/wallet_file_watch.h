#pragma once
// WalletFileWatch: notices that the open wallet's file may have changed behind the program's
// back. A sync tool replaces the file by renaming its own copy over it, which ends a watch on
// the file itself, so the folder is watched as well; a check every few seconds catches what
// the watcher misses (some file systems report nothing). A burst of writes is reported once,
// a short while after it has ended.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace stashfolio::app {

class WalletFileWatch : public QObject {
public:
    static constexpr int kSettleMs = 300;
    static constexpr int kPollMs = 3000;

    // changed runs once after each burst of events, and on every periodic check.
    explicit WalletFileWatch(std::function<void()> changed);

    // Watches the file at path (and its folder) in place of what was watched before.
    void watch(const QString& path);
    void stop();
    const QString& path() const { return path_; }

private:
    void eventSeen();
    void settled();
    // A rename over the file drops the watch on it; it is taken up again while the file is there.
    void rewatchFile();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer poll_;
    QString path_;
};

}  // namespace stashfolio::app
