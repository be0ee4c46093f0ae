#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "ui/commands/command_ids.h"
#include "ui/commands/command_tables.h"
#include "app/menu_builder.h"
#include "support/resource_texts.h"

namespace stashfolio::app {
namespace {

namespace cmd = ui::commands;
using commands::MenuDefinition;
using commands::MenuEntry;
using commands::MenuEntryKind;

constexpr int kMenuBar = 101;
// Each of these menus holds a single top-level popup, at index 0.
constexpr std::array kPopupMenus = {177, 181, 183, 184};
constexpr int kAcceleratorTable = 105;

QString resourceText(int id) {
    // The same lookup feeds the actions and the expected values, so the tests compare wiring, not
    // wording.
    return QString::fromStdString(testing::resourceText(static_cast<std::uint32_t>(id)));
}

MenuDefinition loadMenu(int id) {
    const auto read = readMenuResource(id);
    if (!read) {
        ADD_FAILURE() << "menu " << id << " is missing";
        return {};
    }
    // A menu read with problems is still returned, so that one bad line does not hide the failures
    // after it. A missing menu comes back empty, and the calling test goes on.
    for (const auto& problem : read->problems) {
        ADD_FAILURE() << "menu " << id << " line " << problem.line << ": problem "
                      << static_cast<int>(problem.kind);
    }
    return read->menu;
}

std::vector<commands::Accelerator> loadAccelerators() {
    const auto read = readAcceleratorResource(kAcceleratorTable);
    if (!read) {
        ADD_FAILURE() << "accelerator table is missing";
        return {};
    }
    for (const auto& problem : read->problems) {
        ADD_FAILURE() << "accelerator line " << problem.line << ": problem "
                      << static_cast<int>(problem.kind);
    }
    return read->accelerators;
}

std::vector<int> allMenuIds() {
    std::vector<int> ids = {kMenuBar};
    ids.insert(ids.end(), kPopupMenus.begin(), kPopupMenus.end());
    return ids;
}

// Calls visit for every entry of the definition, depth first.
template <typename Visit>
void forEachEntry(const std::vector<MenuEntry>& entries, const Visit& visit) {
    // A popup is visited before its children; the recursion ends at entries that have none.
    for (const MenuEntry& entry : entries) {
        visit(entry);
        forEachEntry(entry.children, visit);
    }
}

// The shell's command actions with a router that records what reaches it.
struct Shell {
    // Declared before actions, whose router appends to it. The router captures this, so a Shell
    // must stay where it was made.
    std::vector<int> routed;
    CommandActions actions{resourceText, [this](int command) { routed.push_back(command); }};
};

// The built menu holds the definition's entries in order, each item with its command's action.
void expectSameEntries(const QList<QAction*>& built, const std::vector<MenuEntry>& entries) {
    // Both lists are walked by one index below, so a difference in size has to stop the
    // comparison. The assertion leaves just this function, not the calling test.
    ASSERT_EQ(built.size(), static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& entry = entries[i];
        QAction* action = built[static_cast<qsizetype>(i)];
        SCOPED_TRACE(::testing::Message() << "line " << entry.line);
        switch (entry.kind) {
            case MenuEntryKind::Separator:
                EXPECT_TRUE(action->isSeparator());
                break;
            case MenuEntryKind::Item:
                EXPECT_EQ(action->data().toInt(), entry.command);
                EXPECT_EQ(action->text(), resourceText(entry.text));
                EXPECT_EQ(action->menu(), nullptr);
                break;
            case MenuEntryKind::Popup:
                ASSERT_NE(action->menu(), nullptr);
                EXPECT_EQ(action->menu()->title(), resourceText(entry.text));
                expectSameEntries(action->menu()->actions(), entry.children);
                break;
        }
    }
}

TEST(MenuResourcesTest, EveryMenuAndTheAcceleratorTableReadCleanly) {
    for (const int id : allMenuIds()) {
        EXPECT_FALSE(loadMenu(id).entries.empty()) << id;
    }
    EXPECT_FALSE(loadAccelerators().empty());
    // An unknown id gives nullopt, which keeps a missing resource apart from an empty menu.
    EXPECT_EQ(readMenuResource(999), std::nullopt);
    EXPECT_EQ(readAcceleratorResource(999), std::nullopt);
}

TEST(MenuResourcesTest, EveryTextIdHasAText) {
    std::set<int> ids = {cmd::kInitialTitleString, cmd::kProgramNameString,
                         cmd::kIdleStatusString};
    for (const int menu : allMenuIds()) {
        forEachEntry(loadMenu(menu).entries, [&](const MenuEntry& entry) {
            if (entry.kind != MenuEntryKind::Separator) ids.insert(entry.text);
        });
    }
    // Walks the range number by number, whether or not a command stands behind each one.
    for (int command = 40000; command <= 40708; ++command) {
        ids.insert({cmd::statusHelpString(command), cmd::tooltipString(command)});
    }
    for (const int command : {cmd::kCopy, cmd::kCut, cmd::kPaste, cmd::kUndo, cmd::kPrint}) {
        ids.insert({cmd::statusHelpString(command), cmd::tooltipString(command)});
    }
    for (const int item : {cmd::kSystemSize, cmd::kSystemMove, cmd::kSystemMinimize,
                           cmd::kSystemMaximize, cmd::kSystemClose, cmd::kSystemRestore}) {
        ids.insert(cmd::systemMenuHelpString(item));
    }
    // 0 means no text, as textId gives for a command without one, so there is nothing to look up.
    ids.erase(0);
    for (const int id : ids) {
        EXPECT_FALSE(resourceText(id).isEmpty()) << "string " << id;
    }
}

TEST(MenuResourcesTest, EachCommandHasOneTextEverywhere) {
    std::map<int, int> textOf;
    for (const int menu : allMenuIds()) {
        forEachEntry(loadMenu(menu).entries, [&](const MenuEntry& entry) {
            if (entry.kind != MenuEntryKind::Item) return;
            // emplace leaves an existing entry alone and returns it, so later entries are compared
            // with the first text seen. Texts 26112 and 26111 for one command would fail here;
            // setText would refuse the second.
            const auto [it, added] = textOf.emplace(entry.command, entry.text);
            EXPECT_EQ(it->second, entry.text) << "menu " << menu << " line " << entry.line;
        });
    }
}

TEST(MenuResourcesTest, MenusOfferOnlyCommandsTheRouterKnows) {
    // Commands with no menu state, reached from the menus all the same.
    const std::set<int> stateless = {cmd::kRebuild, cmd::kInsertDateTime,
                                     cmd::kInsertWebPrefix, cmd::kInsertUserName};
    for (const int menu : allMenuIds()) {
        forEachEntry(loadMenu(menu).entries, [&](const MenuEntry& entry) {
            if (entry.kind != MenuEntryKind::Item) return;
            // An item is either one that the menu state covers or one named in the list above, so
            // a new stateless command has to be added there knowingly.
            EXPECT_TRUE(cmd::isMenuStateCommand(entry.command) || stateless.contains(entry.command))
                << "menu " << menu << " line " << entry.line << ": command " << entry.command;
            EXPECT_NE(entry.command, cmd::kPageSetup) << "no action is bound to it";
            EXPECT_NE(entry.command, cmd::kPrint) << "no action is bound to it";
        });
    }
}

// The mnemonic letter of a menu text ("Cu&t" -> 't'), 0 when it has none.
QChar mnemonicOf(const QString& text) {
    // The bound leaves room for the letter, so an ampersand at the end gives none. In "Save &&
    // E&xit" the pair is jumped over and x is returned; without the jump, the second ampersand
    // would give the space after it.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        // Lower case, so that F and f count as the same letter when the menus are checked for
        // clashes.
        if (text[i + 1] != u'&') return text[i + 1].toLower();
        ++i;  // "&&" is a plain ampersand
    }
    return QChar();
}

void expectDistinctMnemonics(const QList<QAction*>& entries, const QString& where) {
    // One set per menu: a letter may come back in a submenu, where it does not compete with those
    // of the parent.
    std::set<char16_t> letters;
    for (QAction* entry : entries) {
        if (entry->isSeparator()) continue;
        const QChar letter = mnemonicOf(entry->text());
        EXPECT_FALSE(letter.isNull()) << where.toStdString() << ": " << entry->text().toStdString();
        EXPECT_TRUE(letters.insert(letter.unicode()).second)
            << where.toStdString() << ": " << entry->text().toStdString();
        if (entry->menu() != nullptr) expectDistinctMnemonics(entry->menu()->actions(), entry->text());
    }
}

TEST(MenuBuilderTest, BuiltMenusFollowTheirFiles) {
    Shell shell;
    const MenuDefinition barMenu = loadMenu(kMenuBar);
    const auto bar = buildMenuBar(barMenu, shell.actions);
    expectSameEntries(bar->actions(), barMenu.entries);
    expectDistinctMnemonics(bar->actions(), QStringLiteral("menu bar"));

    for (const int id : kPopupMenus) {
        SCOPED_TRACE(::testing::Message() << "menu " << id);
        const MenuDefinition definition = loadMenu(id);
        const auto popup = buildPopupMenu(definition, 0, shell.actions);
        ASSERT_NE(popup, nullptr);
        // front on an empty vector is undefined, so this has to hold before the next line.
        ASSERT_FALSE(definition.entries.empty());
        expectSameEntries(popup->actions(), definition.entries.front().children);
        expectDistinctMnemonics(popup->actions(), popup->title());
        EXPECT_EQ(buildPopupMenu(definition, 1, shell.actions), nullptr);
    }
}

TEST(MenuBuilderTest, FileMenuEndsWithThePlaceOfTheRecentWallets) {
    Shell shell;
    const auto bar = buildMenuBar(loadMenu(kMenuBar), shell.actions);
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu* file = bar->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), QStringLiteral("&File"));

    const QList<QAction*> entries = file->actions();
    std::vector<qsizetype> separators;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i]->isSeparator()) separators.push_back(i);
    }
    // With fewer than two separators, size() - 2 would wrap round to a huge index.
    ASSERT_GE(separators.size(), 2u);
    const qsizetype upper = separators[separators.size() - 2];
    const qsizetype lower = separators.back();
    // The recent wallets belong between the last two separators. With separators at 4, 9 and 10,
    // upper is 9 and lower is 10, so the gap is empty.
    EXPECT_EQ(lower, upper + 1) << "nothing stands in the place of the recent wallets";
    EXPECT_LT(lower + 1, entries.size()) << "the quit command follows them";
    for (const QAction* entry : entries) {
        const int command = entry->data().toInt();
        EXPECT_FALSE(command >= cmd::kRecentWallet0 && command <= cmd::kRecentWallet3);
    }
}

