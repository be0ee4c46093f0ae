// A value copied from the card pane's right-button menu, as the user copies it: the status bar
// counts down the time it may stay, and the program's end takes it off the clipboard unless
// something else was copied since.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

#include "app/status_bar.h"
#include "app/wallet_views_fixture.h"

namespace stashfolio::app {
namespace {

class CopiedValueTest : public WalletViewsTest {
protected:
    QClipboard& clipboard = *QGuiApplication::clipboard();

    void TearDown() override {
        clipboard.clear();
        WalletViewsTest::TearDown();
    }

    // Right-clicks the cell that shows text on the open card and takes the menu's one entry.
    void copyShown(const QString& text) {
        QTreeView* list = pane().fieldList();
        const QAbstractItemModel* model = list->model();
        QModelIndex cell;
        for (int row = 0; row < model->rowCount() && !cell.isValid(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString() == text) cell = model->index(row, column);
            }
        }
        ASSERT_TRUE(cell.isValid()) << "no cell shows " << text.toStdString();
        const QPoint at = list->visualRect(cell).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        menu->actions()[0]->trigger();
        menu->close();
    }

    QString statusHelp() const { return application->frame()->statusPanel()->partText(0); }
};

TEST_F(CopiedValueTest, TheStatusBarCountsDownAndTheEndTakesTheValueOff) {
    select(current);
    settle();
    copyShown("11-22");
    EXPECT_EQ(clipboard.text(), "11-22");
    EXPECT_EQ(statusHelp(), "Clipboard clears in 30 seconds");

    application->shutDown();
    EXPECT_EQ(clipboard.text(), "");
}

TEST_F(CopiedValueTest, WhatWasCopiedElsewhereSinceOutlivesTheProgram) {
    select(current);
    settle();
    copyShown("11-22");
    clipboard.setText("copied in another program");
    application->shutDown();
    EXPECT_EQ(clipboard.text(), "copied in another program");
}

}  // namespace
}  // namespace stashfolio::app
