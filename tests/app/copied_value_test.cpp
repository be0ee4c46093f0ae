// A value copied from the card pane's right-button menu, as the user copies it: the status bar
// counts down the time it may stay, and the program's end takes it off the clipboard unless
// something else was copied since.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include "app/status_bar.h"
#include "interchange/card_clipboard.h"
#include "store/payload_buffer.h"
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

    // Right-clicks the cell that shows text on the open card; the menu that came up, or null.
    QMenu* rightClick(const QString& text) {
        QTreeView* list = pane().fieldList();
        const QAbstractItemModel* model = list->model();
        QModelIndex cell;
        for (int row = 0; row < model->rowCount() && !cell.isValid(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString() == text) cell = model->index(row, column);
            }
        }
        if (!cell.isValid()) {
            ADD_FAILURE() << "no cell shows " << text.toStdString();
            return nullptr;
        }
        const QPoint at = list->visualRect(cell).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Right-clicks the cell that shows text on the open card and takes the menu's first entry,
    // its copy; a hidden field's menu also holds the generator.
    void copyShown(const QString& text, qsizetype entries = 1) {
        QMenu* menu = rightClick(text);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), entries);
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

// A card of the bank form whose PIN (a hidden field) holds 4321, beside a plain card.
class HiddenValueTest : public CopiedValueTest {
protected:
    static constexpr std::uint32_t kPin = kBankForm + 5;  // the form's fifth field, hidden
    std::uint32_t pinCard = 0;

    void SetUp() override {
        CopiedValueTest::SetUp();
        store::PayloadBuffer payload;
        payload.addText(kAccountNumber, "55-66");
        payload.addText(kPin, "4321");
        store::CardRecord card;
        card.setCategory(plain);
        card.setForm(kBankForm);
        card.setName(u"Joint");
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        pinCard = views().records().writeCard(card, {payload.data().begin(), payload.data().end()});
        views().fill();
        select(pinCard);
        settle();
    }

    // What a user of the program can read: every status part and the card pane's cells.
    void expectValueNowhereInSight() {
        for (int part = 0; part < 3; ++part) {
            EXPECT_FALSE(application->frame()->statusPanel()->partText(part).contains("4321")) << part;
        }
        const QAbstractItemModel* model = pane().fieldList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                EXPECT_FALSE(model->index(row, column).data().toString().contains("4321"));
            }
        }
    }

    void expectSecretOnClipboard() {
        EXPECT_EQ(clipboard.text(), "4321");
        EXPECT_EQ(clipboard.mimeData()->data(interchange::kPasswordManagerHintType), "secret");
        EXPECT_EQ(statusHelp(), "PIN copied: clears in 30 seconds");
        expectValueNowhereInSight();
    }
};

TEST_F(HiddenValueTest, TheMaskedValueOffersItsStarsAndItsValue) {
    QMenu* menu = rightClick("*****");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Copy \"*****\"");
    EXPECT_EQ(menu->actions()[1]->text(), "Copy value");
    EXPECT_EQ(menu->actions()[2]->text().remove('&'), "Generate…");
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_EQ(clipboard.text(), "*****");  // the stars, as before

    menu = rightClick("*****");
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    menu->close();
    expectSecretOnClipboard();

    // A plain value keeps its one entry; a revealed one is copied as shown.
    copyShown("55-66");
    EXPECT_EQ(clipboard.text(), "55-66");
    application->route(c::kToggleHidden);
    settle();
    copyShown("4321", 2);
    EXPECT_EQ(clipboard.text(), "4321");
}

TEST_F(HiddenValueTest, TheCardMenuEntryAndItsKeyCopyTheValueUnseen) {
    QAction* entry = menuBarEntry(*frame().menuBar(), c::kCopyHiddenValue);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text().remove('&'), "Copy password or PIN");
    EXPECT_EQ(entry->shortcut(), QKeySequence("Ctrl+Shift+C"));
    entry->trigger();
    settle();
    expectSecretOnClipboard();

    clipboard.clear();
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    expectSecretOnClipboard();
}

TEST_F(HiddenValueTest, TheCommandIsOfferedOnlyForACardWithAHiddenValue) {
    const auto offered = [this] {
        for (QMenu* menu : frame().menuBar()->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == c::kCopyHiddenValue) {
                    emit menu->aboutToShow();  // the menu greys its entries as it drops down
                    return action->isEnabled();
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(offered());
    select(current);  // no PIN
    settle();
    EXPECT_FALSE(offered());
    clipboard.setText("mine");
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(clipboard.text(), "mine");
}

// The countdown runs on its real timer, each second of it shortened to a few milliseconds.
class HiddenValueExpiryTest : public HiddenValueTest {
protected:
    HiddenValueExpiryTest() { clipboardTick = std::chrono::milliseconds(5); }
};

TEST_F(HiddenValueExpiryTest, TheCopiedValueLeavesTheClipboardWhenTheCountdownEnds) {
    application->route(c::kCopyHiddenValue);
    EXPECT_EQ(clipboard.text(), "4321");
    EXPECT_EQ(statusHelp(), "PIN copied: clears in 30 seconds");
    QStringList seen;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (seen.isEmpty() || seen.back() != statusHelp()) seen.push_back(statusHelp());
        return clipboard.text().isEmpty();
    }, 10000));
    EXPECT_EQ(statusHelp(), "Clipboard cleared");
    // Every second of the countdown names the field; none shows its value.
    for (const QString& status : seen) {
        EXPECT_TRUE(status.startsWith("PIN copied: clears in ") || status == "Clipboard cleared")
            << status.toStdString();
    }
    expectValueNowhereInSight();
}

}  // namespace
}  // namespace stashfolio::app
