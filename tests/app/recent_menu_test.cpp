#include "app/recent_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

#include "ui/commands/command_ids.h"
#include "app/menu_builder.h"
#include "support/resource_texts.h"

namespace stashfolio::app {
namespace {

namespace cmd = ui::commands;
using Paths = std::vector<std::string>;

QString resourceText(int id) {
    return QString::fromStdString(testing::resourceText(static_cast<std::uint32_t>(id)));
}

// A File menu shaped like the program's: entries, the pair of separators, Quit.
class RecentMenuTest : public ::testing::Test {
protected:
    // Six actions, separators included; the size checks below count from this number, so two
    // recent wallets make 8.
    RecentMenuTest() {
        menu_.addAction(actions_.action(cmd::kOpenWallet));
        menu_.addSeparator();
        menu_.addAction(actions_.action(cmd::kExport));
        menu_.addSeparator();
        menu_.addSeparator();
        menu_.addAction(actions_.action(cmd::kExit));
    }

    // The entries between the last two separators: command and text.
    static std::vector<std::pair<int, QString>> recentEntries(const QMenu& menu) {
        // Searches backwards for the separators, so the one after Open is never taken for the
        // pair's upper one. With no separator lower ends at -1 and upper at -2, and the loop body
        // does not run.
        const QList<QAction*> entries = menu.actions();
        qsizetype lower = entries.size() - 1;
        while (lower >= 0 && !entries[lower]->isSeparator()) --lower;
        qsizetype upper = lower - 1;
        while (upper >= 0 && !entries[upper]->isSeparator()) --upper;
        std::vector<std::pair<int, QString>> found;
        for (qsizetype i = upper + 1; i < lower; ++i) {
            found.emplace_back(entries[i]->data().toInt(), entries[i]->text());
        }
        return found;
    }

    // Declared before actions_, whose callback appends to it, so the vector exists first and is
    // destroyed last.
    std::vector<int> routed_;
    CommandActions actions_{resourceText, [this](int command) { routed_.push_back(command); }};
    QMenu menu_;
};

TEST_F(RecentMenuTest, PutsOneNumberedEntryPerWalletBetweenTheLastTwoSeparators) {
    // The texts show three steps: number from 1 with a mnemonic, drop the .stw ending, double any
    // & in the path so that Qt draws it literally.
    buildRecentMenu(menu_, {"/home/someone/private.stw", "/w/a & b.stw"}, actions_);
    const std::vector<std::pair<int, QString>> expected = {
        {cmd::kRecentWallet0, "&1 /home/someone/private"},
        {cmd::kRecentWallet0 + 1, "&2 /w/a && b"},  // the path's own "&" is no mnemonic
    };
    EXPECT_EQ(recentEntries(menu_), expected);
    EXPECT_EQ(menu_.actions().last()->data().toInt(), cmd::kExit);
    EXPECT_EQ(menu_.actions().size(), 8);
}

TEST_F(RecentMenuTest, TheEntriesReachTheCommandRouter) {
    buildRecentMenu(menu_, {"/w/a.stw", "/w/b.stw", "/w/c.stw"}, actions_);
    for (QAction* entry : menu_.actions()) {
        const int command = entry->data().toInt();
        // Separators carry no data and read as 0, so the range test leaves them out along with
        // Open, Export and Exit.
        if (command >= cmd::kRecentWallet0 && command <= cmd::kRecentWallet3) entry->trigger();
    }
    EXPECT_EQ(routed_, (std::vector<int>{40700, 40701, 40702}));
    EXPECT_EQ(actions_.action(cmd::kRecentWallet0)->statusTip(), resourceText(21035));
}

TEST_F(RecentMenuTest, ARebuildReplacesTheEarlierEntries) {
    buildRecentMenu(menu_, {"/w/a.stw", "/w/b.stw", "/w/c.stw"}, actions_);
    buildRecentMenu(menu_, {"/w/z.stw"}, actions_);
    const std::vector<std::pair<int, QString>> one = {{cmd::kRecentWallet0, "&1 /w/z"}};
    EXPECT_EQ(recentEntries(menu_), one);

    buildRecentMenu(menu_, {}, actions_);
    EXPECT_TRUE(recentEntries(menu_).empty());
    EXPECT_EQ(menu_.actions().size(), 6);

    // Five paths give four entries, as many as there are commands from kRecentWallet0 to
    // kRecentWallet3.
    buildRecentMenu(menu_, {"/1", "/2", "/3", "/4", "/5"}, actions_);
    EXPECT_EQ(recentEntries(menu_).size(), 4u);
}

TEST_F(RecentMenuTest, AMenuWithoutTwoSeparatorsStaysAsItIs) {
    QMenu oneSeparator;
    oneSeparator.addAction(actions_.action(cmd::kOpenWallet));
    oneSeparator.addSeparator();
    oneSeparator.addAction(actions_.action(cmd::kExit));
    buildRecentMenu(oneSeparator, {"/w/a.stw"}, actions_);
    EXPECT_EQ(oneSeparator.actions().size(), 3);

    QMenu none;
    none.addAction(actions_.action(cmd::kExit));
    buildRecentMenu(none, {"/w/a.stw"}, actions_);
    EXPECT_EQ(none.actions().size(), 1);
}

TEST(RecentMenuResourceTest, TheProgramsFileMenuTakesTheEntriesAboveQuit) {
    const auto definition = readMenuResource(101);
    ASSERT_TRUE(definition.has_value());
    CommandActions actions(resourceText, [](int) {});
    const auto bar = buildMenuBar(definition->menu, actions);
    QMenu* file = bar->actions().first()->menu();
    ASSERT_NE(file, nullptr);

    buildRecentMenu(*file, {"/w/a.stw"}, actions);
    const QList<QAction*> entries = file->actions();
    const qsizetype at = entries.indexOf(actions.action(cmd::kRecentWallet0));
    // indexOf gives -1 for an absent entry, and the neighbour lookups below would then index
    // outside the list.
    ASSERT_GT(at, 0);
    EXPECT_TRUE(entries[at - 1]->isSeparator());
    EXPECT_TRUE(entries[at + 1]->isSeparator());
    EXPECT_EQ(entries[at + 2]->data().toInt(), cmd::kExit);
}

}  // namespace
}  // namespace stashfolio::app
