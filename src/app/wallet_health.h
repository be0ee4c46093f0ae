#pragma once
// Wallet health in the desktop program: Tools > Wallet health… (the report dialog), the note
// in the status bar while a wallet is open ("3 cards expire within 60 days", a click opens
// the report), and the password generator of the card pane's hidden fields.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "health/health_check.h"
#include "ui/modal_dialog.h"
#include "ui/string_lookup.h"

class QWidget;

namespace stashfolio::forms {
class FormCatalog;
}
namespace stashfolio::store {
class Clock;
class WalletFile;
}  // namespace stashfolio::store

namespace stashfolio::app {

struct WalletHealthServices {
    QWidget& owner;
    store::WalletFile& wallet;
    const forms::FormCatalog& forms;
    const store::Clock& clock;
    ui::StringLookup strings;
    ui::DialogOpenHook dialogOpened;
    // The password prompt for a locked wallet; true when the wallet is unlocked now.
    std::function<bool()> unlock;
    // Selects the card in the tree and shows it in the card pane.
    std::function<void(std::uint32_t cardId)> goToCard;
    // The status bar's note, empty for none; clicked runs when the user clicks it.
    std::function<void(const QString& note, std::function<void()> clicked)> setNote;
    // Asks for an offline breach list; none when the user cancelled.
    std::function<std::optional<QString>()> chooseBreachList;
    // The program's own folder, where the package's word list is found.
    std::string programFolder;
};

class WalletHealth {
public:
    static constexpr std::uint32_t kOneExpiring = 25518;
    static constexpr std::uint32_t kManyExpiring = 25519;

    explicit WalletHealth(WalletHealthServices services);

    // Tools > Wallet health…: asks for the password first when protected cards are locked.
    void showReport();
    // Once the wallet opened, locked or unlocked: the note of the cards that expire soon, of
    // the cards it can read (those of protected categories once it is unlocked); none when the
    // wallet is closed.
    void refreshNote();
    // The generator for the hidden field with this label: the new secret, or none.
    std::optional<std::string> generateSecret(const QString& fieldLabel);

    // The note the status bar shows for these findings; empty when nothing expires soon.
    QString expiryNote(const health::HealthFindings& findings) const;

private:
    std::optional<health::HealthFindings> report(const std::optional<QString>& breachList);
    const std::vector<std::string>& passphraseWords();

    WalletHealthServices s_;
    std::optional<std::vector<std::string>> words_;
};

}  // namespace stashfolio::app
