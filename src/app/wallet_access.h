#pragma once
// WalletAccess: how a wallet gets into the window. It opens a wallet file with a password (or
// asks the user which wallet to use when no path is given: create one, open one or leave),
// reacts to every result of the wallet's open, and asks for the password of a wallet that has
// one when none was given. The wallet-opened handling runs once the operation has returned,
// as a posted message would.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "platform/wallet_path_probe.h"

namespace stashfolio::options {
enum class StartChoice;
}
namespace stashfolio::store {
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

// What the user is asked while no wallet is named; each answer is none when cancelled.
struct WalletChoices {
    std::function<options::StartChoice()> startChoice;
    std::function<std::optional<QString>()> newWalletPath;
    std::function<std::optional<QString>()> existingWalletPath;
    std::function<std::optional<std::string>()> newPassword;
};

struct WalletAccessServices {
    QWidget& owner;
    store::WalletFile& wallet;
    const ui::Messages& messages;
    // The password prompt for the wallet just opened; true when the password was given.
    std::function<bool()> askPassword;
    WalletChoices choices;
    // The wallet was opened or created: the window shows it.
    std::function<void()> opened;
    // The user left the start choice or cancelled one of its dialogs: the program ends.
    std::function<void()> leave;
    // A look at a path before it is opened.
    std::function<platform::WalletPathKind(const std::string& path)> examine;
};

class WalletAccess : public QObject {
public:
    static constexpr std::uint32_t kNotAWallet = 512;
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kLockedOut = 510;
    static constexpr std::uint32_t kSecurityTitle = 511;
    static constexpr std::uint32_t kInUse = 25097;  // the path

    explicit WalletAccess(WalletAccessServices services);

    // Opens the wallet at path with password; an empty path asks the user first. True when a
    // wallet was opened or created. The password is wiped once used.
    bool open(QString path, std::string password);
    // Makes a new wallet at path (a file there is replaced) with its first password.
    bool create(const QString& path, std::string password);
    // Whether path can be no wallet (an empty file, or one without a wallet header); then the
    // message says so and nothing else happens, so that the open wallet stays as it is.
    bool refusesAsNotAWallet(const QString& path) const;
    // The wallet being opened or made while the store asks its questions; empty otherwise.
    const QString& pathBeingOpened() const { return beingOpened_; }

private:
    enum class Intent { OpenExisting, Create };

    bool chooseWallet(QString& path, std::string& password, Intent& intent);
    bool openFile(const QString& path, std::string& password, Intent intent);
    bool isNotAWallet(const QString& path) const;
    void showNotAWallet() const;
    void post(std::function<void()> step);
    void askAgain();

    WalletAccessServices s_;
    QString beingOpened_;
};

}  // namespace stashfolio::app
