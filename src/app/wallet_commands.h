#pragma once
// WalletCommands: the commands that act on wallet files and on the selected item — close,
// open, new and save-copy of wallets, open recent, change password, wallet information,
// properties, delete with its questions and the category access check, new card and new
// category, and the clipboard commands. Each runs from the command router; none keeps state
// between calls.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/message_layer.h"
#include "app/wallet_access.h"
#include "views/item_ref.h"

namespace stashfolio::forms {
class FormCatalog;
}
namespace stashfolio::interchange {
class CardClipboard;
}
namespace stashfolio::store {
class FileSystem;
class WalletFile;
}

namespace stashfolio::ui {
class Messages;
}  // namespace stashfolio::ui

namespace stashfolio::app {

class MainFrame;
class MruList;
class WalletViews;

// The values of a category as the category dialog shows and edits them.
struct CategoryEdit {
    std::string name;
    std::uint32_t icon = 0;
    bool isProtected = false;
    std::uint32_t defaultForm = 0;
};

// The dialogs the commands ask with; each answer is none when cancelled.
struct WalletDialogs {
    WalletChoices choices;  // the start choice, the two wallet file dialogs, the new password
    std::function<std::optional<QString>()> copyPath;  // the save dialog for a copy
    // The password prompt, giving the password it confirmed.
    std::function<std::optional<std::string>()> currentPassword;
    std::function<std::optional<std::uint32_t>(std::uint32_t form, const QString& categoryName)> chooseForm;
    std::function<std::optional<CategoryEdit>(const CategoryEdit& values, bool newCategory)> editCategory;
    // The card properties sheet on a card, which stores the card when the user accepts it.
    std::function<void(std::uint32_t cardId)> cardProperties;
};

struct WalletCommandServices {
    MainFrame& frame;
    store::WalletFile& wallet;
    store::FileSystem& files;
    const forms::FormCatalog& forms;
    const ui::Messages& messages;
    WalletViews& views;
    WalletAccess& access;
    MruList& recent;
    interchange::CardClipboard& clipboard;
    WalletDialogs dialogs;
    // Asks for the wallet password (the wallet is unlocked when it is given).
    std::function<bool()> confirmPassword;
    std::function<void()> recentChanged;
    std::function<void()> activity;
    // The wallet's file was replaced by another program: asks now whether to reload it or save
    // a copy; true once the window holds a file that the change can be made in.
    std::function<bool()> settleReplaced;
};

class WalletCommands {
public:
    // Strings of the questions and reports.
    static constexpr std::uint32_t kDeleteTitle = 253;
    static constexpr std::uint32_t kDeleteCategoryQuestion = 254;  // name, card count
    static constexpr std::uint32_t kInformationTitle = 255;
    static constexpr std::uint32_t kInformationText = 256;  // categories, cards, forms file text
    static constexpr std::uint32_t kCustomFormsCount = 257;
    static constexpr std::uint32_t kDeleteCardQuestion = 258;  // name
    static constexpr std::uint32_t kPasswordChanged = 302;
    static constexpr std::uint32_t kPasswordNotChanged = 305;
    static constexpr std::uint32_t kCustomFormsInUse = 325;
    static constexpr std::uint32_t kNoCustomForms = 326;
    static constexpr std::uint32_t kErrorTitle = 500;
    static constexpr std::uint32_t kProgramTitle = 501;
    static constexpr std::uint32_t kCannotReplace = 505;
    static constexpr std::uint32_t kIsTheOpenWallet = 25096;
    static constexpr std::uint32_t kChangeNotWritten = 25099;
    // A delete cannot be undone: Enter on its question keeps the item.
    static constexpr ui::MessageStyle kDeleteQuestionStyle{ui::MessageButtons::YesNoDefaultNo, ui::MessageIcon::Question};

    explicit WalletCommands(WalletCommandServices services) : s_(std::move(services)) {}

    // The commands this carries out; false for any other.
    bool carryOut(int command);

    bool closeWallet();
    void openWalletFile();
    void newWallet();
    void saveCopy();
    void openRecent(int number);
    void changePassword();
    void walletInformation();
    void properties();
    void deleteSelection();
    bool categoryAccess(std::uint32_t categoryId);
    void deleteCategory(std::uint32_t id);
    void deleteCard(std::uint32_t id, bool withoutQuestion);
    void newCard();
    void newCategory();
    void categoryProperties(std::uint32_t id);
    void cardProperties(std::uint32_t id);
    void copyCard();
    void cutCard();
    void pasteCard();

private:
    bool contentsFocused() const;
    void showChangeFailed() const;
    bool settledReplacement() const;
    // The message textId for the wallet's last failed write, with its cause.
    void showWriteFailure(std::uint32_t textId) const;
    bool fileRefusedTheCard() const;
    bool letGoOfCard();
    // A file that may be replaced: not the open wallet (which is refused with a message).
    bool isReplaceable(const QString& path) const;
    // The same, and the file removed when it exists.
    bool clearTarget(const QString& path);
    std::uint32_t targetCategoryForNewCard() const;
    // The card that copy and cut act on; 0 when none is selected.
    std::uint32_t cardToCopy();
    std::uint32_t pasteTarget() const;
    // After the paste of a cut card: the card leaves its old place, unless it changed since.
    void finishMove(std::uint32_t cutCard);
    void endCut();

    WalletCommandServices s_;
};

}  // namespace stashfolio::app
