#include "app/shell_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "ui/commands/command_ids.h"
#include "app/idle_update.h"
#include "app/main_frame.h"
#include "app/menu_builder.h"
#include "platform/registry_store.h"
#include "store/wallet_file.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"
#include "support/recording_host.h"

namespace stashfolio::app {
namespace {

namespace c = ui::commands;

// Just the last suffix is cut, so "archive.tar.stw" keeps its ".tar", and a dot in a folder name
// such as "some.one" does not shorten a file that has no suffix. With no wallet open the path is
// ignored.
TEST(WindowTitleTest, NamesTheWalletWithoutItsExtension) {
    const QString program = QStringLiteral("Stashfolio Pro");
    EXPECT_EQ(windowTitleFor(true, "/home/someone/Wallets/private.stw", program), "private - Stashfolio Pro");
    EXPECT_EQ(windowTitleFor(true, "/home/someone/archive.tar.stw", program), "archive.tar - Stashfolio Pro");
    EXPECT_EQ(windowTitleFor(true, "/home/some.one/wallet", program), "wallet - Stashfolio Pro");
    EXPECT_EQ(windowTitleFor(false, "/home/someone/private.stw", program), program);
}

class ShellCommandsTest : public ::testing::Test {
protected:
    testing::MemoryFileSystem files;
    testing::FakeClock clock;
    testing::RecordingHost host;
    // Built from the three doubles above, which therefore have to be declared before it: members
    // are constructed in declaration order.
    store::WalletFile wallet{store::WalletServices{files, clock, host}};
    platform::MemoryRegistry registry;
    SettingsStore settings{registry, clock, [](std::uint32_t) { return std::string(); }};
    PaneFacts panes;
    int rebuilds = 0;
    std::unique_ptr<ShellCommands> commands;
    // The second callback reads the commands pointer when it is called, not now. That breaks a
    // circle: ShellCommands needs actions at construction, and actions need ShellCommands to route
    // to. The pointer is null until SetUp fills it.
    CommandActions actions{[](int id) { return QString::number(id); },
                           [this](int command) { commands->route(command); }};
    std::unique_ptr<MainFrame> frame;

