#include "app/idle_update.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QThread>
#include <QToolButton>

#include "ui/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "app/shell_commands.h"
#include "app/toolbar_table.h"
#include "store/wallet_file.h"

namespace stashfolio::app {

namespace c = ui::commands;

QString windowTitleFor(bool open, const std::string& walletPath, const QString& programName) {
    if (!open) return programName;
    QString name = QString::fromStdString(walletPath);
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole name. "/data/my.cards.dat"
    // becomes "my.cards".
    name = name.mid(name.lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    if (dot >= 0) name.truncate(dot);
    return name + QStringLiteral(" - ") + programName;
}

IdleUpdate::IdleUpdate(MainFrame& frame, const store::WalletFile& wallet, CommandActions& actions,
                       const ShellCommands& commands, const PaneFacts& panes,
                       std::function<QString(int)> text, std::function<QString()> pathBeingOpened)
    : frame_(frame),
      wallet_(wallet),
      actions_(actions),
      commands_(commands),
      panes_(panes),
      text_(std::move(text)),
      pathBeingOpened_(std::move(pathBeingOpened)) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
        connections_.push_back(QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
            if (!pending_) return;
            pending_ = false;
            run();
        }));
    }
    // What availability depends on besides the commands themselves: the focus and the clipboard.
    connections_.push_back(QObject::connect(qApp, &QApplication::focusChanged, [this] { request(); }));
    connections_.push_back(
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, [this] { request(); }));
}

IdleUpdate::~IdleUpdate() {
    // The lambdas hold this and were connected without a context object, so Qt would go on calling
    // them after the object is gone.
    for (const auto& connection : connections_) QObject::disconnect(connection);
}

void IdleUpdate::request() { pending_ = true; }

void IdleUpdate::run() {
    const auto available = [this](int command) { return commands_.isAvailable(command); };
    actions_.applyState(available, commands_.notesTextLevel());
    for (const ToolbarEntry& entry : kToolbarEntries) {
        if (entry.command != 0) actions_.action(entry.command)->setEnabled(available(entry.command));
    }
    actions_.action(c::kShowHiddenButton)->setChecked(panes_.showingHidden);
    actions_.action(c::kEditModeButton)->setChecked(!panes_.viewMode);

    std::string path = wallet_.path();
    if (path.empty() && pathBeingOpened_) path = pathBeingOpened_().toStdString();
    const QString title = windowTitleFor(wallet_.isOpen(), path, text_(kProgramNameText));
    if (frame_.windowTitle() != title) frame_.setWindowTitle(title);
}

}  // namespace stashfolio::app
