// Commands as the user gives them: keys on the tree, entries of the menu bar and the parts of
// the toolbar's card button, each reaching what it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include "app/wallet_views_fixture.h"

namespace stashfolio::app {
namespace {

class RoutingTest : public WalletViewsTest {
protected:
    // The entry of the menu bar that carries command, as the user picks it.
    void pickFromMenuBar(int command) {
        QAction* entry = menuBarEntry(*frame().menuBar(), command);
        if (entry == nullptr) {
            ADD_FAILURE() << "no menu entry for " << command;
            return;
        }
        entry->trigger();
        settle();
    }
};

TEST_F(RoutingTest, EnterOnTheRootShowsTheWalletInformation) {
    select(0);
    tree().setFocus();
    const std::size_t before = messages.shown.size();
    QTest::keyClick(&tree(), Qt::Key_Return);
    ASSERT_EQ(messages.shown.size(), before + 1);
    const ui::MessageBoxRequest& box = messages.shown.back().box;
    EXPECT_EQ(box.caption, "Wallet information");
    EXPECT_TRUE(box.text.startsWith("Categories in this wallet: 2\nCards in this wallet: 3\n")) << box.text.toStdString();
}

TEST_F(RoutingTest, TheHelpMenuOpensTheWebSiteAndTheOnlineHelp) {
    pickFromMenuBar(c::kHomePage);
    pickFromMenuBar(c::kWebHelp);
    EXPECT_EQ(openedUrls, (std::vector<QUrl>{QUrl("https://www.example.org/stashfolio-pro/"),
                                             QUrl("https://help.example.org/stashfolio-pro/")}));
}

// A click on either part of the card button drops the card menu; with no card shown the
// button and its arrow are grey and do nothing.
TEST_F(RoutingTest, TheCardButtonAndItsArrowOpenTheCardMenu) {
    QToolButton* button = frame().toolButton(c::kCardMenu);
    ASSERT_NE(button, nullptr);
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    const auto partCentre = [&](QStyle::SubControl part) {
        return button->style()->subControlRect(QStyle::CC_ToolButton, &option, part, button).center();
    };
    const struct {
        const char* name;
        QStyle::SubControl part;
    } parts[] = {{"button", QStyle::SC_ToolButton}, {"arrow", QStyle::SC_ToolButtonMenu}};

    frame().show();
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        select(plain);
        QTest::mouseClick(button, Qt::LeftButton, {}, partCentre(part.part));
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        select(current);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, partCentre(part.part));
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> entries = menu->actions();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](QAction* entry) { return entry->data().toInt() == c::kToggleEditMode; }));
        menu->close();
    }
}

}  // namespace
}  // namespace stashfolio::app
