#include "app/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QListView>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ui/commands/command_ids.h"
#include "app/main_frame.h"
#include "app/inactivity_lock.h"
#include "app/mru_list.h"
#include "store/format.h"
#include "store/settings_blocks.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"
#include "app/settings_store.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "support/temp_folder.h"
#include "app/application_fixture.h"
#include "options/first_run_guide.h"

namespace stashfolio::app {
namespace {

TEST_F(ApplicationTest, WithoutTheResourceLibraryItSaysSoAndEnds) {
    ApplicationSeams withoutLibrary = seams();
    withoutLibrary.loadLibrary = [] { return std::unique_ptr<ui::ResourceLibrary>(); };
    Application application(withoutLibrary);
    EXPECT_FALSE(application.start({}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.caption, "Error");
    EXPECT_TRUE(messages.shown[0].box.text.contains("libstashfolioprores.so"));
    EXPECT_EQ(application.frame(), nullptr);
}

TEST_F(ApplicationTest, TheGuideGreetsTheFirstRunOnlyUnlessShiftIsHeld) {
    {
        Application first(seams());
        ASSERT_TRUE(first.start({}));
        EXPECT_EQ(guidesShown, 1);
        ASSERT_NE(first.frame(), nullptr);
        EXPECT_TRUE(first.frame()->isVisible());
        EXPECT_NE(first.frame()->menuBar(), nullptr);
        // The settings file is looked for after the shut-down. The second start finds it, so
        // neverSaved() is false and the guide count stays at 1.
        first.shutDown();
    }
    EXPECT_TRUE(std::filesystem::exists(config.path() / "stashfolio" / "registry.reg"));
    {
        Application second(seams());
        ASSERT_TRUE(second.start({}));
        EXPECT_EQ(guidesShown, 1);
        EXPECT_FALSE(second.settings()->neverSaved());
    }
    // The shift seam reads this field when it is called, so the third start sees the key held and
    // the count goes from 1 to 2 although settings exist.
    shift = true;
    Application third(seams());
    ASSERT_TRUE(third.start({}));
    EXPECT_EQ(guidesShown, 2);
}

TEST_F(ApplicationTest, TheWalletOnTheCommandLineIsOpenedLocked) {
    // A wallet made by the store, then named on the command line.
    {
        Application maker(seams());
        ASSERT_TRUE(maker.start({}));
        messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};  // protected default categories
        ASSERT_EQ(maker.wallet().open(config.file("home.stw"), "secret"), store::OpenResult::Created);
        forms::FormCatalog forms;
        store::WalletRecords records(maker.wallet(), forms);
        for (const auto& category : records.listCategories()) {
            store::CardRecord card;
            card.setCategory(category.id());
            card.setForm(category.defaultForm());
            card.setName(u"A card");
            ASSERT_NE(records.writeCard(card, {}), 0u);
        }
        maker.shutDown();
    }
    Application application(seams());
    ASSERT_TRUE(application.start(QString::fromStdString(config.file("home.stw"))));
    EXPECT_TRUE(application.wallet().isOpen());
    EXPECT_TRUE(application.wallet().isLocked());
    QApplication::processEvents();

    // The tree shows the wallet as root with its categories by name, the root selected.
    QTreeView* tree = application.frame()->tree();
    const QAbstractItemModel* model = tree->model();
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->data(root).toString(), "home.stw");
    EXPECT_EQ(tree->currentIndex(), root);
    ASSERT_EQ(model->rowCount(root), 4);
    QStringList names;
    for (int row = 0; row < 4; ++row) names << model->data(model->index(row, 0, root)).toString();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    // The contents view lists the root's children: the categories.
    EXPECT_EQ(application.frame()->contents()->model()->rowCount(), 4);
    // A protected category of the locked wallet does not open.
    const QModelIndex first = model->index(0, 0, root);
    tree->expand(first);
    EXPECT_FALSE(tree->isExpanded(first));
}

// Started in the wallet's folder with its bare name, as a file manager or a terminal does, the
// program remembers the wallet by its whole path.
TEST_F(ApplicationTest, AWalletNamedRelativelyIsRememberedByItsWholePath) {
    {
        Application maker(seams());
        ASSERT_TRUE(maker.start({}));
        ASSERT_EQ(maker.wallet().open(config.file("here.stw"), "secret"), store::OpenResult::Created);
        maker.shutDown();
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(config.path());
    Application application(seams());
    const bool started = application.start(QStringLiteral("here.stw"));
    std::filesystem::current_path(before);
    ASSERT_TRUE(started);
    QApplication::processEvents();
    ASSERT_TRUE(application.wallet().isOpen());
    ASSERT_TRUE(application.recentWallets().entry(0));
    EXPECT_EQ(application.recentWallets().entry(0)->path, config.file("here.stw"));
}

// As a new user: no settings, a wallet made through the start choice, the program closed and
// started again, then locking, unlocking and the inactivity lock.
TEST_F(ApplicationTest, ANewUserMakesAWalletAndComesBackToIt) {
    const std::string path = config.file("first.stw");
    {
        startAnswer = options::StartChoice::CreateWallet;
        chosenPath = QString::fromStdString(path);
        newPassword = kPassword;
        messages.answers = {ui::MessageAnswer::No};  // no default categories
        Application first(seams());
        ASSERT_TRUE(first.start({}));
        QApplication::processEvents();
        ASSERT_TRUE(first.wallet().isOpen());
        EXPECT_FALSE(first.wallet().isLocked());
        EXPECT_EQ(first.frame()->tree()->model()->index(0, 0).data().toString(), "first.stw");
        EXPECT_EQ(first.recentWallets().entry(0)->path, path);
        EXPECT_TRUE(first.recentWallets().entry(0)->password.view().empty());  // caching is off
        // The options sheet would set these: ask at opening, lock after 5 idle minutes.
        store::SecuritySettings security{};
        ASSERT_TRUE(first.wallet().getSettings(&security, nullptr, nullptr));
        security[store::security::kAskPasswordAtOpen] = 1;
        security[store::security::kAutoLockOn] = 1;
        security[store::security::kAutoLockMinutes] = 5;
        ASSERT_TRUE(first.wallet().setSettings(&security, nullptr, nullptr));
        first.shutDown();
    }
    startAnswer = options::StartChoice::Leave;
    startChoices = 0;
    passwordGiven = true;
    Application again(seams());
    ASSERT_TRUE(again.start({}));
    QApplication::processEvents();
    EXPECT_EQ(startChoices, 0);
    EXPECT_EQ(passwordPrompts, 1);  // the recent wallet asked for its password
    ASSERT_TRUE(again.wallet().isOpen());
    EXPECT_EQ(again.wallet().path(), path);
    EXPECT_FALSE(again.wallet().isLocked());

    again.route(ui::commands::kLock);
    QApplication::processEvents();
    EXPECT_TRUE(again.wallet().isLocked());
    again.route(ui::commands::kLockToggle);
    QApplication::processEvents();
    EXPECT_EQ(passwordPrompts, 2);
    EXPECT_FALSE(again.wallet().isLocked());

    clock.advanceSeconds(4 * 60);
    again.route(ui::commands::kNotesTextSize2);  // a command counts as activity
    clock.advanceSeconds(4 * 60 + 59);
    again.inactivityLock().tick();
    EXPECT_FALSE(again.wallet().isLocked());
    clock.advanceSeconds(1);
    again.inactivityLock().tick();
    QApplication::processEvents();
    EXPECT_TRUE(again.wallet().isLocked());
}

// The first-run guide, driven through its own buttons and check box as a new user goes
// through it; true when the offer of the automatic lock was taken.
bool goThroughTheGuide(const ui::ResourceLibrary& library, bool tickTheOffer) {
    auto guide = options::FirstRunGuide::create(library, nullptr);
    if (!guide) return false;
    QDialog& dialog = guide->dialog();
    QTimer::singleShot(0, &dialog, [&] {
        for (int page = 1; page < options::FirstRunGuide::kPageCount; ++page) {
            QTest::mouseClick(ui::control<QPushButton>(&dialog, options::FirstRunGuide::kNextButton), Qt::LeftButton);
        }
        auto* offer = ui::control<QCheckBox>(&dialog, options::FirstRunGuide::kAutomaticLockBox);
        if (offer && tickTheOffer) QTest::mouseClick(offer, Qt::LeftButton);
        QTest::mouseClick(ui::control<QPushButton>(&dialog, options::FirstRunGuide::kOkButton), Qt::LeftButton);
    });
    guide->exec();
    return guide->automaticLockChosen();
}

// A new user goes through the guide, ticking its offer of the automatic lock or not, and
// makes a wallet; the security settings of the open wallet.
class FirstRunLockTest : public ApplicationTest {
protected:
    std::unique_ptr<Application> application;

    store::SecuritySettings firstRunMakingAWallet(bool tickTheOffer) {
        guideAnswer = [tickTheOffer](const ui::ResourceLibrary& library) {
            return goThroughTheGuide(library, tickTheOffer);
        };
        startAnswer = options::StartChoice::CreateWallet;
        chosenPath = QString::fromStdString(config.file("first.stw"));
        newPassword = kPassword;
        messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::No};  // no default categories
        application = std::make_unique<Application>(seams());
        store::SecuritySettings security{};
        EXPECT_TRUE(application->start({}));
        QApplication::processEvents();
        EXPECT_EQ(guidesShown, 1);
        EXPECT_TRUE(application->wallet().isOpen());
        EXPECT_FALSE(application->wallet().isLocked());
        EXPECT_TRUE(application->wallet().getSettings(&security, nullptr, nullptr));
        return security;
    }

    // Idles one second short of the wallet's minutes, then that second too.
    bool locksWhenIdle(std::uint32_t minutes) {
        clock.advanceSeconds(static_cast<std::int64_t>(minutes) * 60 - 1);
        application->inactivityLock().tick();
        if (application->wallet().isLocked()) {
            ADD_FAILURE() << "locked a second early";
            return false;
        }
        clock.advanceSeconds(1);
        application->inactivityLock().tick();
        QApplication::processEvents();
        return application->wallet().isLocked();
    }
};

TEST_F(FirstRunLockTest, ANewWalletDoesNotLockItselfUnlessTheGuidesOfferWasTaken) {
    const store::SecuritySettings security = firstRunMakingAWallet(false);
    EXPECT_EQ(security[store::security::kAutoLockOn], 0u);
    EXPECT_FALSE(locksWhenIdle(20));
}

TEST_F(FirstRunLockTest, TheTakenOfferMakesTheNextWalletLockItselfAfterItsMinutes) {
    const store::SecuritySettings security = firstRunMakingAWallet(true);
    EXPECT_EQ(security[store::security::kAutoLockOn], 1u);
    EXPECT_EQ(security[store::security::kAutoLockMinutes], 20u);
    EXPECT_TRUE(locksWhenIdle(20));

    // Only the wallet that came next: one made after it keeps the default.
    chosenPath = QString::fromStdString(config.file("second.stw"));
    application->route(ui::commands::kNewWallet);
    QApplication::processEvents();
    ASSERT_EQ(application->wallet().path(), config.file("second.stw"));
    store::SecuritySettings second{};
    ASSERT_TRUE(application->wallet().getSettings(&second, nullptr, nullptr));
    EXPECT_EQ(second[store::security::kAutoLockOn], 0u);
}

TEST_F(ApplicationTest, WithCachingOnTheRecentWalletOpensWithItsSealedPassword) {
    const std::string path = config.file("cached.stw");
    {
        Application setup(seams());
        ASSERT_TRUE(setup.start({}));  // the user leaves the start choice
        setup.settings()->setPasswordCaching(true);
        setup.shutDown();
    }
    {
        startAnswer = options::StartChoice::CreateWallet;
        chosenPath = QString::fromStdString(path);
        newPassword = kPassword;
        messages.answers = {ui::MessageAnswer::No};
        Application first(seams());
        ASSERT_TRUE(first.start({}));
        QApplication::processEvents();
        store::SecuritySettings security{};
        ASSERT_TRUE(first.wallet().getSettings(&security, nullptr, nullptr));
        security[store::security::kAskPasswordAtOpen] = 1;
        ASSERT_TRUE(first.wallet().setSettings(&security, nullptr, nullptr));
        first.shutDown();
    }
    std::ifstream settingsFile(config.file("stashfolio/registry.reg"), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(settingsFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("MRU1Pass"), std::string::npos);
    EXPECT_EQ(stored.find(kPassword), std::string::npos);  // sealed, never in the clear

    Application again(seams());
    ASSERT_TRUE(again.start({}));
    QApplication::processEvents();
    EXPECT_EQ(passwordPrompts, 0);
    EXPECT_TRUE(again.wallet().isOpen());
    EXPECT_FALSE(again.wallet().isLocked());
}

// Damage in the middle of a wallet hides the records behind it from the tree: the program
// says so once each time the wallet is opened, and offers the rebuild.
TEST_F(ApplicationTest, DamageThatHidesRecordsIsSaidOncePerOpenWithTheRebuildOffered) {
    const std::string path = config.file("damaged.stw");
    {
        Application maker(seams());
        ASSERT_TRUE(maker.start({}));
        messages.answers = {ui::MessageAnswer::No};  // no default categories
        ASSERT_EQ(maker.wallet().open(path, kPassword), store::OpenResult::Created);
        forms::FormCatalog forms;
        store::WalletRecords records(maker.wallet(), forms);
        ASSERT_NE(records.addCategory("Home", 500, 0, 1), 0u);
        store::CardRecord card;
        card.setCategory(records.addCategory("Work", 500, 0, 1));
        card.setForm(500);
        card.setName(u"Door");
        ASSERT_NE(records.writeCard(card, {}), 0u);
        maker.shutDown();
    }
    // The second category's tag broken: it and its card are hidden.
    const std::size_t work = store::format::kHeaderSize + store::format::kRecordSize;
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(work));
        file.put('\0');
    }
    const auto hidden = std::filesystem::file_size(path) - work;
    const std::string copy = config.file("damaged_new.stw");
    messages.shown.clear();
    const auto damageBoxes = [this] {
        return std::count_if(messages.shown.begin(), messages.shown.end(),
                             [](const auto& shown) { return shown.box.textId == 25140; });
    };