    void SetUp() override {
        settings.loadPlacement();
        frame = std::make_unique<MainFrame>(MainFrameServices{
            settings, [](int id) { return QString::number(id); },
            [this](int command) { return actions.action(command); }, [](int) { return QIcon(); },
            QIcon()});
        commands = std::make_unique<ShellCommands>(ShellCommandServices{
            *frame, wallet, actions, panes, nullptr, [] {}, [this] { ++rebuilds; }, [] {}, {}, {}, {}, {}, {}, {}});
        frame->show();
        QApplication::setActiveWindow(frame.get());
        // Qt reports a focus widget only for an active window, so focus() depends on this. A fatal
        // failure here makes the framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    void openWallet() {
        host.answers = {false};
        ASSERT_EQ(wallet.open("/w.stw", "secret"), store::OpenResult::Created);
    }
    void focus(QWidget* widget) {
        widget->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }
};

TEST_F(ShellCommandsTest, FocusKindsFollowTheFocusedPane) {
    frame->setRightSide(RightSide::Card);
    auto* renameBox = new QLineEdit(frame->tree()->viewport());
    renameBox->show();
    const std::pair<QWidget*, commands::FocusKind> cases[] = {
        {frame->tree(), commands::FocusKind::Tree},         {frame->notes(), commands::FocusKind::Notes},
        {frame->cardPane(), commands::FocusKind::CardPane}, {renameBox, commands::FocusKind::Other},
    };
    for (const auto& [widget, kind] : cases) {
        focus(widget);
        EXPECT_EQ(focusKindOf(*frame, widget), kind) << widget->objectName().toStdString();
    }
    EXPECT_TRUE(isLabelEditor(*frame, renameBox));
    EXPECT_FALSE(isLabelEditor(*frame, frame->notes()));
    frame->setRightSide(RightSide::Contents);
    focus(frame->contents());
    EXPECT_EQ(focusKindOf(*frame, frame->contents()), commands::FocusKind::Contents);
    EXPECT_EQ(focusKindOf(*frame, nullptr), commands::FocusKind::Other);
}

TEST_F(ShellCommandsTest, UnavailableCommandsAreDropped) {
    focus(frame->tree());
    commands->route(c::kLock);  // no wallet is open
    EXPECT_FALSE(wallet.isOpen());
    openWallet();
    ASSERT_FALSE(wallet.isLocked());
    commands->route(c::kLock);
    EXPECT_TRUE(wallet.isLocked());
}

TEST_F(ShellCommandsTest, TheRebuildNeedsOnlyAnOpenWallet) {
    commands->route(c::kRebuild);
    EXPECT_EQ(rebuilds, 0);
    openWallet();
    // No pane has the focus now, yet the count goes from 0 to 1; the earlier call without a wallet
    // left it at 0.
    frame->clearFocus();
    commands->route(c::kRebuild);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ShellCommandsTest, TheRenameBoxTakesCopyBeforeTheCommandTable) {
    openWallet();
    auto* renameBox = new QLineEdit(frame->tree()->viewport());
    renameBox->setText("Visa card");
    // Four characters from position 0 of "Visa card" are what the clipboard must hold afterwards.
    renameBox->setSelection(0, 4);
    renameBox->show();
    focus(renameBox);
    QApplication::clipboard()->clear();
    commands->route(c::kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "Visa");
    // With nothing selected the copy is not available to the rename box.
    renameBox->deselect();
    // A marker text: a copy that ran after all would replace it.
    QApplication::clipboard()->setText("unchanged");
    commands->route(c::kCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");
}

TEST_F(ShellCommandsTest, InsertCommandsReachTheNotesButNotTheTree) {
    openWallet();
    frame->setRightSide(RightSide::Card);
    panes.treeCard = true;
    focus(frame->notes());
    commands->route(c::kInsertWebPrefix);
    EXPECT_EQ(frame->notes()->toPlainText(), "www.");
    focus(frame->tree());
    commands->route(c::kInsertWebPrefix);  // not in the command table: nothing happens
    EXPECT_EQ(frame->notes()->toPlainText(), "www.");
}

TEST_F(ShellCommandsTest, ToggleHiddenSetsTheToolbarButton) {
    openWallet();
    panes.treeCard = panes.paneCard = panes.hasHiddenFields = true;
    focus(frame->tree());
    commands->route(c::kToggleHidden);
    EXPECT_TRUE(actions.action(c::kShowHiddenButton)->isChecked());
    // Depends on the state left by the first route: the same command checks the button, then
    // unchecks it.
    commands->route(c::kToggleHidden);
    EXPECT_FALSE(actions.action(c::kShowHiddenButton)->isChecked());
}

TEST_F(ShellCommandsTest, IdleUpdateFollowsAvailabilityAndThePane) {
    // The text lookup knows one id and returns an empty string for others, so the expected titles
    // can come from the program name alone.
    IdleUpdate idle(*frame, wallet, actions, *commands, panes, [](int id) {
        return id == IdleUpdate::kProgramNameText ? QStringLiteral("Stashfolio Pro") : QString();
    });
    focus(frame->tree());
    idle.run();
    EXPECT_EQ(frame->windowTitle(), "Stashfolio Pro");
    EXPECT_FALSE(actions.action(c::kLockToggle)->isEnabled());
    EXPECT_TRUE(actions.action(c::kNewWallet)->isEnabled());

    openWallet();
    // Clearing viewMode is what makes the edit mode button checked after the next run().
    panes.viewMode = false;
    idle.run();
    EXPECT_EQ(frame->windowTitle(), "w - Stashfolio Pro");
    EXPECT_TRUE(actions.action(c::kLockToggle)->isEnabled());
    EXPECT_TRUE(actions.action(c::kEditModeButton)->isChecked());
}

}  // namespace
}  // namespace stashfolio::app
