#pragma once
// The idle update: whenever the event queue has run empty, the toolbar buttons and the menu
// actions are enabled by the availability rules, the two check buttons show the card pane's
// state and the window title names the open wallet.

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::app {

class CommandActions;
class MainFrame;
class ShellCommands;
struct PaneFacts;

// "<file name without extension> - <program name>", or the program name alone.
QString windowTitleFor(bool open, const std::string& walletPath, const QString& programName);

class IdleUpdate {
public:
    static constexpr int kProgramNameText = 114;

    IdleUpdate(MainFrame& frame, const store::WalletFile& wallet, CommandActions& actions,
               const ShellCommands& commands, const PaneFacts& panes,
               std::function<QString(int)> text, std::function<QString()> pathBeingOpened = {});
    ~IdleUpdate();

    // Runs once when the event loop is about to wait next; repeated requests before then
    // run it once.
    void request();
    void run();

private:
    MainFrame& frame_;
    const store::WalletFile& wallet_;
    CommandActions& actions_;
    const ShellCommands& commands_;
    const PaneFacts& panes_;
    std::function<QString(int)> text_;
    // Names the new wallet in the title while the store asks about it, before it has a path.
    std::function<QString()> pathBeingOpened_;
    std::vector<QMetaObject::Connection> connections_;
    bool pending_ = false;
};

}  // namespace stashfolio::app