TEST(MenuBuilderTest, RightButtonMenusOfferWhatTheViewsNeed) {
    Shell shell;
    const auto commandsOf = [&](int id) {
        std::set<int> commands;
        const auto popup = buildPopupMenu(loadMenu(id), 0, shell.actions);
        // An empty set makes the checks below fail instead of crashing on null.
        if (popup == nullptr) return commands;
        // The ids are copied out because the popup is destroyed when the lambda returns.
        for (const QAction* entry : popup->actions()) commands.insert(entry->data().toInt());
        return commands;
    };
    // The wallet tree greys the category menu's Paste, so it must be there.
    EXPECT_TRUE(commandsOf(184).contains(cmd::kPaste));
    EXPECT_TRUE(commandsOf(184).contains(cmd::kNewCard));
    EXPECT_TRUE(commandsOf(183).contains(cmd::kCopy));
    EXPECT_TRUE(commandsOf(177).contains(cmd::kNewCategory));
    EXPECT_TRUE(commandsOf(181).contains(cmd::kToggleEditMode));
}

TEST(MenuBuilderTest, OneActionPerCommandRoutesItsId) {
    Shell shell;
    const auto bar = buildMenuBar(loadMenu(kMenuBar), shell.actions);
    const auto cardMenu = buildPopupMenu(loadMenu(183), 0, shell.actions);
    const auto categoryMenu = buildPopupMenu(loadMenu(184), 0, shell.actions);

    QAction* properties = shell.actions.action(cmd::kProperties);
    EXPECT_EQ(shell.actions.action(cmd::kProperties), properties);
    // Both popups hold the same object, so greying or renaming it shows in both.
    EXPECT_TRUE(cardMenu->actions().contains(properties));
    EXPECT_TRUE(categoryMenu->actions().contains(properties));
    EXPECT_EQ(properties->data().toInt(), cmd::kProperties);

    properties->trigger();
    shell.actions.action(cmd::kOpenWallet)->trigger();
    EXPECT_EQ(shell.routed, (std::vector<int>{cmd::kProperties, cmd::kOpenWallet}));

    for (const int command : shell.actions.commands()) {
        EXPECT_EQ(shell.actions.find(command)->data().toInt(), command);
    }
    // find looks up without making anything, while action makes what is absent. Code that must
    // cope with a command not yet made has to test for null.
    EXPECT_EQ(shell.actions.find(cmd::kEditModeButton), nullptr);  // toolbar only, not yet made
}

