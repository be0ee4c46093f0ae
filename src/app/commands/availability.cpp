#include "app/commands/availability.h"

#include <algorithm>
#include <array>
#include <optional>

#include "ui/commands/command_ids.h"

namespace stashfolio::app::commands {
namespace {
using namespace ::stashfolio::ui::commands;  // the command ids whose availability is decided here

// Commands that need no wallet: opening or making one, help, quitting.
constexpr std::array kAlwaysAvailable = {
    kUserGuide,     kAbout,         kHomePage,
    kOpenWallet,    kExit,          kNewWallet,     kInstallForms,
    kRecentWallet0, kRecentWallet0 + 1, kRecentWallet0 + 2, kRecentWallet3,
    kWebHelp,
};

// Commands that need only an open wallet (and a focused window).
constexpr std::array kAvailableWithWallet = {
    kNotesEditorChanged, kWalletOptions, kChangePassword, kFind,
    kFindNext,           kLockToggle,    kExport,         kOpenWallet,
    kSaveCopy,           kExit,          kProperties,     kNewCategory,
    kNewWallet,          kInstallForms,  kPageSetup,      kWebHelp,
    kPrint,              kMergeWallet,   kRestoreVersion, kWalletHealth,
};

template <std::size_t N>
bool contains(const std::array<int, N>& list, int command) {
    return std::find(list.begin(), list.end(), command) != list.end();
}

bool isInsertion(int command) {
    // The range takes in every id between its two ends, so a command numbered between them counts
    // as an insertion too.
    return command == kInsertTime || command == kInsertDate ||
           (command >= kInsertDateTime && command <= kInsertUserName);
}

bool isTextSize(int command) {
    return command >= kNotesTextSize0 && command <= kNotesTextSize4;
}

// The editing commands that every text box answers from its own facts; nullopt for the
// others, which each kind of box decides itself.
std::optional<bool> commonTextCommand(int command, const TextBoxFacts& box) {
    switch (command) {
        case kCopy:
        case kCut:
            // False is a final answer here: with nothing selected in the box, kCopy stops at this
            // rule and does not fall through to copying the card selected in the tree.
            return box.hasSelection;
        case kPaste:
            return box.clipboardHasText;
        case kUndo:
            return box.canUndo;
        case kSelectAll:
            return box.hasText;
        default:
            return std::nullopt;
    }
}

// The rename box takes the editing commands but inserts nothing.
std::optional<bool> labelEditorRule(int command, const TextBoxFacts& box) {
    // This tests whether the optional holds a value, not whether that value is true, so a false is
    // returned as well.
    if (auto common = commonTextCommand(command, box)) return common;
    if (command == kDelete) return true;
    // An explicit false rather than nullopt, so that no later rule can allow the insertion while
    // the rename box has the focus.
    if (isInsertion(command)) return false;
    return std::nullopt;
}

// The field editor and the notes editor take the editing commands and all insertions.
std::optional<bool> insertingEditorRule(int command, const TextBoxFacts& box) {
    if (auto common = commonTextCommand(command, box)) return common;
    if (command == kDelete || isInsertion(command)) return true;
    return std::nullopt;
}

bool anyCard(const AvailabilityInputs& in) { return in.listCard || in.treeCard; }

bool editModeReachable(const AvailabilityInputs& in) {
    // With the focus in the contents view, edit mode can be reached only while the notes editor is
    // shown.
    return in.focusKind == FocusKind::Tree || in.focusKind == FocusKind::Notes ||
           in.focusKind == FocusKind::CardPane || in.notesVisible;
}

// Delete and rename act on the selection of the focused view.
bool selectionInFocusedView(const AvailabilityInputs& in) {
    switch (in.focusKind) {
        case FocusKind::Tree:
            return in.treeCategory || in.treeCard;
        case FocusKind::Contents:
            return in.listCategory || in.listCard;
        default:
            return false;
    }
}

bool cardInFocusedView(const AvailabilityInputs& in) {
    // Narrower than selectionInFocusedView: a selected category does not count, so copy and cut
    // work on cards alone.
    switch (in.focusKind) {
        case FocusKind::Tree:
            return in.treeCard;
        case FocusKind::Contents:
            return in.listCard;
        default:
            return false;
    }
}

// The rules for an open wallet when no text box has taken the command.
bool commandRule(int command, const AvailabilityInputs& in) {
    if (contains(kAvailableWithWallet, command)) return true;
    if (isTextSize(command)) return in.treeCard;
    switch (command) {
        case kPlaySound:
            return anyCard(in) && in.paneCard && in.hasSound;
        case kShowHiddenButton:
        case kToggleHidden:
            return anyCard(in) && in.paneCard && in.viewMode && in.hasHiddenFields;
        case kCopyHiddenValue:
            return anyCard(in) && in.paneCard && in.viewMode && in.hasHiddenValue;
        case kCardMenu:
            return in.treeCard;
        case kEditModeButton:
        case kToggleEditMode:
            return anyCard(in) && editModeReachable(in);
        case kEditCard:
            return anyCard(in) && in.viewMode && editModeReachable(in);
        case kDelete:
            return in.focusKind == FocusKind::Notes || selectionInFocusedView(in);
        case kRename:
            return selectionInFocusedView(in);
        case kLock:
            return !in.locked;
        case kUnlock:
            return in.locked;
        case kNewCard:
            if (in.focusKind == FocusKind::Contents) {
                return in.listCategory || in.listCard || in.treeCategory;
            }
            return !in.treeRoot;
        case kCopy:
        case kCut:
            return cardInFocusedView(in);
        case kPaste:
            return in.clipboardCard && selectionInFocusedView(in);
        default:
            return false;
    }
}

}  // namespace

bool isAvailable(int command, const AvailabilityInputs& in) {
    // With or without a wallet, as soon as there is a device manager to start.
    if (command == kDeviceManager) return in.deviceManagerFound;
    if (contains(kAlwaysAvailable, command)) return true;
    if (!in.open) return false;
    if (in.labelEditorFocused) {
        if (auto rule = labelEditorRule(command, in.labelEditor)) return *rule;
    }
    if (in.fieldEditorFocused && in.fieldEditorVisible) {
        if (auto rule = insertingEditorRule(command, in.fieldEditor)) return *rule;
    }
    if (!in.focusPresent) return false;
    if (in.focusKind == FocusKind::Notes) {
        if (auto rule = insertingEditorRule(command, in.notesEditor)) return *rule;
    }
    return commandRule(command, in);
}

}  // namespace stashfolio::app::commands
