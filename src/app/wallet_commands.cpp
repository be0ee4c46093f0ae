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
#include "ui/write_failure.h"
#include "views/card_pane.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;
using views::ItemRef;

std::string nameOf(const store::CategoryRecord& record) { return store::utf16ToUtf8(record.name()); }

}  // namespace

bool WalletCommands::carryOut(int command) {
    // The recent wallet commands are consecutive, so the offset is the list entry: kRecentWallet0
    // + 2 opens entry 2. The result true means that the command belongs here, not that it
    // succeeded.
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
    return focusKindOf(s_.frame, QApplication::focusWidget()) == commands::FocusKind::Contents;
}

// ---- Wallet files ----

// The card being edited is stored first; the window then shows no wallet. False when the
// wallet refused that card and the user stays with it: the wallet is still open.
bool WalletCommands::closeWallet() {
    if (!letGoOfCard()) return false;
    endCut();  // a card cut from this wallet stays in it
    s_.views.storePendingCard();
    s_.views.switchRightSide(RightSide::Contents);
    s_.wallet.close();
    s_.views.clear();
    s_.views.lockStateChanged(true);
    return true;
}

void WalletCommands::openWalletFile() {
    const std::optional<QString> path = s_.dialogs.choices.existingWalletPath
                                            ? s_.dialogs.choices.existingWalletPath()
                                            : std::nullopt;
    if (!path || s_.access.refusesAsNotAWallet(*path) || !closeWallet()) return;
    s_.access.open(*path, {});
}