TEST(MenuBuilderTest, ActionsCarryTheirHelpAndTooltips) {
    Shell shell;
    QAction* newCard = shell.actions.action(cmd::kNewCard);
    EXPECT_EQ(newCard->statusTip(), resourceText(21000));
    EXPECT_EQ(newCard->toolTip(), resourceText(22004));
    EXPECT_TRUE(shell.actions.setText(cmd::kNewCard, 26140));
    EXPECT_EQ(newCard->toolTip(), resourceText(22004));  // a text does not replace the tooltip

    QAction* editButton = shell.actions.action(cmd::kEditModeButton);
    // A command without a help text gets an empty status tip.
    EXPECT_TRUE(editButton->statusTip().isEmpty());
    EXPECT_EQ(editButton->toolTip(), resourceText(22011));

    // Counting from the first size to the last relies on their ids following one another.
    for (int command = cmd::kNotesTextSize0; command <= cmd::kNotesTextSize4; ++command) {
        EXPECT_TRUE(shell.actions.action(command)->isCheckable()) << command;
    }
    EXPECT_FALSE(shell.actions.action(cmd::kFind)->isCheckable());
}

TEST(MenuBuilderTest, ACommandKeepsItsFirstText) {
    Shell shell;
    EXPECT_TRUE(shell.actions.setText(cmd::kCopy, 26112));
    // The same text again is accepted, as several menus may hold the command; a different one is
    // refused and the first kept.
    EXPECT_TRUE(shell.actions.setText(cmd::kCopy, 26112));
    EXPECT_FALSE(shell.actions.setText(cmd::kCopy, 26111));
    EXPECT_EQ(shell.actions.textId(cmd::kCopy), 26112);
    EXPECT_EQ(shell.actions.action(cmd::kCopy)->text(), resourceText(26112));
    EXPECT_EQ(shell.actions.textId(cmd::kCut), 0);
}

