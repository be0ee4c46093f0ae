#pragma once
// The program with a wallet open from its command line: a plain category "Banking" of two cards
// and a protected one "Vault" of one card, the wallet locked.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include <cstdlib>

#include "app/application_fixture.h"
#include "ui/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/wallet_views.h"
#include "media/wave_fixture.h"
#include "store/format.h"
#include "store/settings_blocks.h"
#include "views/card_pane.h"
#include "views/wallet_tree_model.h"

namespace stashfolio::app {

namespace c = ui::commands;
inline constexpr std::uint32_t kBankForm = 502;
// The payload item of the bank account form's first field.
inline const std::uint32_t kAccountNumber = forms::findBuiltInForm(kBankForm)->fields[0].id;

// A wallet with a plain category of two cards and a protected one of one card, opened by the
// program from its command line.
class WalletViewsTest : public ApplicationTest {
protected:
    std::unique_ptr<Application> application;
    std::uint32_t plain = 0, vault = 0, current = 0, savings = 0, secret = 0;

    void SetUp() override {
        {
            Application maker(seams());
            ASSERT_TRUE(maker.start({}));
            messages.answers = {ui::MessageAnswer::No};  // no default categories
            ASSERT_EQ(maker.wallet().open(config.file("home.stw"), kPassword), store::OpenResult::Created);
            forms::FormCatalog forms;
            store::WalletRecords records(maker.wallet(), forms);
            plain = records.addCategory("Banking", kBankForm, 0, 3);
            vault = records.addCategory("Vault", kBankForm, 1, 4);
            current = addCard(records, plain, u"Current", "11-22");
            savings = addCard(records, plain, u"Savings", "33-44");
            secret = addCard(records, vault, u"Offshore", "99-99");
            maker.shutDown();
        }
        application = std::make_unique<Application>(seams());
        ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
        ASSERT_TRUE(application->wallet().isLocked());
        settle();
    }

    static std::uint32_t addCard(store::WalletRecords& records, std::uint32_t category, std::u16string_view name,
                                 const std::string& number) {
        store::PayloadBuffer payload;
        payload.addText(kAccountNumber, number);
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(kBankForm);
        card.setName(name);
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        return records.writeCard(card, {payload.data().begin(), payload.data().end()});
    }

    // Sets the wallet to lock after one idle minute; the program takes the rule up as the wallet
    // next opens.
    void lockAfterAnIdleMinute() {
        store::SecuritySettings security{};
        ASSERT_TRUE(application->wallet().getSettings(&security, nullptr, nullptr));
        security[store::security::kAutoLockOn] = 1;
        security[store::security::kAutoLockMinutes] = 1;
        ASSERT_TRUE(application->wallet().setSettings(&security, nullptr, nullptr));
    }

    // A card in "Banking" whose three-second sound plays as it opens; the tree shows it.
    std::uint32_t addSingingCard() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // plays into nothing
        store::PayloadBuffer payload;
        payload.addBytes(store::item_id::kSoundBytes, testing::stereoWave(3.0));
        payload.addText(store::item_id::kSoundName, "bell.wav");
        store::CardRecord card;
        card.setCategory(plain);
        card.setForm(kBankForm);
        card.setName(u"Bell");
        card.bytes()[store::format::card::kSoundFlags] = 3;  // a sound, played on opening
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        const std::uint32_t id = views().records().writeCard(card, {payload.data().begin(), payload.data().end()});
        views().fill();
        settle();
        return id;
    }

    // The entry of a command in the right-button menu of an item, the menu left up; null when
    // no menu came up or it lacks the command.
    static QAction* menuEntry(QAbstractItemView& view, const QModelIndex& index, int command) {
        const QPoint at = view.visualRect(index).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return nullptr;
        for (QAction* entry : menu->actions()) {
            if (entry->data().toInt() == command) return entry;
        }
        return nullptr;
    }

    // Clicks the entry of the menu that is up.
    void choose(QAction* entry) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        frame().activateWindow();  // the offscreen platform leaves the closed menu active
        settle();
    }

    WalletViews& views() { return *application->views(); }
    MainFrame& frame() { return *application->frame(); }
    QTreeView& tree() { return *frame().tree(); }
    views::CardPane& pane() { return views().cardPane(); }

    // Lets the event loop wait once, as it does between two things a user does; the idle
    // update runs then.
    static void untilIdle() {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void select(std::uint32_t id) {
        views().selectById(id, true);
        settle();
    }

    std::string storedNumber(std::uint32_t id) {
        const auto content = views().records().readCard(id);
        store::PayloadBuffer payload;
        payload.attachForReading(content->payload.data(), content->payload.size());
        return payload.getTextCopy(kAccountNumber).value_or("");
    }
};


}  // namespace stashfolio::app