// Replacing a file never destroys the open wallet: its own path is refused.
bool WalletCommands::isReplaceable(const QString& path) const {
    if (s_.wallet.isOpen() && s_.files.sameFile(s_.wallet.path(), path.toStdString())) {
        s_.messages.show(&s_.frame, kIsTheOpenWallet, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
        return false;
    }
    return true;
}

bool WalletCommands::clearTarget(const QString& path) {
    if (!isReplaceable(path)) return false;
    const std::string target = path.toStdString();
    if (!s_.files.sameFile(target, target)) return true;  // nothing there
    if (s_.files.openExclusive(target) == nullptr || !s_.files.remove(target)) {
        s_.messages.show(&s_.frame, kCannotReplace, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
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
    if (clearTarget(*path) && closeWallet()) s_.access.create(*path, *password);
    store::wipeString(*password);
}

// The card in the pane is stored first and stays there: when the wallet refuses it, the copy
// is still made and what the user typed is still in the pane.
void WalletCommands::saveCopy() {
    s_.views.cardPane().storeCard();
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
    if (s_.access.refusesAsNotAWallet(path) || !closeWallet()) return;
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
    if (fresh && letGoOfCard()) {
        s_.views.storePendingCard();
        const bool changed = s_.wallet.setPassword(*fresh, *current);
        if (changed) {
            s_.recent.replacePassword(s_.wallet.path(), *fresh);
            s_.messages.show(&s_.frame, kPasswordChanged, kProgramTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Information});
        } else if (s_.wallet.lastError() != store::FileError::Replaced) {
            s_.messages.show(&s_.frame, kPasswordNotChanged, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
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
                         {ui::MessageButtons::Ok, ui::MessageIcon::Information});
}

// ---- The selected item ----

void WalletCommands::properties() {
    // With the focus in the contents view, the tree's selected card or category is not used as a
    // fallback. If nothing is selected there, the wallet information appears only while the tree
    // stands on the root; otherwise nothing happens.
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
    // The focus decides which of the two selections is meant. The root or an empty selection
    // matches neither branch below, so nothing is deleted.
    const ItemRef selected = contentsFocused() ? s_.views.contentsSelection() : s_.views.treeSelection();
    if (selected.isCard()) {
        deleteCard(selected.id(), false);
    } else if (selected.isCategory()) {
        deleteCategory(selected.id());
    }
}

// The tree knows every category and whether it is protected, so the file is not walked.
bool WalletCommands::categoryAccess(std::uint32_t categoryId) {
    const auto category = s_.views.treeModel().itemOfId(categoryId);
    if (!category || !category->ref.isCategory()) return false;
    if (!s_.wallet.isLocked() || !category->ref.isProtected()) return true;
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
    const ui::MessageAnswer answer = s_.messages.show(&s_.frame, kDeleteCategoryQuestion, kDeleteTitle,
                                                  kDeleteQuestionStyle,
                                                  {nameOf(*category), cards});
    if (answer != ui::MessageAnswer::Yes || !categoryAccess(id)) return;
    // The pane lets go of a card it holds first, stored, in case the delete cannot be written.
    if (!letGoOfCard()) return;
    s_.views.storePendingCard();
    if (records.deleteCategory(id) == 0) {
        showChangeFailed();
        return;
    }
    s_.views.selectById(0, false);
    s_.views.forgetItem(id);
}

// The views keep showing what the file holds. A file that another program replaced gets its
// own question once the command has returned.
void WalletCommands::showChangeFailed() const {
    if (s_.wallet.lastError() == store::FileError::Replaced) return;
    s_.messages.show(&s_.frame, kChangeNotWritten, kErrorTitle, {ui::MessageButtons::Ok, ui::MessageIcon::Error});
}

// The question names the card as the user sees it: what the pane holds is stored first.
void WalletCommands::deleteCard(std::uint32_t id, bool withoutQuestion) {
    const FocusKeeper focus;
    if (!withoutQuestion && !letGoOfCard()) return;
    store::WalletRecords& records = s_.views.records();
    // The card's name and category as the tree holds them: the file is walked by the delete alone.
    const views::WalletTreeModel& tree = s_.views.treeModel();
    const auto card = tree.itemOfId(id);
    const auto category = tree.parentOfId(id);
    if (!card || !card->ref.isCard() || !category) return;
    if (!withoutQuestion) {
        const ui::MessageAnswer answer = s_.messages.show(&s_.frame, kDeleteCardQuestion, kDeleteTitle,
                                                      kDeleteQuestionStyle,
                                                      {card->name.toStdString()});
        if (answer != ui::MessageAnswer::Yes) return;
    }
    if (!categoryAccess(*category)) return;
    if (!records.deleteCard(id)) {
        showChangeFailed();
        return;
    }
    s_.views.forgetItem(id);
}

// ---- New cards and categories ----

std::uint32_t WalletCommands::targetCategoryForNewCard() const {
    // The tree comes first whatever has the focus: a card there gives its parent category, a
    // category gives itself. Only when the tree has neither does a category selected in the
    // contents view count. With the tree on the root and category 7 selected in the contents view,
    // the result is 7.
    const ItemRef selected = s_.views.treeSelection();
    if (selected.isCard()) return s_.views.treeParentId();
    if (selected.isCategory()) return selected.id();
    const ItemRef listed = s_.views.contentsSelection();
    return listed.isCategory() ? listed.id() : 0;
}

// The card in the pane is stored first; when the wallet refuses it, the pane keeps it and no
// new card is made.
void WalletCommands::newCard() {
    const std::uint32_t categoryId = targetCategoryForNewCard();
    if (categoryId == 0) return;
    store::WalletRecords& records = s_.views.records();
    const auto category = records.readCategory(categoryId);
    if (!category || !categoryAccess(categoryId) || !s_.dialogs.chooseForm) return;
    const auto form = s_.dialogs.chooseForm(category->defaultForm(), QString::fromStdU16String(category->name()));
    if (!form) return;
    if (!s_.views.cardPane().storeCard().stored) return;  // it said why
    store::CardViewDefaults defaults{};
    s_.wallet.getSettings(nullptr, &defaults, nullptr);
    store::CardRecord created;
    const std::uint32_t id = records.createCard(*form, categoryId, defaults, &created);
    if (id == 0) {
        if (fileRefusedTheCard()) showWriteFailure(ui::kCardNotAddedText);  // an unknown form was told already
        return;
    }
    s_.views.storePendingCard();
    s_.views.switchRightSide(RightSide::Card);
    s_.views.cardPane().requestOpenForEdit();
    s_.views.showCreatedCard(created);
}

// A category the wallet refused is asked for again with what the user entered, until it is
// stored or the dialog is cancelled.
void WalletCommands::newCategory() {
    const FocusKeeper focus;
    if (!s_.dialogs.editCategory) return;
    CategoryEdit entered;
    while (const auto values = s_.dialogs.editCategory(entered, true)) {
        store::WalletRecords& records = s_.views.records();
        const std::uint32_t id = records.addCategory(values->name, values->defaultForm, values->isProtected ? 1 : 0,
                                                     values->icon);
        if (id != 0) {
            if (const auto added = records.readCategory(id)) s_.views.insertCategory(*added);
            return;
        }
        if (!settledReplacement()) showWriteFailure(ui::kCategoryNotAddedText);
        entered = *values;
    }
}

void WalletCommands::categoryProperties(std::uint32_t id) {
    const FocusKeeper focus;
    store::WalletRecords& records = s_.views.records();
    auto record = records.readCategory(id);
    if (!record || !categoryAccess(id) || !s_.dialogs.editCategory) return;
    CategoryEdit entered{nameOf(*record), record->icon(), record->isProtected(), record->defaultForm()};
    while (const auto values = s_.dialogs.editCategory(entered, false)) {
        store::CategoryRecord changed = *record;
        changed.setName(store::utf8ToUtf16(values->name));
        changed.setIcon(values->icon);
        changed.setProtected(values->isProtected ? 1 : 0);
        changed.setDefaultForm(values->defaultForm);
        if (!letGoOfCard()) return;  // a change of protection rewrites the category's cards
        s_.views.storePendingCard();
        if (records.updateCategory(changed)) {
            s_.views.updateCategory(changed);
            return;
        }
        if (!settledReplacement()) showWriteFailure(ui::kCategoryNotChangedText);
        entered = *values;
    }
}

// Before a command that empties the pane: false when the wallet refused the card in it and the
// user stays with it.
bool WalletCommands::letGoOfCard() {
    return s_.views.mayLetGoOfCard(
        [this](const store::Message& question) { return ui::askToGoOnWithout(s_.messages, &s_.frame, question); });
}

// A card that was not added for a fault of the file, not for what it held.
bool WalletCommands::fileRefusedTheCard() const {
    return s_.wallet.lastError() != store::FileError::None || s_.wallet.refusedForDamage();
}

// A file that another program replaced is settled first: the dialog that asked for the change
// then opens again over the file now held.
bool WalletCommands::settledReplacement() const {
    return s_.wallet.lastError() == store::FileError::Replaced && s_.settleReplaced && s_.settleReplaced();
}

// A file that another program replaced gets its own question once the command has returned.
void WalletCommands::showWriteFailure(std::uint32_t textId) const {
    if (s_.wallet.lastError() == store::FileError::Replaced) return;
    const store::Message failure = ui::writeFailure(textId, s_.wallet, [this](std::uint32_t id) {
        return s_.messages.text(id).toStdString();
    });
    s_.messages.show(&s_.frame, failure.textId, failure.titleId, {ui::MessageButtons::Ok, ui::MessageIcon::Error},
                     failure.args);
}

// ---- The clipboard ----

// In the contents view the selected card icon; elsewhere the tree's card, stored first when it
// is open in the pane, so that the copy carries its latest values. A card the wallet refuses
// to store is not copied (its old values are not what the user sees), nor cut (a move would
// then drop what was typed into the pane).
std::uint32_t WalletCommands::cardToCopy() {
    if (contentsFocused()) {
        const ItemRef listed = s_.views.contentsSelection();
        return listed.isCard() ? listed.id() : 0;
    }
    const ItemRef selected = s_.views.treeSelection();
    if (!selected.isCard()) return 0;
    views::CardPane& pane = s_.views.cardPane();
    if (pane.cardId() == selected.id() && !pane.storeCard().stored) return 0;  // it said why
    return selected.id();
}

void WalletCommands::copyCard() {
    if (const std::uint32_t id = cardToCopy()) s_.clipboard.copyCard(s_.views.records(), id);
}

// The card stays in its place, greyed, until it is pasted; a cut that never reaches a paste
// (the clipboard cleared, another copy taken, the program ended) leaves it where it was.
void WalletCommands::cutCard() {
    const std::uint32_t id = cardToCopy();
    if (id != 0 && s_.clipboard.cutCard(s_.views.records(), id)) s_.views.setCutCard(id);
}

void WalletCommands::endCut() {
    s_.clipboard.endCut();
    s_.views.setCutCard(0);
}

std::uint32_t WalletCommands::pasteTarget() const {
    const ItemRef selected = contentsFocused() ? s_.views.contentsSelection() : s_.views.treeSelection();
    if (selected.isCategory()) return selected.id();
    if (!selected.isCard()) return 0;
    return s_.views.treeModel().parentOfId(selected.id()).value_or(0);
}

void WalletCommands::pasteCard() {
    const commands::FocusKind focus = focusKindOf(s_.frame, QApplication::focusWidget());
    if (focus != commands::FocusKind::Contents && focus != commands::FocusKind::Tree) return;
    const std::uint32_t category = pasteTarget();
    if (category == 0 || !categoryAccess(category)) return;
    store::WalletRecords& records = s_.views.records();
    const std::uint32_t cut = s_.clipboard.cutCardId();
    if (cut != 0 && s_.views.treeModel().parentOfId(cut) == category) {
        endCut();  // pasted back where it lies: nothing moves
        return;
    }
    const auto pasted = s_.clipboard.pasteCard(records, category);
    if (!pasted) {
        if (fileRefusedTheCard()) showWriteFailure(ui::kCardNotAddedText);  // a cut card stays where it is
        return;
    }
    s_.views.showStoredCard(pasted->id, true, false);
    if (cut != 0) finishMove(cut);
}

// A card edited since its cut is not what was pasted: it stays too, and nothing is lost.
void WalletCommands::finishMove(std::uint32_t cutCard) {
    const bool unchanged = s_.clipboard.cutCardUnchanged(s_.views.records());
    endCut();
    if (unchanged) deleteCard(cutCard, true);
}

}  // namespace stashfolio::app
