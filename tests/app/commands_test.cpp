#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/commands/availability.h"
#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "app/commands/menu_file.h"

namespace stashfolio::app::commands {
namespace {
// The command ids and tables belong to the ui layer; the availability rules tested here to the shell.
using namespace ::stashfolio::ui::commands;

// ---- Availability ----

// An open, unlocked wallet with the focus in a window of the given kind and nothing selected.
AvailabilityInputs focusedOn(FocusKind kind) {
    // The cases build on the defaults of what is not set here: unlocked, editing instead of
    // viewing, no selection and no card on the clipboard.
    AvailabilityInputs in;
    in.open = true;
    in.focusPresent = true;
    in.focusKind = kind;
    return in;
}

TEST(AvailabilityTest, WithoutWalletOnlyOpeningHelpAndQuittingRemain) {
    const std::set<int> always = {kUserGuide,     kAbout,          kHomePage,
                                  kOpenWallet,    kExit,          kNewWallet,      kInstallForms,
                                  kRecentWallet0, kRecentWallet0 + 1, kRecentWallet0 + 2,
                                  kRecentWallet3, kWebHelp};
    AvailabilityInputs closed;  // no wallet, no focus, nothing selected
    AvailabilityInputs closedButBusy = focusedOn(FocusKind::Tree);
    closedButBusy.open = false;
    closedButBusy.treeCard = closedButBusy.paneCard = closedButBusy.hasSound = true;
    closedButBusy.labelEditorFocused = true;
    closedButBusy.labelEditor = {true, true, true, true};

    std::vector<int> candidates(menuStateCommands().begin(), menuStateCommands().end());
    candidates.insert(candidates.end(), {kNotesEditorChanged, kCardMenu, kEditModeButton,
                                         kRecentWallet0, kRecentWallet3, kRebuild,
                                         kInsertDateTime, kInsertWebPrefix, kInsertUserName});
    for (const int command : candidates) {
        const bool expected = always.contains(command);
        EXPECT_EQ(isAvailable(command, closed), expected) << command;
        EXPECT_EQ(isAvailable(command, closedButBusy), expected) << command;
    }
}

TEST(AvailabilityTest, TheDeviceManagerIsOfferedWhenItIsFoundWithOrWithoutAWallet) {
    AvailabilityInputs closed;
    AvailabilityInputs lockedWithoutFocus = focusedOn(FocusKind::Other);
    lockedWithoutFocus.locked = true;
    lockedWithoutFocus.focusPresent = false;
    AvailabilityInputs notesFocused = focusedOn(FocusKind::Notes);
    for (AvailabilityInputs in : {closed, lockedWithoutFocus, notesFocused}) {
        EXPECT_FALSE(isAvailable(kDeviceManager, in));
        in.deviceManagerFound = true;
        EXPECT_TRUE(isAvailable(kDeviceManager, in));
    }
}

TEST(AvailabilityTest, WalletCommandsNeedAFocusedWindow) {
    const std::array walletCommands = {kNotesEditorChanged, kWalletOptions, kChangePassword,
                                       kFind,      kFindNext,  kLockToggle, kExport,
                                       kSaveCopy,  kProperties, kNewCategory, kPageSetup,
                                       kPrint};
    // Only the presence of the focus is taken away. The kind stays Other, for which the same
    // commands are available in the loop below, so a refusal can come from the missing focus
    // alone.
    AvailabilityInputs noFocus = focusedOn(FocusKind::Other);
    noFocus.focusPresent = false;
    for (const int command : walletCommands) {
        EXPECT_TRUE(isAvailable(command, focusedOn(FocusKind::Other))) << command;
        EXPECT_TRUE(isAvailable(command, focusedOn(FocusKind::CardPane))) << command;
        EXPECT_FALSE(isAvailable(command, noFocus)) << command;
    }
    // The commands that need no wallet need no focus either.
    EXPECT_TRUE(isAvailable(kOpenWallet, noFocus));
}

// One row of the rule table: a command, the kind of window focused, the facts added to focusedOn()
// and the answer expected.
struct RuleCase {
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters and digits.
    const char* name;
    int command;
    FocusKind focus;
    // Changes the inputs after focusedOn() has filled them. It is empty, written as nullptr in the
    // table, when the focus alone makes the case.
    std::function<void(AvailabilityInputs&)> set;
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it a
// parameter would be shown as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class CommandRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CommandRuleTest, FollowsTheRule) {
    const RuleCase& c = GetParam();
    AvailabilityInputs in = focusedOn(c.focus);
    // Calling an empty std::function throws, so rows without a setter skip the call.
    if (c.set) c.set(in);
    EXPECT_EQ(isAvailable(c.command, in), c.expected);
}

using K = FocusKind;
// Selects a card in the tree and has the pane hold it, the state that the sound and hidden-value
// rules start from. It serves as a row's whole setter and also as the first step inside other
// setters.
const auto treeCardInPane = [](AvailabilityInputs& in) { in.treeCard = in.paneCard = true; };

const RuleCase kRuleCases[] = {
    // Sound: a selected card, held by the pane, with a sound.
    {"SoundTreeCard", kPlaySound, K::Tree,
     [](auto& in) { treeCardInPane(in); in.hasSound = true; }, true},
    {"SoundListCard", kPlaySound, K::Contents,
     [](auto& in) { in.listCard = in.paneCard = in.hasSound = true; }, true},
    {"SoundNone", kPlaySound, K::Tree, treeCardInPane, false},
    {"SoundNotInPane", kPlaySound, K::Tree,
     [](auto& in) { in.treeCard = in.hasSound = true; }, false},
    {"SoundNoCardSelected", kPlaySound, K::CardPane,
     [](auto& in) { in.paneCard = in.hasSound = true; }, false},
    // Hidden values: also in view mode and only when the card has some.
    {"HiddenButton", kShowHiddenButton, K::Tree,
     [](auto& in) { treeCardInPane(in); in.viewMode = in.hasHiddenFields = true; }, true},
    {"HiddenToggle", kToggleHidden, K::Contents,
     [](auto& in) { in.listCard = in.paneCard = in.viewMode = in.hasHiddenFields = true; }, true},
    {"HiddenWhileEditing", kToggleHidden, K::Tree,
     [](auto& in) { treeCardInPane(in); in.hasHiddenFields = true; }, false},
    {"HiddenNoneThere", kShowHiddenButton, K::Tree,
     [](auto& in) { treeCardInPane(in); in.viewMode = true; }, false},
    // Copying the first hidden value: a hidden field that holds one, in view mode.
    {"CopyHiddenValue", kCopyHiddenValue, K::Tree,
     [](auto& in) { treeCardInPane(in); in.viewMode = in.hasHiddenFields = in.hasHiddenValue = true; }, true},
    {"CopyHiddenAllEmpty", kCopyHiddenValue, K::Contents,
     [](auto& in) { in.listCard = in.paneCard = in.viewMode = in.hasHiddenFields = true; }, false},
    {"CopyHiddenWhileEditing", kCopyHiddenValue, K::Tree,
     [](auto& in) { treeCardInPane(in); in.hasHiddenFields = in.hasHiddenValue = true; }, false},
    // Card menu and text sizes: a card selected in the tree.
    {"CardMenuTreeCard", kCardMenu, K::Other, [](auto& in) { in.treeCard = true; }, true},
    {"CardMenuListCard", kCardMenu, K::Contents, [](auto& in) { in.listCard = true; }, false},
    {"TextSizeTreeCard", kNotesTextSize3, K::Tree, [](auto& in) { in.treeCard = true; }, true},
    {"TextSizeTreeCategory", kNotesTextSize0, K::Tree,
     [](auto& in) { in.treeCategory = true; }, false},
    // Edit mode: a selected card and the focus near it, or the notes shown.
    {"EditButtonTree", kEditModeButton, K::Tree, [](auto& in) { in.treeCard = true; }, true},
    {"EditToggleCardPane", kToggleEditMode, K::CardPane,
     [](auto& in) { in.treeCard = true; }, true},
    {"EditToggleNotes", kToggleEditMode, K::Notes, [](auto& in) { in.treeCard = true; }, true},
    {"EditToggleContents", kToggleEditMode, K::Contents,
     [](auto& in) { in.listCard = true; }, false},
    {"EditToggleNotesShown", kToggleEditMode, K::Contents,
     [](auto& in) { in.listCard = in.notesVisible = true; }, true},
    {"EditToggleNoCard", kEditModeButton, K::Tree, [](auto& in) { in.treeCategory = true; }, false},
    {"EditCardViewing", kEditCard, K::Tree,
     [](auto& in) { in.treeCard = in.viewMode = true; }, true},
    {"EditCardEditing", kEditCard, K::Tree, [](auto& in) { in.treeCard = true; }, false},
    {"EditCardOtherFocus", kEditCard, K::Other,
     [](auto& in) { in.treeCard = in.viewMode = true; }, false},
    // Delete: the focused view's selection; always in the notes.
    {"DeleteTreeCategory", kDelete, K::Tree, [](auto& in) { in.treeCategory = true; }, true},
    {"DeleteTreeRoot", kDelete, K::Tree, [](auto& in) { in.treeRoot = true; }, false},
    {"DeleteListCard", kDelete, K::Contents, [](auto& in) { in.listCard = true; }, true},
    {"DeleteListNothing", kDelete, K::Contents, [](auto& in) { in.treeCategory = true; }, false},
    {"DeleteNotes", kDelete, K::Notes, nullptr, true},
    {"DeleteCardPane", kDelete, K::CardPane, [](auto& in) { in.treeCard = true; }, false},
    // Rename: as delete, but never in the notes.
    {"RenameTreeCard", kRename, K::Tree, [](auto& in) { in.treeCard = true; }, true},
    {"RenameListCategory", kRename, K::Contents, [](auto& in) { in.listCategory = true; }, true},
    {"RenameTreeNothing", kRename, K::Tree, nullptr, false},
    {"RenameNotes", kRename, K::Notes, [](auto& in) { in.treeCard = true; }, false},
    // Lock and unlock.
    {"LockUnlocked", kLock, K::Other, nullptr, true},
    {"LockLocked", kLock, K::Other, [](auto& in) { in.locked = true; }, false},
    {"UnlockLocked", kUnlock, K::Other, [](auto& in) { in.locked = true; }, true},
    {"UnlockUnlocked", kUnlock, K::Other, nullptr, false},
    {"ToggleLocked", kLockToggle, K::Other, [](auto& in) { in.locked = true; }, true},
    // New card: a category or card in the contents view (or a tree category behind it), else
    // anything but the root.
    {"NewCardListCategory", kNewCard, K::Contents, [](auto& in) { in.listCategory = true; }, true},
    {"NewCardListBehindTreeCategory", kNewCard, K::Contents,
     [](auto& in) { in.treeCategory = true; }, true},
    {"NewCardListBehindTreeCard", kNewCard, K::Contents,
     [](auto& in) { in.treeCard = true; }, false},
    {"NewCardTreeRoot", kNewCard, K::Tree, [](auto& in) { in.treeRoot = true; }, false},
    {"NewCardTreeCard", kNewCard, K::Tree, [](auto& in) { in.treeCard = true; }, true},
    {"NewCardCardPane", kNewCard, K::CardPane, nullptr, true},
    // Copy and cut: a card in the focused view.
    {"CopyTreeCard", kCopy, K::Tree, [](auto& in) { in.treeCard = true; }, true},
    {"CopyTreeCategory", kCopy, K::Tree, [](auto& in) { in.treeCategory = true; }, false},
    {"CutListCard", kCut, K::Contents, [](auto& in) { in.listCard = true; }, true},
    {"CutListBehindTreeCard", kCut, K::Contents, [](auto& in) { in.treeCard = true; }, false},
    {"CopyCardPane", kCopy, K::CardPane, [](auto& in) { in.treeCard = true; }, false},
    // Paste: a card or category in the focused view and a card on the clipboard.
    {"PasteTreeCategory", kPaste, K::Tree,
     [](auto& in) { in.treeCategory = in.clipboardCard = true; }, true},
    {"PasteTreeCard", kPaste, K::Tree,
     [](auto& in) { in.treeCard = in.clipboardCard = true; }, true},
    {"PasteTreeRoot", kPaste, K::Tree,
     [](auto& in) { in.treeRoot = in.clipboardCard = true; }, false},
    {"PasteNoCardOnClipboard", kPaste, K::Tree, [](auto& in) { in.treeCategory = true; }, false},
    {"PasteListCategory", kPaste, K::Contents,
     [](auto& in) { in.listCategory = in.clipboardCard = true; }, true},
    {"PasteListBehindTreeCategory", kPaste, K::Contents,
     [](auto& in) { in.treeCategory = in.clipboardCard = true; }, false},
    {"PasteCardPane", kPaste, K::CardPane,
     [](auto& in) { in.treeCard = in.clipboardCard = true; }, false},
    // Outside the rules: the rebuild has no menu state, insertions need a text box.
    {"RebuildNotInRules", kRebuild, K::Tree, [](auto& in) { in.treeCard = true; }, false},
    {"InsertDateTimeInTree", kInsertDateTime, K::Tree, [](auto& in) { in.treeCard = true; }, false},
    {"SelectAllInTree", kSelectAll, K::Tree, [](auto& in) { in.treeCard = true; }, false},
    {"UndoInContents", kUndo, K::Contents, [](auto& in) { in.listCard = true; }, false},
    {"UnknownCommand", 12345, K::Tree, [](auto& in) { in.treeCard = true; }, false},
};

// Names the tests after their rows instead of their position, as in
// Availability/CommandRuleTest.FollowsTheRule/SoundNone, so adding a row does not rename the
// others.
INSTANTIATE_TEST_SUITE_P(Availability, CommandRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text boxes take their editing commands before the rules, from their own facts.
struct TextBoxCase {
    const char* name;
    int command;
    // What the text box under test reports about itself. The same facts are given to each of the
    // three boxes in turn.
    TextBoxFacts facts;
    // This flag and the two after it are the expected answers, each for the state in which the box
    // named is the one with the focus.
    bool label;  // the rename box focused
    bool field;  // the card's field editor focused and visible
    bool notes;  // the notes editor focused
};

void PrintTo(const TextBoxCase& c, std::ostream* os) { *os << c.name; }

class TextBoxTest : public ::testing::TestWithParam<TextBoxCase> {};

// Builds one state for each box and puts the facts only into that box's slot. The other slots stay
// empty, so an answer drawn from the wrong box would show up as a difference.
TEST_P(TextBoxTest, DecidesItsEditingCommands) {
    const TextBoxCase& c = GetParam();
    AvailabilityInputs label = focusedOn(FocusKind::Other);
    label.labelEditorFocused = true;
    label.labelEditor = c.facts;
    AvailabilityInputs field = focusedOn(FocusKind::CardPane);
    // The field editor has to be both focused and visible before it is asked.
    field.fieldEditorFocused = field.fieldEditorVisible = true;
    field.fieldEditor = c.facts;
    // The notes editor has no focus flag of its own. The focus kind alone says that it is the one
    // to ask.
    AvailabilityInputs notes = focusedOn(FocusKind::Notes);
    notes.notesEditor = c.facts;
    EXPECT_EQ(isAvailable(c.command, label), c.label) << "rename box";
    EXPECT_EQ(isAvailable(c.command, field), c.field) << "field editor";
    EXPECT_EQ(isAvailable(c.command, notes), c.notes) << "notes editor";
}

// The values are positional: a selection, something to undo, text in the box, text on the
// clipboard. kSelected and kUndoable both have text in the box, which select-all needs, while
// kTextOnClipboard describes an empty box that can only be pasted into.
constexpr TextBoxFacts kNothing{};
constexpr TextBoxFacts kSelected{true, false, true, false};
constexpr TextBoxFacts kUndoable{false, true, true, false};
constexpr TextBoxFacts kTextOnClipboard{false, false, false, true};
constexpr TextBoxFacts kEverything{true, true, true, true};

// Copy and cut need a selection, paste needs text on the clipboard, undo needs a step to undo, and
// delete needs nothing. The insertions are refused in the rename box even with kEverything, so
// that refusal does not depend on the facts. Find passes through to the rules and is allowed there
// by the open wallet and the focus. Rename passes through as well, but finds no selected card or
// category and is refused.
const TextBoxCase kTextBoxCases[] = {
    {"CopyWithSelection", kCopy, kSelected, true, true, true},
    {"CopyWithoutSelection", kCopy, kUndoable, false, false, false},
    {"CutWithSelection", kCut, kSelected, true, true, true},
    {"CutWithoutSelection", kCut, kNothing, false, false, false},
    {"PasteText", kPaste, kTextOnClipboard, true, true, true},
    {"PasteNoText", kPaste, kSelected, false, false, false},
    {"Undo", kUndo, kUndoable, true, true, true},
    {"NothingToUndo", kUndo, kSelected, false, false, false},
    {"DeleteAlways", kDelete, kNothing, true, true, true},
    {"SelectAllText", kSelectAll, kUndoable, true, true, true},
    {"SelectAllEmpty", kSelectAll, kTextOnClipboard, false, false, false},
    {"InsertTime", kInsertTime, kNothing, false, true, true},
    {"InsertDate", kInsertDate, kEverything, false, true, true},
    {"InsertDateTime", kInsertDateTime, kNothing, false, true, true},
    {"InsertWebPrefix", kInsertWebPrefix, kNothing, false, true, true},
    {"InsertUserName", kInsertUserName, kNothing, false, true, true},
    // Others go on to the rules: the wallet's commands stay, the views' ones need a view.
    {"FindGoesOn", kFind, kEverything, true, true, true},
    {"RenameGoesOn", kRename, kEverything, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Availability, TextBoxTest, ::testing::ValuesIn(kTextBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AvailabilityTest, CutFollowsTheFocusedWindow) {
    AvailabilityInputs notes = focusedOn(FocusKind::Notes);
    notes.treeCard = true;  // a card is selected in the tree in both cases
    // The selected card belongs to the tree, which does not have the focus, and the notes have no
    // selection yet. Nothing is left to cut.
    EXPECT_FALSE(isAvailable(kCut, notes));
    notes.notesEditor.hasSelection = true;
    EXPECT_TRUE(isAvailable(kCut, notes));

    AvailabilityInputs tree = focusedOn(FocusKind::Tree);
    tree.notesEditor.hasSelection = true;  // the notes' facts do not count in the tree
    tree.treeCategory = true;
    // A category cannot be cut, and the selection in the unfocused notes must not make up for
    // that.
    EXPECT_FALSE(isAvailable(kCut, tree));
    tree.treeCategory = false;
    tree.treeCard = true;
    EXPECT_TRUE(isAvailable(kCut, tree));
}

TEST(AvailabilityTest, DeleteInRenameBoxWinsOverTheViewsRule) {
    // Delete with the rename box open deletes text, so it does not depend on a selection.
    AvailabilityInputs in = focusedOn(FocusKind::Other);
    in.labelEditorFocused = true;
    EXPECT_TRUE(isAvailable(kDelete, in));
    in.labelEditorFocused = false;
    // Without the rename box the question reaches the views' rule, and a focus of kind Other
    // offers no selection to delete.
    EXPECT_FALSE(isAvailable(kDelete, in));
}

TEST(AvailabilityTest, HiddenFieldEditorTakesNothing) {
    AvailabilityInputs in = focusedOn(FocusKind::CardPane);
    // Focused but not yet visible: the editor is passed over although its facts would allow
    // everything, and the rules offer no copy or insertion for the card pane. Making it visible is
    // the only change before both are allowed.
    in.fieldEditorFocused = true;
    in.fieldEditor = kEverything;
    EXPECT_FALSE(isAvailable(kInsertDate, in));
    EXPECT_FALSE(isAvailable(kCopy, in));
    in.fieldEditorVisible = true;
    EXPECT_TRUE(isAvailable(kInsertDate, in));
    EXPECT_TRUE(isAvailable(kCopy, in));
}

TEST(AvailabilityTest, RenameBoxIsAskedBeforeTheFieldEditor) {
    AvailabilityInputs in = focusedOn(FocusKind::Other);
    in.labelEditorFocused = true;
    // Both boxes claim the focus, but only the field editor has favourable facts. An allowed
    // command here would mean that the field editor had been asked first, or had been asked after
    // the rename box refused.
    in.fieldEditorFocused = in.fieldEditorVisible = true;
    in.fieldEditor = kEverything;
    EXPECT_FALSE(isAvailable(kInsertTime, in));  // the rename box never inserts
    EXPECT_FALSE(isAvailable(kCopy, in));        // nor copies without its own selection
}

// ---- Tables ----

TEST(CommandTablesTest, MenuStateListHasEachCommandOnceAndNoToolbarOnlyCommands) {
    const auto list = menuStateCommands();
    EXPECT_EQ(list.size(), 46u);
    EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
    EXPECT_EQ(list.front(), kNewCard);
    EXPECT_EQ(list.back(), kWalletHealth);
    const auto sizes = std::find(list.begin(), list.end(), kNotesTextSize0);
    ASSERT_LE(sizes + kNotesTextSizeLevels, list.end());
    for (int level = 0; level < kNotesTextSizeLevels; ++level) {
        EXPECT_EQ(sizes[level], kNotesTextSize0 + level);
    }
    for (const int command : {kCardMenu, kEditModeButton, kRebuild, kRecentWallet0,
                              kInsertDateTime, kNotesEditorChanged}) {
        EXPECT_FALSE(isMenuStateCommand(command)) << command;
    }
}

TEST(CommandTablesTest, MenuEntriesHaveStatusHelpExceptTheToolbarTwins) {
    // The toolbar's show-hidden and lock buttons and the plain edit command have none.
    const std::set<int> without = {kShowHiddenButton, kLockToggle, kEditCard};
    std::set<int> strings;
    for (const int command : menuStateCommands()) {
        const int help = statusHelpString(command);
        EXPECT_EQ(help == 0, without.contains(command)) << command;
        if (help == 0) continue;
        strings.insert(help);
        // The commands added later have their help among their own strings.
        if (command == kMergeWallet || command == kRestoreVersion || command == kCopyHiddenValue ||
            command == kWalletHealth) {
            continue;
        }
        EXPECT_GE(help, 21000) << command;
        EXPECT_LE(help, 21036) << command;
    }
    // Only the five text sizes share a text.
    EXPECT_EQ(strings.size(), menuStateCommands().size() - without.size() - 4);
}

TEST(CommandTablesTest, LooksUpStatusHelp) {
    const std::pair<int, int> cases[] = {
        {kNewCard, 21000},      {kUnlock, 21034},      {kCopy, 21012},
        {kCut, 21013},          {kPaste, 21016},       {kInsertDate, 21017},
        {kInsertTime, 21018},   {kNotesTextSize0, 21023}, {kNotesTextSize4, 21023},
        {kRecentWallet0, 21035}, {kRecentWallet3, 21035}, {kWebHelp, 21036},
        {kRecentWallet0 - 1, 0}, {kEditCard, 0},       {kRebuild, 0},   {kMergeWallet, 25255},
        {kInsertUserName, 0},   {0, 0},
    };
    for (const auto& [command, string] : cases) EXPECT_EQ(statusHelpString(command), string) << command;
}

TEST(CommandTablesTest, LooksUpSystemMenuHelp) {
    // The system menu's items have a table of their own. An ordinary command such as kExit is not
    // found in it, and neither is an id that belongs to no listed item; both give 0.
    const std::pair<int, int> cases[] = {
        {kSystemRestore, 23000}, {kSystemMove, 23001},     {kSystemSize, 23002},
        {kSystemMinimize, 23003}, {kSystemMaximize, 23004}, {kSystemClose, 23005},
        {kExit, 0},               {61504, 0},
    };
    for (const auto& [item, string] : cases) EXPECT_EQ(systemMenuHelpString(item), string) << item;
}

TEST(CommandTablesTest, EveryToolbarButtonHasItsOwnTooltip) {
    // The buttons in full. A new button needs an entry here, a text of its own and a wider range
    // in the checks below.
    const std::array toolbar = {kNewWallet,  kOpenWallet, kLockToggle,   kNewCategory,
                                kNewCard,    kFind,       kCut,          kCopy,
                                kPaste,      kDelete,     kProperties,   kEditModeButton,
                                kShowHiddenButton, kPlaySound, kCardMenu};
    std::set<int> strings;
    for (const int command : toolbar) {
        const int tip = tooltipString(command);
        EXPECT_GE(tip, 22000) << command;
        EXPECT_LE(tip, 22014) << command;
        strings.insert(tip);
    }
    // Fifteen buttons with fifteen different texts between 22000 and 22014 use each number exactly
    // once.
    EXPECT_EQ(strings.size(), toolbar.size());
    EXPECT_EQ(tooltipString(kNewWallet), 22000);
    EXPECT_EQ(tooltipString(kCardMenu), 22014);
    // The menu's toggle for hidden values is a different command from the toolbar's button, and
    // only the button has a tooltip.
    EXPECT_EQ(tooltipString(kToggleHidden), 0);
    EXPECT_EQ(tooltipString(kInstallForms), 0);
}

TEST(CommandTablesTest, StatusHelpFollowsWhatIsHighlighted) {
    struct Case {
        MenuHighlight highlight;
        int id;
        int string;
    };
    // The kind of highlight chooses the table, and the id is looked up in that table alone.
    // kNewCard gives 21000 as a command item but 0 as a system menu item or a submenu title, and
    // kSystemMove gives 23001 only as a system menu item. With the menu closed the idle text is
    // shown.
    const Case cases[] = {
        {MenuHighlight::MenuClosed, 0, kIdleStatusString},
        {MenuHighlight::SystemMenuItem, kSystemMove, 23001},
        {MenuHighlight::SystemMenuItem, kNewCard, 0},
        {MenuHighlight::SubMenuTitle, kNewCard, 0},
        {MenuHighlight::CommandItem, kNewCard, 21000},
        {MenuHighlight::CommandItem, kSystemMove, 0},
        {MenuHighlight::Other, kNewCard, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusHelpFor(c.highlight, c.id), c.string) << static_cast<int>(c.highlight) << " " << c.id;
    }
}

TEST(CommandTablesTest, MenuEntryStateEnablesGreysAndChecksTheTextSize) {
    // The arguments are the command, whether it is available, and the current text size level. No
    // value at all means that the command is not in the menu state list, so there is no state to
    // apply to an entry.
    EXPECT_EQ(menuEntryState(kRebuild, true, 0), std::nullopt);
    EXPECT_EQ(menuEntryState(kInsertDateTime, false, 0), std::nullopt);
    EXPECT_EQ(menuEntryState(kFind, true, 2), (MenuEntryState{true, std::nullopt}));
    EXPECT_EQ(menuEntryState(kFind, false, 2), (MenuEntryState{false, std::nullopt}));
    // At level 2 the entry for size 2 is checked and the one for size 3 is explicitly unchecked,
    // so a change of level also clears the old mark. Find carries no mark in either state.
    EXPECT_EQ(menuEntryState(kNotesTextSize2, true, 2), (MenuEntryState{true, true}));
    EXPECT_EQ(menuEntryState(kNotesTextSize3, true, 2), (MenuEntryState{true, false}));
    // A greyed text size keeps its check mark as it was.
    EXPECT_EQ(menuEntryState(kNotesTextSize2, false, 2), (MenuEntryState{false, std::nullopt}));
    // A level outside 0 to 4 checks none.
    EXPECT_EQ(menuEntryState(kNotesTextSize0, true, 7), (MenuEntryState{true, false}));
}

TEST(CommandTablesTest, TextSizeLevels) {
    // The ids just outside the range have no level. An empty result keeps them apart from level 0,
    // which is a real size.
    EXPECT_EQ(notesTextSizeLevel(kNotesTextSize0 - 1), std::nullopt);
    EXPECT_EQ(notesTextSizeLevel(kNotesTextSize0), 0);
    EXPECT_EQ(notesTextSizeLevel(kNotesTextSize2), 2);
    EXPECT_EQ(notesTextSizeLevel(kNotesTextSize4), 4);
    EXPECT_EQ(notesTextSizeLevel(kNotesTextSize4 + 1), std::nullopt);
}

TEST(CommandTablesTest, TextBoxesTakeTheirCommands) {
    struct Case {
        int command;
        bool label, field, notes;
    };
    // These functions say only whether a box handles a command, not whether it can do so now; that
    // depends on the box's facts. The rename box takes the six editing commands but none of the
    // insertions, and the other two boxes take both groups.
    const Case cases[] = {
        {kCut, true, true, true},          {kCopy, true, true, true},
        {kPaste, true, true, true},        {kUndo, true, true, true},
        {kDelete, true, true, true},       {kSelectAll, true, true, true},
        {kInsertTime, false, true, true},  {kInsertDate, false, true, true},
        {kInsertDateTime, false, true, true}, {kInsertWebPrefix, false, true, true},
        {kInsertUserName, false, true, true}, {kRename, false, false, false},
        {kNewCard, false, false, false},   {kFind, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelEditorTakes(c.command), c.label) << c.command;
        EXPECT_EQ(fieldEditorTakes(c.command), c.field) << c.command;
        EXPECT_EQ(notesEditorTakes(c.command), c.notes) << c.command;
    }
}

// ---- Menu files ----

TEST(MenuFileTest, ReadsNestedPopupsItemsAndSeparators) {
    // The text mixes a byte order mark, both kinds of line ending, blank lines, comments and a
    // last line without an ending, none of which may count as a problem. The lone comment is
    // indented deeper than the entries around it, which is allowed because comment lines take no
    // part in the nesting.
    const auto read = readMenu(
        "\xEF\xBB\xBF# a menu bar\r\n"
        "popup 26000\r\n"
        "  item 40502 26100   # new wallet\r\n"
        "\r\n"
        "  separator\r\n"
        "  popup 26006\r\n"
        "    item 40203 26117\r\n"
        "      # a comment deeper than anything\r\n"
        "  item 40306 26106\r\n"
        "popup 26001\n"
        "item 40101 26163");
    ASSERT_TRUE(read.ok());
    const auto& top = read.menu.entries;
    // The two popups and the item without indentation. An item may stand at the top level beside
    // the popups.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].kind, MenuEntryKind::Popup);
    EXPECT_EQ(top[0].text, 26000);
    EXPECT_EQ(top[0].line, 2);
    ASSERT_EQ(top[0].children.size(), 4u);
    EXPECT_EQ(top[0].children[0].kind, MenuEntryKind::Item);
    EXPECT_EQ(top[0].children[0].command, 40502);
    EXPECT_EQ(top[0].children[0].text, 26100);
    EXPECT_EQ(top[0].children[1].kind, MenuEntryKind::Separator);
    const auto& insert = top[0].children[2];
    EXPECT_EQ(insert.kind, MenuEntryKind::Popup);
    ASSERT_EQ(insert.children.size(), 1u);
    EXPECT_EQ(insert.children[0].command, 40203);
    EXPECT_EQ(insert.children[0].line, 7);
    EXPECT_EQ(top[0].children[3].command, 40306);
    EXPECT_EQ(top[1].kind, MenuEntryKind::Popup);
    // A popup with nothing under it is read without a problem and simply has no children.
    EXPECT_TRUE(top[1].children.empty());
    EXPECT_EQ(top[2].kind, MenuEntryKind::Item);
    EXPECT_EQ(top[2].command, 40101);
    EXPECT_EQ(top[2].line, 11);
}

TEST(MenuFileTest, EmptyTextIsAnEmptyMenu) {
    // The last text has a line of three spaces. As an indentation that would be an error, but a
    // line with nothing after its spaces is skipped before that matters.
    for (const char* text : {"", "\n\n", "# nothing\n   \n"}) {
        const auto read = readMenu(text);
        EXPECT_TRUE(read.ok());
        EXPECT_TRUE(read.menu.entries.empty());
    }
}

struct MalformedCase {
    const char* name;
    // A std::string and not a character pointer, because one case has a zero byte in the middle of
    // its text.
    std::string text;
    std::vector<FileProblem> problems;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedMenuTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMenuTest, ReportsTheLine) {
    // The whole list is compared, so a problem that is missing, extra, out of order or on the
    // wrong line fails the case.
    EXPECT_EQ(readMenu(GetParam().text).problems, GetParam().problems);
}

using P = FileProblemKind;
// Entries are indented by two spaces for each open popup, so three spaces are an error, and so are
// four under an item, because an item cannot hold entries. Ids are plain decimal numbers: 0,
// 65536, a leading zero, a sign and a hexadecimal form are all refused. Each bad line gives one
// problem. When a popup itself is bad, the entries below it have no parent and are reported for
// their indentation. ControlBytes gives its length of 16, since the zero byte would otherwise end
// the text after the first line.
const MalformedCase kMalformedMenus[] = {
    {"UnknownKeyword", "itme 40500 26140", {{1, P::UnknownKeyword}}},
    {"UpperCaseKeyword", "Item 40500 26140", {{1, P::UnknownKeyword}}},
    {"ItemWithoutText", "item 40500", {{1, P::MissingValue}}},
    {"ItemWithoutValues", "item", {{1, P::MissingValue}}},
    {"PopupWithoutText", "popup", {{1, P::MissingValue}}},
    {"ItemWithExtra", "item 40500 26140 1", {{1, P::ExtraValue}}},
    {"SeparatorWithValue", "separator 1", {{1, P::ExtraValue}}},
    {"ZeroId", "item 0 26140", {{1, P::BadNumber}}},
    {"IdTooLarge", "item 65536 26140", {{1, P::BadNumber}}},
    {"LongNumber", "item 040500 26140", {{1, P::BadNumber}}},
    {"NegativeId", "item -1 26140", {{1, P::BadNumber}}},
    {"SignedId", "popup +26000", {{1, P::BadNumber}}},
    {"NotANumber", "item 40500 abc", {{1, P::BadNumber}}},
    {"HexNumber", "item 0x9C44 26140", {{1, P::BadNumber}}},
    {"OddIndent", "popup 1\n   item 2 3", {{2, P::BadIndent}}},
    {"IndentWithoutPopup", "  item 2 3", {{1, P::BadIndent}}},
    {"IndentAfterItem", "popup 1\n  item 2 3\n    item 4 5", {{3, P::BadIndent}}},
    {"TabIndent", "popup 1\n\titem 2 3", {{2, P::TabIndent}}},
    {"MixedIndent", "popup 1\n \titem 2 3", {{2, P::TabIndent}}},
    {"SeveralBadLines", "popup 1\n  bogus\n  item 2\n  item 3 4\nitem 5 6 7",
     {{2, P::UnknownKeyword}, {3, P::MissingValue}, {5, P::ExtraValue}}},
    // A popup that cannot be read takes its entries with it, each reported.
    {"BadPopupsEntries", "popup x\n  item 1 2\n  separator", {{1, P::BadNumber}, {2, P::BadIndent}, {3, P::BadIndent}}},
    {"ControlBytes", std::string("popup 1\n\0\x01\xff item", 16), {{2, P::UnknownKeyword}}},
};

INSTANTIATE_TEST_SUITE_P(MenuFile, MalformedMenuTest, ::testing::ValuesIn(kMalformedMenus),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MenuFileTest, KeepsTheGoodLinesAroundBadOnes) {
    const auto read = readMenu("popup 1\n  item 2\n  item 3 4\n  popup 5\n    junk\n    item 6 7\nitem 8 9");
    ASSERT_EQ(read.problems.size(), 2u);
    const auto& top = read.menu.entries;
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(top[0].children.size(), 2u);
    EXPECT_EQ(top[0].children[0].command, 3);
    ASSERT_EQ(top[0].children[1].children.size(), 1u);
    EXPECT_EQ(top[0].children[1].children[0].command, 6);
    EXPECT_EQ(top[1].command, 8);
}

TEST(MenuFileTest, CanonicalKeys) {
    // Each pair is a spelling and its canonical form, which is empty when the text is not a key
    // the program knows. Modifiers come out in the order Meta, Ctrl, Alt, Shift whatever order
    // they were written in, letters in upper case and long names shortened. Return and Enter stay
    // two different keys. Function keys run from F1 to F35 without leading zeros. The plus sign
    // separates the parts and cannot be a key itself, while the comma and the minus sign can.
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+N", "Ctrl+N"},           {"ctrl+shift+n", "Ctrl+Shift+N"},
        {"Shift+Ctrl+N", "Ctrl+Shift+N"}, {"Control+a", "Ctrl+A"},
        {"Shift+Alt+Ctrl+Meta+x", "Meta+Ctrl+Alt+Shift+X"},
        {"delete", "Del"},              {"Shift+Insert", "Shift+Ins"},
        {"escape", "Esc"},              {"Alt+Return", "Alt+Return"},
        {"Alt+enter", "Alt+Enter"},     {"f1", "F1"},
        {"F35", "F35"},                 {"Ctrl+PageUp", "Ctrl+PgUp"},
        {"Ctrl+,", "Ctrl+,"},           {"Ctrl+-", "Ctrl+-"},
        {"7", "7"},
        // Not one key the program knows:
        {"", ""},        {"F0", ""},         {"F36", ""},        {"F01", ""},
        {"Ctrl+", ""},   {"+", ""},          {"Ctrl++", ""},     {"Ctrl+Ctrl+A", ""},
        {"Ctrl", ""},    {"Ctrl+Alt", ""},   {"Hyper+A", ""},    {"Ctrl+AB", ""},
        {"Ctrl+\xC3\xA9", ""}, {"Ctrl+N+M", ""}, {"Ctrl+!", ""},
    };
    for (const auto& [keys, canonical] : cases) EXPECT_EQ(canonicalKeys(keys), canonical) << keys;
}

TEST(MenuFileTest, ReadsAcceleratorsInOrder) {
    // Spaces or a tab may part the key from its command, and leading spaces do not matter here,
    // unlike in a menu file.
    const auto read = readAccelerators(
        "# shortcuts\n"
        "Ctrl+N   40500\n"
        "shift+ctrl+s\t40303   # save a copy\r\n"
        "\n"
        "  Delete 40200\n"
        "Shift+Del 57635\n"
        "Ctrl+X 57635\n");
    ASSERT_TRUE(read.ok());
    // The results keep the order of the file and hold the canonical spelling with the line it came
    // from. Two keys may lead to the same command, as the last two do with 57635.
    const std::vector<Accelerator> expected = {
        {"Ctrl+N", 40500, 2},   {"Ctrl+Shift+S", 40303, 3}, {"Del", 40200, 5},
        {"Shift+Del", 57635, 6}, {"Ctrl+X", 57635, 7},
    };
    EXPECT_EQ(read.accelerators, expected);
}

struct MalformedAcceleratorCase {
    const char* name;
    const char* text;
    std::vector<FileProblem> problems;
    // How many accelerators are still returned beside the problems, to show that one bad line does
    // not lose the others.
    std::size_t kept;
};

void PrintTo(const MalformedAcceleratorCase& c, std::ostream* os) { *os << c.name; }

class MalformedAcceleratorTest : public ::testing::TestWithParam<MalformedAcceleratorCase> {};

TEST_P(MalformedAcceleratorTest, ReportsTheLineAndKeepsTheRest) {
    const auto read = readAccelerators(GetParam().text);
    EXPECT_EQ(read.problems, GetParam().problems);
    EXPECT_EQ(read.accelerators.size(), GetParam().kept);
}

const MalformedAcceleratorCase kMalformedAccelerators[] = {
    {"KeyWithoutCommand", "Ctrl+N\nCtrl+O 40302", {{1, P::MissingValue}}, 1},
    {"ExtraValue", "Ctrl+N 40500 1", {{1, P::ExtraValue}}, 0},
    {"ZeroCommand", "Ctrl+Q 0", {{1, P::BadNumber}}, 0},
    {"WordCommand", "Ctrl+Q quit", {{1, P::BadNumber}}, 0},
    {"UnknownKey", "Ctrl+Bogus 40306", {{1, P::BadKey}}, 0},
    {"SpaceInKeys", "Ctrl + Q 40306", {{1, P::ExtraValue}}, 0},
    {"SameKeyTwice", "Ctrl+N 40500\nctrl+n 40501", {{2, P::DuplicateKey}}, 1},
    {"SameKeyOtherOrder", "Shift+Ctrl+N 40501\nCtrl+Shift+N 40502", {{2, P::DuplicateKey}}, 1},
    {"SameKeyByAlias", "Del 40200\nDelete 40200", {{2, P::DuplicateKey}}, 1},
    {"Several", "Ctrl+N 40500\nCtrl+ 1\nF3 x\nF3 40003\nF3 40002",
     {{2, P::BadKey}, {3, P::BadNumber}, {5, P::DuplicateKey}}, 2},
};

INSTANTIATE_TEST_SUITE_P(MenuFile, MalformedAcceleratorTest,
                         ::testing::ValuesIn(kMalformedAccelerators),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stashfolio::app::commands