    Application application(seams());
    ASSERT_TRUE(application.start(QString::fromStdString(path)));
    settle();
    ASSERT_EQ(damageBoxes(), 1);
    const ui::MessageBoxRequest& box = messages.shown.front().box;
    EXPECT_EQ(box.text.toStdString(),
              std::to_string(hidden) + " bytes of this wallet after offset " + std::to_string(work) +
                  " could not be read, so the cards there are hidden. Rebuild the wallet now? The rebuild writes a "
                  "repaired copy beside the wallet, which you can then open; the wallet itself stays as it is.");
    EXPECT_EQ(box.caption, "Stashfolio Pro");
    EXPECT_EQ(box.style, (ui::MessageStyle{ui::MessageButtons::YesNo, ui::MessageIcon::Warning}));
    EXPECT_EQ(messages.shown.front().owner, application.frame());
    QTreeView* tree = application.frame()->tree();
    const QModelIndex root = tree->model()->index(0, 0);
    ASSERT_EQ(tree->model()->rowCount(root), 1);

    // The answer was no: nothing is written, and reading the wallet again says nothing more.
    tree->setCurrentIndex(tree->model()->index(0, 0, root));
    settle();
    EXPECT_EQ(damageBoxes(), 1);
    EXPECT_FALSE(std::filesystem::exists(copy));

