#include "app/recent_menu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "ui/commands/command_ids.h"
#include "app/menu_builder.h"
#include "app/mru_list.h"

namespace stashfolio::app {
namespace {

namespace cmd = ui::commands;

// The index of the last separator before `end`, or -1.
qsizetype lastSeparatorBefore(const QList<QAction*>& entries, qsizetype end) {
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (entries[i]->isSeparator()) return i;
    }
    return -1;
}

// The entry's text: its number as the mnemonic, then the shortened path, whose own "&" are
// shown as they are rather than taken for a mnemonic.
QString entryText(int number, const std::string& path) {
    QString shown = QString::fromStdString(shortenPath(path, kRecentMenuPathLimit));
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(number).arg(shown);
}

}  // namespace

void buildRecentMenu(QMenu& fileMenu, const std::vector<std::string>& paths,
                     CommandActions& actions) {
    const QList<QAction*> entries = fileMenu.actions();
    const qsizetype lower = lastSeparatorBefore(entries, entries.size());
    const qsizetype upper = lower > 0 ? lastSeparatorBefore(entries, lower) : -1;
    if (upper < 0) return;

    for (qsizetype i = upper + 1; i < lower; ++i) fileMenu.removeAction(entries[i]);
    const int shown = std::min(static_cast<int>(paths.size()), cmd::kRecentWalletCount);
    for (int i = 0; i < shown; ++i) {
        const int command = cmd::kRecentWallet0 + i;
        actions.setRuntimeText(command, entryText(i + 1, paths[static_cast<std::size_t>(i)]));
        fileMenu.insertAction(entries[lower], actions.action(command));
    }
}

}  // namespace stashfolio::app
