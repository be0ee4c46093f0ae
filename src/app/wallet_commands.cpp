#include "app/wallet_commands.h"

#include <QApplication>

#include "ui/commands/command_ids.h"
#include "app/focus_keeper.h"
#include "ui/message_layer.h"
#include "app/mru_list.h"
#include "app/shell_state.h"
#include "app/wallet_views.h"
#include "interchange/card_clipboard.h"
#include "store/file_system.h"
#include "store/text.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "store/wipe.h"
#include "views/card_pane.h"

namespace stashfolio::app {
namespace {

namespace c = commands;
using views::ItemRef;

std::string nameOf(const store::CategoryRecord& record) { return store::utf16ToUtf8(record.name()); }
std::string nameOf(const store::CardRecord& record) { return store::utf16ToUtf8(record.name()); }

}  // namespace

bool WalletCommands::carryOut(int command) {
    if (command >= c::kRecentWallet0 && command <= c::kRecentWallet3) {
        openRecent(command - c::kRecentWallet0);
        return true;
    }
    switch (command) {
        case c::kOpenWallet: openWalletFile(); return true;
        case c::kNewWallet: newWallet(); return true;
        case c::kSaveCopy: saveCopy(); return true;
        case c::kChangePassword: changePassword(); return true;
        case c::kProperties: properties(); return true;
        case c::kDelete: deleteSelection(); return true;
        case c::kNewCard: newCard(); return true;
        case c::kNewCategory: newCategory(); return true;
        case c::kCopy: copyCard(); return true;
        case c::kCut: cutCard(); return true;
        case c::kPaste: pasteCard(); return true;
        default: return false;
    }
}

bool WalletCommands::contentsFocused() const {
    return focusKindOf(s_.frame, QApplication::focusWidget()) == c::FocusKind::Contents;
}

// ---- Wallet files ----

// The card being edited is stored first; the window then shows no wallet.
void WalletCommands::closeWallet() {
    s_.views.storePendingCard();
    s_.views.switchRightSide(RightSide::Contents);
    s_.wallet.close();
    s_.views.clear();
    s_.views.lockStateChanged(true);
}

void WalletCommands::openWalletFile() {
    const std::optional<QString> path = s_.dialogs.choices.existingWalletPath
                                            ? s_.dialogs.choices.existingWalletPath()
                                            : std::nullopt;
    if (!path || s_.access.refusesAsNotAWallet(*path)) return;
    closeWallet();
    s_.access.open(*path, {});
}

// Replacing a file never destroys the open wallet: its own path is refused.
bool WalletCommands::isReplaceable(const QString& path) const {
    if (s_.wallet.isOpen() && s_.files.sameFile(s_.wallet.path(), path.toStdString())) {
        s_.messages.show(&s_.frame, kIsTheOpenWallet, kErrorTitle, {MessageButtons::Ok, MessageIcon::Error});
        return false;
    }
    return true;
}

bool WalletCommands::clearTarget(const QString& path) {
    if (!isReplaceable(path)) return false;
    const std::string target = path.toStdString();
    if (!s_.files.sameFile(target, target)) return true;  // nothing there
    if (s_.files.openExclusive(target) == nullptr || !s_.files.remove(target)) {
        s_.messages.show(&s_.frame, kCannotReplace, kErrorTitle, {MessageButtons::Ok, MessageIcon::Error});
        return false;
    }
    return true;
}

// The password is asked before anything is replaced: a cancelled dialog leaves the file there.
void WalletCommands::newWallet() {
    if (s_.activity) s_.activity();
    const std::optional<QString> path =
        s_.dialogs.choices.newWalletPath ? s_.dialogs.choices.newWalletPath() : std::nullopt;
    if (!path || !isReplaceable(*path)) return;
    std::optional<std::string> password =
        s_.dialogs.choices.newPassword ? s_.dialogs.choices.newPassword() : std::nullopt;
    if (!password) return;
    if (clearTarget(*path)) {
        closeWallet();
        s_.access.create(*path, *password);
    }
    store::wipeString(*password);
}

void WalletCommands::saveCopy() {
    s_.views.storePendingCard();
    const std::optional<QString> path = s_.dialogs.copyPath ? s_.dialogs.copyPath() : std::nullopt;
    if (!path || !clearTarget(*path)) return;
    s_.wallet.copyTo(path->toStdString());  // reports its own failure
}

// Entry 0 is the open wallet itself.
void WalletCommands::openRecent(int number) {
    if (number == 0 && s_.wallet.isOpen()) return;
    std::optional<RecentWallet> entry = s_.recent.entry(number);
    if (!entry) return;
    const QString path = QString::fromStdString(entry->path);
    if (s_.access.refusesAsNotAWallet(path)) return;
    closeWallet();
    s_.access.open(path, std::string(entry->password.view()));
}

void WalletCommands::changePassword() {
    const FocusKeeper focus;
    std::optional<std::string> current = s_.dialogs.currentPassword ? s_.dialogs.currentPassword() : std::nullopt;
    if (!current) return;
    if (!s_.wallet.checkPassword(*current, true)) {
        store::wipeString(*current);
        return;
    }
    std::optional<std::string> fresh = s_.dialogs.choices.newPassword ? s_.dialogs.choices.newPassword() : std::nullopt;
    if (fresh) {
        s_.views.storePendingCard();
        const bool changed = s_.wallet.setPassword(*fresh, *current);
        if (changed) {
            s_.recent.replacePassword(s_.wallet.path(), *fresh);
            s_.messages.show(&s_.frame, kPasswordChanged, kProgramTitle, {MessageButtons::Ok, MessageIcon::Information});
        } else {
            s_.messages.show(&s_.frame, kPasswordNotChanged, kErrorTitle, {MessageButtons::Ok, MessageIcon::Error});
        }
        store::wipeString(*fresh);
    }
    store::wipeString(*current);
}

void WalletCommands::walletInformation() {
    const FocusKeeper focus;
    const store::RecordCounts counts = s_.views.records().countRecords();
    store::CustomFormsSetting customForms{};
    s_.wallet.getSettings(nullptr, nullptr, &customForms);
    const bool formsInUse = customForms[0] != 0;
    const std::string formsText = s_.messages.text(formsInUse ? kCustomFormsInUse : kNoCustomForms).toStdString();
    QString text = s_.messages.text(kInformationText, {counts.categories, counts.cards, formsText});
    if (formsInUse) {
        text += s_.messages.text(kCustomFormsCount, {static_cast<std::uint32_t>(s_.forms.customFormCount())});
    }
    s_.messages.showText(&s_.frame, kInformationText, text, kInformationTitle,
                         {MessageButtons::Ok, MessageIcon::Information});
}

// ---- The selected item ----

void WalletCommands::properties() {
    if (contentsFocused()) {
        const ItemRef listed = s_.views.contentsSelection();
        if (listed.isCategory()) {
            categoryProperties(listed.id());
        } else if (listed.isCard()) {
            cardProperties(listed.id());
        } else if (s_.views.treeSelection().isRoot()) {
            walletInformation();
        }
        return;
    }
    const ItemRef selected = s_.views.treeSelection();
    if (selected.isCard()) {
        cardProperties(selected.id());
    } else if (selected.isRoot()) {
        walletInformation();
    } else if (selected.isCategory()) {
        categoryProperties(selected.id());
    }
}

void WalletCommands::cardProperties(std::uint32_t id) {
    const FocusKeeper focus;
    if (s_.dialogs.cardProperties) s_.dialogs.cardProperties(id);
}

void WalletCommands::deleteSelection() {
    const ItemRef selected = contentsFocused() ? s_.views.contentsSelection() : s_.views.treeSelection();
    if (selected.isCard()) {
        deleteCard(selected.id(), false);
    } else if (selected.isCategory()) {
        deleteCategory(selected.id());
    }
}

bool WalletCommands::categoryAccess(std::uint32_t categoryId) {
    const auto category = s_.views.records().readCategory(categoryId);
    if (!category) return false;
    if (!s_.wallet.isLocked() || !category->isProtected()) return true;
    return s_.confirmPassword && s_.confirmPassword();
}

// The password is asked before the question and again after it: the wallet may have been
// locked while the question was open.
void WalletCommands::deleteCategory(std::uint32_t id) {
    if (!categoryAccess(id)) return;
    store::WalletRecords& records = s_.views.records();
    const auto category = records.readCategory(id);
    if (!category) return;
    const std::uint32_t cards = records.countCardsInCategory(id);
    const MessageAnswer answer = s_.messages.show(&s_.frame, kDeleteCategoryQuestion, kDeleteTitle,
                                                  kDeleteQuestionStyle,
                                                  {nameOf(*category), cards});
    if (answer != MessageAnswer::Yes || !categoryAccess(id)) return;
    // The pane lets go of a card it holds first, stored, in case the delete cannot be written.
    s_.views.storePendingCard();
    if (records.deleteCategory(id) == 0) {
        showChangeFailed();
        return;
    }
    s_.views.selectById(0, false);
    s_.views.forgetItem(id);
}

// The views keep showing what the file holds.
void WalletCommands::showChangeFailed() const {
    s_.messages.show(&s_.frame, kChangeNotWritten, kErrorTitle, {MessageButtons::Ok, MessageIcon::Error});
}

void WalletCommands::deleteCard(std::uint32_t id, bool withoutQuestion) {
    const FocusKeeper focus;
    store::WalletRecords& records = s_.views.records();
    const auto card = records.readCardRecord(id);
    if (!card) return;
    if (!withoutQuestion) {
        const MessageAnswer answer = s_.messages.show(&s_.frame, kDeleteCardQuestion, kDeleteTitle,
                                                      kDeleteQuestionStyle,
                                                      {nameOf(*card)});
        if (answer != MessageAnswer::Yes) return;
    }
    if (!categoryAccess(card->category())) return;
    if (!records.deleteCard(id)) {
        showChangeFailed();
        return;
    }
    s_.views.forgetItem(id);
}

// ---- New cards and categories ----

std::uint32_t WalletCommands::targetCategoryForNewCard() const {
    const ItemRef selected = s_.views.treeSelection();
    if (selected.isCard()) return s_.views.treeParentId();
    if (selected.isCategory()) return selected.id();
    const ItemRef listed = s_.views.contentsSelection();
    return listed.isCategory() ? listed.id() : 0;
}

void WalletCommands::newCard() {
    const std::uint32_t categoryId = targetCategoryForNewCard();
    if (categoryId == 0) return;
    store::WalletRecords& records = s_.views.records();
    const auto category = records.readCategory(categoryId);
    if (!category || !categoryAccess(categoryId) || !s_.dialogs.chooseForm) return;
    const auto form = s_.dialogs.chooseForm(category->defaultForm(), QString::fromStdU16String(category->name()));
    if (!form) return;
    store::CardViewDefaults defaults{};
    s_.wallet.getSettings(nullptr, &defaults, nullptr);
    const std::uint32_t id = records.createCard(*form, categoryId, defaults);
    if (id == 0) return;
    s_.views.storePendingCard();
    s_.views.switchRightSide(RightSide::Card);
    s_.views.cardPane().requestOpenForEdit();
    s_.views.showStoredCard(id, true, true);
}

void WalletCommands::newCategory() {
    const FocusKeeper focus;
    if (!s_.dialogs.editCategory) return;
    const auto values = s_.dialogs.editCategory(CategoryEdit{}, true);
    if (!values) return;
    store::WalletRecords& records = s_.views.records();
    const std::uint32_t id = records.addCategory(values->name, values->defaultForm, values->isProtected ? 1 : 0,
                                                 values->icon);
    if (id == 0) return;
    if (const auto added = records.readCategory(id)) s_.views.insertCategory(*added);
}

void WalletCommands::categoryProperties(std::uint32_t id) {
    const FocusKeeper focus;
    store::WalletRecords& records = s_.views.records();
    auto record = records.readCategory(id);
    if (!record || !categoryAccess(id) || !s_.dialogs.editCategory) return;
    const CategoryEdit current{nameOf(*record), record->icon(), record->isProtected(), record->defaultForm()};
    const auto values = s_.dialogs.editCategory(current, false);
    if (!values) return;
    record->setName(store::utf8ToUtf16(values->name));
    record->setIcon(values->icon);
    record->setProtected(values->isProtected ? 1 : 0);
    record->setDefaultForm(values->defaultForm);
    s_.views.storePendingCard();  // a change of protection rewrites the category's cards
    if (records.updateCategory(*record)) s_.views.updateCategory(*record);
}

// ---- The clipboard ----

// In the contents view the selected card icon; elsewhere the tree's card, stored first when it
// is open in the pane, so that the copy carries its latest values.
std::uint32_t WalletCommands::cardToCopy() {
    if (contentsFocused()) {
        const ItemRef listed = s_.views.contentsSelection();
        return listed.isCard() ? listed.id() : 0;
    }
    const ItemRef selected = s_.views.treeSelection();
    if (!selected.isCard()) return 0;
    if (s_.views.cardPane().cardId() == selected.id()) s_.views.cardPane().storeCard();
    return selected.id();
}

void WalletCommands::copyCard() {
    if (const std::uint32_t id = cardToCopy()) s_.clipboard.copyCard(s_.views.records(), id);
}

// The card goes without a question: it is on the clipboard.
void WalletCommands::cutCard() {
    const std::uint32_t id = cardToCopy();
    if (id == 0) return;
    s_.clipboard.copyCard(s_.views.records(), id);
    if (s_.clipboard.hasCardOnClipboard()) deleteCard(id, true);
}

std::uint32_t WalletCommands::pasteTarget() const {
    const ItemRef selected = contentsFocused() ? s_.views.contentsSelection() : s_.views.treeSelection();
    if (selected.isCategory()) return selected.id();
    if (!selected.isCard()) return 0;
    const auto card = s_.views.records().readCardRecord(selected.id());
    return card ? card->category() : 0;
}

void WalletCommands::pasteCard() {
    const c::FocusKind focus = focusKindOf(s_.frame, QApplication::focusWidget());
    if (focus != c::FocusKind::Contents && focus != c::FocusKind::Tree) return;
    const std::uint32_t category = pasteTarget();
    if (category == 0 || !categoryAccess(category)) return;
    if (const auto pasted = s_.clipboard.pasteCard(s_.views.records(), category)) {
        s_.views.showStoredCard(pasted->id, true, false);
    }
}

}  // namespace stashfolio::app
