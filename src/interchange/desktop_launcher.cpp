#include "interchange/desktop_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace stashfolio::interchange {

DesktopLauncher::DesktopLauncher(std::function<void(const QUrl&)> notTaken, QString program)
    : notTaken_(std::move(notTaken)),
      program_(program.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : std::move(program)) {}

// An opener still waiting on its program (xdg-open may wait for the browser to end) is let go
// without a report; the browser it started is not its child to stop.
DesktopLauncher::~DesktopLauncher() {
    for (QProcess* process : findChildren<QProcess*>()) {
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

bool DesktopLauncher::open(const QUrl& url) {
    if (program_.isEmpty()) return QDesktopServices::openUrl(url);
    // The process belongs to the launcher; one that still runs at the end is stopped with it,
    // and the program it started lives on.
    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto report = [this, url] {
        if (notTaken_) notTaken_(url);
    };
    connect(process, &QProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        report();
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [process, report](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) report();
        process->deleteLater();
    });
    process->start();
    return true;
}

}  // namespace stashfolio::interchange