TEST(MenuBuilderTest, AcceleratorsAreDistinctKeysShownInTheMenuBar) {
    const auto table = loadAccelerators();
    std::set<int> barCommands;
    forEachEntry(loadMenu(kMenuBar).entries, [&](const MenuEntry& entry) {
        if (entry.kind == MenuEntryKind::Item) barCommands.insert(entry.command);
    });

    std::set<int> combined;
    for (const auto& accelerator : table) {
        const QString keys = QString::fromStdString(accelerator.keys);
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        // One key press, not a sequence such as "Ctrl+K, Ctrl+C"; sequence[0] is read below and
        // needs it.
        ASSERT_EQ(sequence.count(), 1) << accelerator.keys;
        EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << accelerator.keys;
        // Reading and writing back has to give the same spelling: "ctrl+o" would come back as
        // "Ctrl+O" and fail.
        EXPECT_EQ(sequence.toString(QKeySequence::PortableText), keys);
        // The number combines key and modifiers, so Ctrl+N and Ctrl+Shift+N count as different.
        EXPECT_TRUE(combined.insert(sequence[0].toCombined()).second) << accelerator.keys;
        EXPECT_TRUE(barCommands.contains(accelerator.command)) << accelerator.keys;
    }

    Shell shell;
    const auto bar = buildMenuBar(loadMenu(kMenuBar), shell.actions);
    shell.actions.applyAccelerators(table);
    std::set<QString> shown;
    for (const int command : shell.actions.commands()) {
        for (const QKeySequence& key : shell.actions.find(command)->shortcuts()) {
            // The same key on two active actions is ambiguous to Qt, which then triggers neither.
            EXPECT_TRUE(shown.insert(key.toString(QKeySequence::PortableText)).second)
                << key.toString().toStdString();
        }
    }
    // Equal counts show that no key of the table was dropped on the way to the actions.
    EXPECT_EQ(shown.size(), table.size());
    EXPECT_EQ(shell.actions.find(cmd::kOpenWallet)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(shell.actions.find(cmd::kCopy)->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    // Copy carries two keys; shortcut gives the first of them, so Ctrl+C has to be set before the
    // other.
    EXPECT_EQ(shell.actions.find(cmd::kCopy)->shortcuts().size(), 2);
}

TEST(MenuBuilderTest, AcceleratorsReplaceEarlierKeysAndReachTheWindow) {
    Shell shell;
    // This key is not in the table applied next, so it has to go.
    shell.actions.action(cmd::kFind)->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    // Neither command has an action yet; applying the table makes them, or find would give null
    // below.
    shell.actions.applyAccelerators({{"Ctrl+N", cmd::kNewCard, 1}, {"F2", cmd::kRename, 2}});
    EXPECT_TRUE(shell.actions.find(cmd::kFind)->shortcuts().isEmpty());
    EXPECT_EQ(shell.actions.find(cmd::kRename)->shortcut(), QKeySequence(Qt::Key_F2));

    QWidget window;
    shell.actions.addShortcutsTo(window);
    const QList<QAction*> added = window.actions();
    // The find action lost its key and is therefore not added. Actions added to the window answer
    // to their keys while no menu is open.
    EXPECT_EQ(added.size(), 2);
    EXPECT_TRUE(added.contains(shell.actions.find(cmd::kNewCard)));
    EXPECT_TRUE(added.contains(shell.actions.find(cmd::kRename)));
}

TEST(MenuStateTest, GreysUnavailableEntriesAndChecksTheTextSize) {
    Shell shell;
    const auto cardMenu = buildPopupMenu(loadMenu(181), 0, shell.actions);
    const std::set<int> available = {cmd::kToggleEditMode, cmd::kProperties,
                                     cmd::kNotesTextSize0, cmd::kNotesTextSize1,
                                     cmd::kNotesTextSize2, cmd::kNotesTextSize3};
    const auto isAvailable = [&](int command) { return available.contains(command); };
    // Checked beforehand and not in the available set: the call greys it and leaves the mark,
    // while the available sizes take theirs from level 2.
    shell.actions.action(cmd::kNotesTextSize4)->setChecked(true);

    applyMenuState(*cardMenu, isAvailable, 2);

    for (const int command : {cmd::kToggleEditMode, cmd::kProperties, cmd::kNotesTextSize2}) {
        EXPECT_TRUE(shell.actions.find(command)->isEnabled()) << command;
    }
    for (const int command : {cmd::kToggleHidden, cmd::kPlaySound, cmd::kCut, cmd::kCopy,
                              cmd::kDelete, cmd::kNotesTextSize4}) {
        EXPECT_FALSE(shell.actions.find(command)->isEnabled()) << command;
    }
    EXPECT_TRUE(shell.actions.find(cmd::kNotesTextSize2)->isChecked());
    EXPECT_FALSE(shell.actions.find(cmd::kNotesTextSize0)->isChecked());
    EXPECT_FALSE(shell.actions.find(cmd::kNotesTextSize3)->isChecked());
    EXPECT_TRUE(shell.actions.find(cmd::kNotesTextSize4)->isChecked()) << "greyed: left as it was";

    // The level moves with the notes editor.
    applyMenuState(*cardMenu, isAvailable, 0);
    EXPECT_TRUE(shell.actions.find(cmd::kNotesTextSize0)->isChecked());
    EXPECT_FALSE(shell.actions.find(cmd::kNotesTextSize2)->isChecked());
}

TEST(MenuStateTest, LeavesEntriesWithoutMenuStateAlone) {
    Shell shell;
    const auto bar = buildMenuBar(loadMenu(kMenuBar), shell.actions);
    QAction* rebuild = shell.actions.find(cmd::kRebuild);
    QAction* insertDateTime = shell.actions.find(cmd::kInsertDateTime);
    ASSERT_NE(rebuild, nullptr);
    ASSERT_NE(insertDateTime, nullptr);
    // One of the two is off and the other on before the call, so a change in either direction
    // would show.
    insertDateTime->setEnabled(false);
    const auto nothing = [](int) { return false; };

    for (QAction* top : bar->actions()) applyMenuState(*top->menu(), nothing, 0);

    EXPECT_TRUE(rebuild->isEnabled());
    EXPECT_FALSE(insertDateTime->isEnabled());
    EXPECT_FALSE(shell.actions.find(cmd::kOpenWallet)->isEnabled());
    EXPECT_FALSE(shell.actions.find(cmd::kInsertDate)->isEnabled()) << "inside the Insert popup";
}

TEST(MenuStateTest, IdleStateReachesActionsOfClosedMenus) {
    Shell shell;
    const auto bar = buildMenuBar(loadMenu(kMenuBar), shell.actions);
    // Works on the actions and not on a menu, so no menu has to be opened for its entries to be
    // greyed.
    shell.actions.applyState([](int) { return false; }, 1);
    for (const int command : cmd::menuStateCommands()) {
        // A command with menu state has no action until a menu or another caller makes one, so
        // null is skipped here.
        if (QAction* action = shell.actions.find(command)) {
            EXPECT_FALSE(action->isEnabled()) << command;
        }
    }
    shell.actions.applyState([](int) { return true; }, 1);
    EXPECT_TRUE(shell.actions.find(cmd::kRename)->isEnabled());
    EXPECT_TRUE(shell.actions.find(cmd::kNotesTextSize1)->isChecked());
    EXPECT_FALSE(shell.actions.find(cmd::kNotesTextSize0)->isChecked());
}

}  // namespace
}  // namespace stashfolio::app
