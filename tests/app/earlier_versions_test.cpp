// Earlier versions and the journal as the desktop program's user meets them: File > Restore an
// earlier version… with its list, and the question about cards a sync tool overwrote when a
// wallet opens.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "app/application_fixture.h"
#include "app/earlier_versions.h"
#include "app/main_frame.h"
#include "platform/file_keeper.h"
#include "platform/posix_file_system.h"
#include "store/text.h"
#include "support/recording_host.h"
#include "ui/commands/command_ids.h"

namespace stashfolio::app {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> cardNames(store::WalletFile& wallet, const forms::FormCatalog& forms) {
    store::WalletRecords records(wallet, forms);
    std::vector<std::string> names;
    for (const auto& card : records.listAll().cards) names.push_back(store::utf16ToUtf8(card.name()));
    return names;
}

class EarlierVersionsTest : public ApplicationTest {
protected:
    std::string walletPath = config.file("home.stw");
    std::string dataFolder = config.file(".local/share/stashfolio");

    // The start makes a new, empty wallet at walletPath.
    void answerForANewWallet() {
        startAnswer = options::StartChoice::CreateWallet;
        chosenPath = QString::fromStdString(walletPath);
        newPassword = kPassword;
        messages.answers = {ui::MessageAnswer::No};  // no default categories
    }

    bool shown(std::uint32_t textId) const {
        return std::any_of(messages.shown.begin(), messages.shown.end(),
                           [&](const auto& box) { return box.box.textId == textId; });
    }
};

TEST_F(EarlierVersionsTest, TheFileMenuListsTheVersionsAndRestoresTheChosenOne) {
    answerForANewWallet();
    Application application(seams());
    ASSERT_TRUE(application.start({}));
    settle();
    ASSERT_TRUE(application.wallet().isOpen());
    store::WalletRecords records(application.wallet(), application.forms());
    const std::uint32_t category = records.addCategory("Bank", 502, 0, 61);
    store::CardRecord card;
    card.setCategory(category);
    card.setForm(500);
    card.setName(store::utf8ToUtf16("Visa"));
    const std::uint32_t id = records.writeCard(card, {});
    ASSERT_NE(id, 0u);
    clock.advanceSeconds(2);
    ASSERT_TRUE(records.renameCard(id, "Visa gold"));
    messages.shown.clear();

    QAction* entry = menuBarEntry(*application.frame()->menuBar(), ui::commands::kRestoreVersion);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&Restore an earlier version…"));
    EXPECT_TRUE(entry->isEnabled());

    QStringList cardColumn;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<EarlierVersionsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        EXPECT_EQ(dialog->parentWidget(), application.frame());
        QTreeWidget* list = dialog->list();
        for (int row = 0; row < list->topLevelItemCount(); ++row) cardColumn << list->topLevelItem(row)->text(2);
        // The newest version holds the card before its rename.
        list->setCurrentItem(list->topLevelItem(0));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("&Restore")) button->click();
        }
    });
    poll.start();
    entry->trigger();
    settle();

    EXPECT_EQ(cardColumn.size(), 2);  // before the first change, and before the rename
    EXPECT_EQ(cardColumn.value(0), QStringLiteral("1"));
    EXPECT_EQ(cardNames(application.wallet(), application.forms()), std::vector<std::string>{"Visa"});
    EXPECT_TRUE(shown(EarlierVersions::kRestored));
    EXPECT_FALSE(application.wallet().isLocked());
}

TEST_F(EarlierVersionsTest, OpeningAWalletOffersBackTheCardsASyncToolOverwrote) {
    platform::PosixFileSystem files;
    {
        // This computer writes a card; then the sync tool puts its older copy in the wallet's place.
        platform::FileKeeper keeper(dataFolder, {}, clock);
        testing::RecordingHost host;
        store::WalletFile wallet(store::WalletServices{files, clock, host, nullptr, &keeper});
        forms::FormCatalog forms;
        store::WalletRecords records(wallet, forms);
        ASSERT_EQ(wallet.open(walletPath, kPassword), store::OpenResult::Created);
        const std::uint32_t category = records.addCategory("Bank", 502, 0, 61);
        wallet.close();
        fs::copy_file(walletPath, walletPath + ".synced");
        ASSERT_EQ(wallet.open(walletPath, kPassword), store::OpenResult::Opened);
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(500);
        card.setName(store::utf8ToUtf16("Visa"));
        ASSERT_NE(records.writeCard(card, {}), 0u);
        wallet.close();
        fs::rename(walletPath + ".synced", walletPath);
    }
    messages.answers = {ui::MessageAnswer::Yes};
    Application application(seams());
    ASSERT_TRUE(application.start(QString::fromStdString(walletPath)));
    settle();
    ASSERT_TRUE(application.wallet().isOpen());
    ASSERT_FALSE(messages.shown.empty());
    const auto& question = messages.shown.front().box;
    EXPECT_EQ(question.textId, EarlierVersions::kOneMissingCard);
    EXPECT_EQ(question.text, QStringLiteral("1 card written on this computer is missing from the wallet; a sync "
                                            "tool probably overwrote it.\n\nRestore it now?"));
    EXPECT_EQ(cardNames(application.wallet(), application.forms()), std::vector<std::string>{"Visa"});
}

TEST_F(EarlierVersionsTest, ABackupsFolderThatCannotBeWrittenIsSaidOnceAndEveryChangeIsSaved) {
    fs::create_directories(dataFolder);
    std::ofstream(dataFolder + "/backups") << "a file where the folder goes";
    answerForANewWallet();
    Application application(seams());
    ASSERT_TRUE(application.start({}));
    settle();
    messages.shown.clear();
    store::WalletRecords records(application.wallet(), application.forms());
    const std::uint32_t category = records.addCategory("Bank", 502, 0, 61);
    ASSERT_NE(category, 0u);
    ASSERT_TRUE(records.renameCategory(category, "Bank accounts"));
    ASSERT_NE(records.addCategory("Shops", 502, 0, 61), 0u);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.textId, EarlierVersions::kBackupsOff);
    EXPECT_TRUE(messages.shown[0].box.text.contains(QString::fromStdString(dataFolder + "/backups")));
    EXPECT_EQ(records.listCategories().size(), 2u);
}

}  // namespace
}  // namespace stashfolio::app