    // Opened anew, the wallet says it again; yes writes the repaired copy, which holds the
    // hidden card (its category's broken record is lost).
    chosenPath = QString::fromStdString(path);
    messages.answers = {ui::MessageAnswer::Yes};
    application.route(ui::commands::kOpenWallet);
    settle();
    EXPECT_EQ(damageBoxes(), 2);
    EXPECT_EQ(messages.shown.back().box.textId, 590u);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(messages.shown.back().box.text.endsWith("Categories processed: 1\nCards processed: 1"));
}

TEST_F(ApplicationTest, AForeignSettingsFileNeverStopsTheProgram) {
    std::filesystem::create_directories(config.path() / "stashfolio");
    {
        std::ofstream junk(config.file("stashfolio/registry.reg"), std::ios::binary);
        // The section holds a text value, a two-byte value and a line that is no entry at all. The
        // start has to succeed, and the layout has to equal a default one instead of a half-read
        // one.
        junk << "[SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro]\n\"Windows\"=sz:\"not a record\"\n"
             << "\"Version\"=hex:01,02\n\x01\x02garbage\n";
    }
    Application application(seams());
    ASSERT_TRUE(application.start({}));
    EXPECT_EQ(application.settings()->layout(), WindowLayout{});
}

// The program registers its two file types with the desktop's devices as it starts, and its
// device manager entry is greyed until the desktop has a device manager, which then opens on
// the device.
TEST_F(ApplicationTest, TheDeviceManagerEntryFollowsTheDesktop) {
    devices.addDevice("MY STICK", "/media/ann/MY STICK");
    Application application(seams());
    ASSERT_TRUE(application.start({}));
    EXPECT_EQ(devices.conversions.size(), 2u);
    EXPECT_TRUE(devices.conversions.contains(".stw") && devices.conversions.contains(".ccd"));
    EXPECT_GT(devices.enumerationCalls, 0);

    QAction* entry = nullptr;
    QMenu* menu = nullptr;
    for (QMenu* candidate : application.frame()->menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : candidate->actions()) {
            if (action->data().toInt() == ui::commands::kDeviceManager) std::tie(menu, entry) = std::pair(candidate, action);
        }
    }
    ASSERT_NE(entry, nullptr);
    emit menu->aboutToShow();
    EXPECT_FALSE(entry->isEnabled());
    application.route(ui::commands::kDeviceManager);
    EXPECT_TRUE(devices.managerFolders.empty());

    devices.deviceManager = "/opt/Device Tools/manager";
    emit menu->aboutToShow();
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_EQ(devices.managerFolders, std::vector<QString>{"/media/ann/MY STICK"});
}

}  // namespace
}  // namespace stashfolio::app
