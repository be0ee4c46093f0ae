#include "app/wallet_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/inactivity_lock.h"
#include "app/mru_list.h"
#include "app/status_bar.h"
#include "app/wallet_views_fixture.h"
#include "store/wallet_records.h"
#include "sync/file_dialog_parts.h"
#include "views/card_pane.h"
#include "views/card_properties_sheet.h"
#include "views/contents_model.h"

namespace stashfolio::app {
namespace {

using WalletCommandsTest = WalletViewsTest;

std::vector<std::uint32_t> shownIds(const ui::RecordingMessageLayer& boxes) {
    std::vector<std::uint32_t> ids;
    for (const auto& shown : boxes.shown) ids.push_back(shown.box.textId);
    return ids;
}

TEST_F(WalletCommandsTest, DeletingACardAsksFirstAndCuttingDoesNot) {
    select(current);
    tree().setFocus();
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::No};
    application->route(c::kDelete);
    EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kDeleteCardQuestion});
    EXPECT_TRUE(views().records().readCardRecord(current));
    const ui::MessageBoxRequest& question = messages.shown.front().box;
    EXPECT_EQ(question.text, "Delete the card \"Current\"? This cannot be undone.");
    EXPECT_EQ(question.style.buttons, ui::MessageButtons::YesNoDefaultNo);  // Enter keeps the card

    messages.answers = {ui::MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_FALSE(views().records().readCardRecord(current));
    EXPECT_FALSE(views().treeModel().indexOfId(current).isValid());
    EXPECT_NE(pane().cardId(), current);  // the pane let go of it without writing it back
    EXPECT_FALSE(views().records().readCardRecord(current));
}

// A name typed into the pane and not yet stored is stored before the question, which names
// the card as the user sees it; No keeps the card, renamed.
TEST_F(WalletCommandsTest, TheDeleteQuestionNamesTheCardAsRenamedInThePane) {
    frame().show();
    select(current);
    pane().enterEditMode();
    settle();
    QLineEdit& editor = *pane().fieldEditor();
    ASSERT_EQ(pane().editRow(), 0);  // the name
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&editor, "Renamed");
    QTest::mouseClick(tree().viewport(), Qt::LeftButton, {},
                      tree().visualRect(views().treeModel().indexOfId(current)).center());
    ASSERT_EQ(QApplication::focusWidget(), &tree());
    messages.shown.clear();
    messages.answers = {ui::MessageAnswer::No};
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kDeleteCardQuestion});
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.front().box.text.toStdString(), "Delete the card \"Renamed\"? This cannot be undone.");
    ASSERT_TRUE(views().records().readCardRecord(current));
    EXPECT_EQ(views().records().readCardRecord(current)->name(), u"Renamed");
}

TEST_F(WalletCommandsTest, DeletingAProtectedCategoryOfALockedWalletNeedsThePasswordBeforeTheQuestion) {
    select(plain);
    tree().setFocus();
    views().selectById(vault, true);
    settle();
    passwordPrompts = 0;
    messages.shown.clear();
    application->route(c::kDelete);  // the password is refused: no question, nothing deleted
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(views().records().readCategory(vault));

    passwordGiven = true;
    messages.answers = {ui::MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kDeleteCategoryQuestion});
    EXPECT_TRUE(messages.shown.front().box.text.startsWith("Delete the category \"Vault\" and everything in it? Cards in it: 1."));
    EXPECT_EQ(messages.shown.front().box.style.buttons, ui::MessageButtons::YesNoDefaultNo);
    EXPECT_FALSE(views().records().readCategory(vault));
    EXPECT_FALSE(views().records().readCardRecord(secret));
    EXPECT_EQ(tree().currentIndex(), views().treeModel().rootIndex());
}

TEST_F(WalletCommandsTest, ALockWhileTheDeleteQuestionIsUpAsksForThePasswordAgain) {
    passwordGiven = true;
    select(plain);
    views().selectById(vault, true);  // unlocks the wallet with the password
    settle();
    ASSERT_FALSE(application->wallet().isLocked());
    passwordPrompts = 0;
    boxes.whileShown = [this](const ui::MessageBoxRequest&) {
        application->wallet().lock();  // the inactivity lock fires meanwhile
        passwordGiven = false;
    };
    messages.answers = {ui::MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_EQ(passwordPrompts, 1);  // after the question, not before it
    EXPECT_TRUE(views().records().readCategory(vault));
}

TEST_F(WalletCommandsTest, ANewCardGoesIntoTheSelectedCategoryAndOpensForEditing) {
    chosenForm = kBankForm;
    // Each case names a selection, how to make it and the category the card must land in; 0 means
    // that no card is made.
    const struct {
        const char* selection;
        std::function<void()> select;
        std::uint32_t category;
    } cases[] = {
        {"a card in the tree", [this] { select(savings); }, plain},
        {"a category in the tree", [this] { select(plain); }, plain},
        {"a category icon with the root selected",
         [this] {
             // The tree stands on the root, which alone would give no card; only the current icon
             // of the contents view leads to Banking.
             select(0);
             frame().contents()->setCurrentIndex(views().contentsModel().indexOfId(plain));
             frame().contents()->setFocus();
         },
         plain},
        {"the root and no icon", [this] { select(0); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        c.select();
        // Taken anew in each pass because the cards add up: Banking goes from 2 to 3, 4 and 5 in
        // the first three cases and stays at 5 in the last.
        const auto before = views().records().countCardsInCategory(plain);
        // The loop variable c does not hide the namespace c here: a name before :: is looked up
        // among namespaces, types and templates only.
        application->route(c::kNewCard);
        settle();
        if (c.category == 0) {
            EXPECT_EQ(views().records().countCardsInCategory(plain), before);
            continue;
        }
        EXPECT_EQ(chooserOffered, kBankForm);  // the category's default form
        EXPECT_EQ(views().records().countCardsInCategory(plain), before + 1);
        ASSERT_TRUE(pane().holdsCard());
        EXPECT_TRUE(pane().isEditMode());
        EXPECT_EQ(pane().editRow(), 0);
        // The provisional name comes up selected, so that the first key typed replaces it.
        EXPECT_EQ(pane().fieldEditor()->selectedText(), "New card");
        EXPECT_EQ(views().treeSelection().id(), pane().cardId());
    }
}

// In each recorded pair the second value is true for a category being made and false for one being
// changed; the first is what the dialog was opened with.
TEST_F(WalletCommandsTest, NewCategoryAndCategoryPropertiesGoThroughTheCategoryDialog) {
    select(0);
    categoryAnswer = CategoryEdit{"Travel", 12, false, kBankForm};
    application->route(c::kNewCategory);
    ASSERT_EQ(categoryDialogs.size(), 1u);
    EXPECT_TRUE(categoryDialogs[0].second);
    EXPECT_EQ(frame().contents()->model()->rowCount(), 3);  // the root lists the new category

    select(plain);
    tree().setFocus();
    categoryAnswer = CategoryEdit{"Everyday", 5, false, kBankForm};
    application->route(c::kProperties);
    ASSERT_EQ(categoryDialogs.size(), 2u);
    EXPECT_FALSE(categoryDialogs[1].second);
    // The dialog must start from the stored name, not from the answer waiting in categoryAnswer.
    EXPECT_EQ(categoryDialogs[1].first.name, "Banking");
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Everyday");
    EXPECT_EQ(views().treeModel().indexOfId(plain).data().toString(), "Everyday");
}

TEST_F(WalletCommandsTest, AChangedPasswordOpensTheWalletAndItsProtectedCards) {
    passwordGiven = true;
    newPassword = "new secret";
    application->route(c::kChangePassword);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().box.textId, WalletCommands::kPasswordChanged);
    // The old program has to let go of the file before another opens it, and what the checks below
    // find can then come only from the file.
    application.reset();

    application = std::make_unique<Application>(seams());
    ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
    settle();
    EXPECT_FALSE(application->wallet().checkPassword(kPassword, false));
    ASSERT_TRUE(application->wallet().checkPassword("new secret", true));
    EXPECT_EQ(storedNumber(secret), "99-99");  // re-enciphered under the new key
}

// With caching on, the recent wallet keeps the password it has now: the next start opens it
// with the new password, without asking.
TEST_F(WalletCommandsTest, AChangedPasswordReplacesTheCachedOne) {
    const std::string path = config.file("home.stw");
    application->settings()->setPasswordCaching(true);
    application->recentWallets().putInFront(path, kPassword);
    passwordGiven = true;
    newPassword = "new secret";
    application->route(c::kChangePassword);
    ASSERT_EQ(messages.shown.back().box.textId, WalletCommands::kPasswordChanged);
    ASSERT_TRUE(application->recentWallets().entry(0));
    EXPECT_EQ(application->recentWallets().entry(0)->password.view(), "new secret");
    application.reset();

    passwordPrompts = 0;
    application = std::make_unique<Application>(seams());
    ASSERT_TRUE(application->start({}));
    settle();
    EXPECT_EQ(passwordPrompts, 0);
    EXPECT_EQ(application->wallet().path(), path);
    EXPECT_FALSE(application->wallet().isLocked());
}

TEST_F(WalletCommandsTest, ACopyOrANewWalletNeverReplacesTheOpenWallet) {
    // Measured once, before the commands: the same number shows that the refused commands left the
    // file alone and that the copy at the end has the full length.
    const auto size = std::filesystem::file_size(config.file("home.stw"));
    for (const int command : {c::kSaveCopy, c::kNewWallet}) {
        SCOPED_TRACE(command);
        messages.shown.clear();
        chosenPath = QString::fromStdString(config.file("home.stw"));
        // Set so that the new wallet has a password at hand and only the refusal of the path stops
        // it.
        newPassword = "other";
        application->route(command);
        EXPECT_EQ(shownIds(messages), std::vector<std::uint32_t>{WalletCommands::kIsTheOpenWallet});
        EXPECT_TRUE(application->wallet().isOpen());
        EXPECT_EQ(std::filesystem::file_size(config.file("home.stw")), size);
    }
    chosenPath = QString::fromStdString(config.file("copy.stw"));
    application->route(c::kSaveCopy);
    EXPECT_EQ(std::filesystem::file_size(config.file("copy.stw")), size);
}

TEST_F(WalletCommandsTest, ACutCardPastedIntoAProtectedCategoryOfALockedWalletNeedsThePassword) {
    select(current);
    tree().setFocus();
    messages.shown.clear();
    application->route(c::kCut);
    settle();
    EXPECT_TRUE(messages.shown.empty());  // a cut asks nothing
    EXPECT_TRUE(views().records().readCardRecord(current));  // it leaves once pasted

    select(vault);  // refused: the wallet stays locked
    tree().setFocus();
    passwordPrompts = 0;
    application->route(c::kPaste);
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_EQ(views().records().countCardsInCategory(vault), 1u);

    passwordGiven = true;
    application->route(c::kPaste);
    settle();
    const auto cards = views().records().listCardRecords(vault);
    ASSERT_EQ(cards.size(), 2u);
    const auto pasted = std::find_if(cards.begin(), cards.end(), [](const auto& card) { return card.name() == u"Current"; });
    ASSERT_NE(pasted, cards.end());
    EXPECT_EQ(pasted->enciphered(), 1u);
    EXPECT_EQ(storedNumber(pasted->id()), "11-22");
    EXPECT_TRUE(views().treeModel().indexOfId(pasted->id()).isValid());
    EXPECT_FALSE(views().records().readCardRecord(current));
    EXPECT_FALSE(views().treeModel().indexOfId(current).isValid());
}

TEST_F(WalletCommandsTest, CopyAndDeleteInTheContentsViewKeepItsIconsAndCountInStep) {
    select(plain);
    QListView* list = frame().contents();
    list->setFocus();
    list->setCurrentIndex(views().contentsModel().indexOfId(savings));
    application->route(c::kCopy);
    application->route(c::kPaste);  // into the category of the selected card
    settle();
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(frame().statusPanel()->partText(1), "Cards: 3");
    const QModelIndex pasted = list->currentIndex();
    EXPECT_EQ(pasted.data().toString(), "Savings 2");

    messages.answers = {ui::MessageAnswer::Yes};
    application->route(c::kDelete);
    settle();
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(frame().statusPanel()->partText(1), "Cards: 2");
    EXPECT_EQ(list->currentIndex().row(), 0);  // the first icon is selected after a delete
}

TEST_F(WalletCommandsTest, ANewWalletReplacesAnotherFileOfThatName) {
    const std::string other = config.file("old.stw");
    { std::ofstream(other) << "an old file"; }
    chosenPath = QString::fromStdString(other);
    newPassword = "fresh";
    messages.answers = {ui::MessageAnswer::No};  // no default categories
    application->route(c::kNewWallet);
    settle();
    EXPECT_EQ(application->wallet().path(), other);
    EXPECT_FALSE(application->wallet().isLocked());
    EXPECT_EQ(application->recentWallets().entry(0)->path, other);
    EXPECT_EQ(application->recentWallets().entry(1)->path, config.file("home.stw"));
}

// The store asks about the new wallet before it has its path: the title names it already.
TEST_F(WalletCommandsTest, TheTitleNamesTheNewWalletWhileItsQuestionsAreAsked) {
    chosenPath = QString::fromStdString(config.file("fresh.stw"));
    newPassword = "fresh";
    std::vector<QString> titles;
    messages.onShow = [&](const ui::MessageBoxRequest&) {
        // A box waits for the user in an event loop of its own, where the idle update runs.
        QEventLoop shown;
        QTimer::singleShot(20, &shown, &QEventLoop::quit);
        shown.exec();
        titles.push_back(frame().windowTitle());
    };
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};  // default categories, not protected
    application->route(c::kNewWallet);
    messages.onShow = nullptr;
    settle();
    EXPECT_EQ(titles, std::vector<QString>(2, "fresh - Stashfolio Pro"));
    EXPECT_EQ(frame().windowTitle(), "fresh - Stashfolio Pro");
}

// Two names that differ only in letter case are two wallets: each keeps its own place in the
// recent list with its cached password, and the title names the one open.
TEST_F(WalletCommandsTest, NamesThatDifferInCaseAreTwoWallets) {
    application->settings()->setPasswordCaching(true);
    const struct {
        const char* name;
        const char* password;
    } made[] = {{"case.stw", "lower"}, {"Case.stw", "upper"}};
    for (const auto& wallet : made) {
        chosenPath = QString::fromStdString(config.file(wallet.name));
        newPassword = wallet.password;
        messages.answers = {ui::MessageAnswer::No};  // no default categories
        application->route(c::kNewWallet);
        settle();
        untilIdle();
        EXPECT_TRUE(frame().windowTitle().startsWith(QString::fromStdString(
            std::filesystem::path(wallet.name).stem().string() + " - ")))
            << frame().windowTitle().toStdString();
    }
    MruList& recent = application->recentWallets();
    ASSERT_EQ(recent.count(), 3);
    EXPECT_EQ(recent.entry(0)->path, config.file("Case.stw"));
    EXPECT_EQ(recent.entry(0)->password.view(), "upper");
    EXPECT_EQ(recent.entry(1)->path, config.file("case.stw"));
    EXPECT_EQ(recent.entry(1)->password.view(), "lower");
    EXPECT_EQ(recent.entry(2)->path, config.file("home.stw"));
}

TEST_F(WalletCommandsTest, TheFirstRecentWalletIsTheOpenOne) {
    ASSERT_EQ(application->recentWallets().entry(0)->path, config.file("home.stw"));
    // Only the list changes here, not the open wallet. The command goes by position: the first
    // entry stands for the wallet already open, whatever path it now holds.
    application->recentWallets().putInFront(config.file("elsewhere.stw"), "");
    application->route(c::kRecentWallet0);  // entry 0 now names another file: still nothing
    EXPECT_EQ(application->wallet().path(), config.file("home.stw"));
}

// Properties on a card opens the card properties sheet over the main window, from the tree (the
// card open in the pane) and from the contents view (a card that is not open); OK stores the
// layout picked, Cancel nothing.
TEST_F(WalletCommandsTest, PropertiesOnACardOpensTheSheetAndOkStoresWhatWasChosen) {
    const struct {
        const char* name;
        bool fromContents;
        bool ok;
        std::uint16_t layout;
    } cases[] = {
        {"the open card, OK", false, true, 2},
        {"a card of the contents view, Cancel", true, false, 2},
        {"a card of the contents view, OK", true, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame().activateWindow();  // back from the sheet before
        settle();
        if (c.fromContents) {
            select(plain);
            frame().contents()->setCurrentIndex(views().contentsModel().indexOfId(savings));
            frame().contents()->setFocus();
        } else {
            select(savings);
            tree().setFocus();
            settle();
            ASSERT_EQ(pane().cardId(), savings);
        }
        QString title;
        QTimer::singleShot(0, [&] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            title = sheet->windowTitle();
            auto* layout = ui::control<QComboBox>(sheet, views::CardPropertiesSheet::kLayoutList);
            ASSERT_NE(layout, nullptr);
            layout->setFocus();
            while (layout->currentIndex() < c.layout) QTest::keyClick(layout, Qt::Key_Down);
            QTest::mouseClick(ui::control<QPushButton>(sheet, c.ok ? 1 : 2), Qt::LeftButton);
        });
        application->route(c::kProperties);
        settle();
        EXPECT_EQ(title, "Card Properties - Savings");
        EXPECT_EQ(views().records().readCardRecord(savings)->u16(store::format::card::kFieldLayout),
                  c.ok ? c.layout : 2);
        if (!c.fromContents) {
            EXPECT_EQ(pane().card()->layout, c.layout);
        }
    }
}

// The wallet open and save dialogs, the program's own here, stay open with what was typed in
// them when the wallet locks under them.
TEST_F(WalletCommandsTest, TheWalletFileDialogsStayOpenWhenTheWalletLocks) {
    lockAfterAnIdleMinute();
    application.reset();
    ApplicationSeams ownFileDialogs = seams();
    ownFileDialogs.dialogs.copyPath = {};
    ownFileDialogs.dialogs.choices.newWalletPath = {};
    ownFileDialogs.dialogs.choices.existingWalletPath = {};
    application = std::make_unique<Application>(std::move(ownFileDialogs));
    ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));  // takes up the rule
    settle();
    passwordGiven = true;

    for (const int command : {c::kSaveCopy, c::kNewWallet, c::kOpenWallet}) {
        SCOPED_TRACE(command);
        frame().activateWindow();  // back from the dialog before; a wallet command needs the focus
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        application->route(c::kLockToggle);
        settle();
        ASSERT_FALSE(application->wallet().isLocked());
        bool shown = false;
        bool lockedUnderIt = false;
        bool keptOpen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            shown = true;
            sync::fileNameBox(*dialog)->setText("half typed");
            clock.advanceSeconds(61);
            application->inactivityLock().tick();
            settle();
            lockedUnderIt = application->wallet().isLocked();
            keptOpen = dialog->isVisible() && sync::fileNameBox(*dialog)->text() == "half typed";
            dialog->reject();
        });
        application->route(command);
        settle();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(lockedUnderIt);
        EXPECT_TRUE(keptOpen);
    }
}

TEST_F(WalletCommandsTest, WalletInformationCountsCategoriesAndCards) {
    select(0);
    tree().setFocus();
    application->route(c::kProperties);
    ASSERT_EQ(messages.shown.size(), 1u + 1u);  // the new-wallet question of the set-up, then this
    const auto& box = messages.shown.back().box;
    EXPECT_EQ(box.captionId, WalletCommands::kInformationTitle);
    // Two cards in Banking and one in Vault make 3: the protected card is counted although nothing
    // here has unlocked the wallet.
    EXPECT_TRUE(box.text.contains("Categories in this wallet: 2\nCards in this wallet: 3\n"));
}

}  // namespace
}  // namespace stashfolio::app

namespace stashfolio::app {
namespace {

// As a new user: a wallet with the default categories, cards of two forms, one copied into
// another category and into a second wallet, then a new password that opens the wallet.
TEST_F(ApplicationTest, ANewUsersCardsTravelBetweenCategoriesAndWallets) {
    startAnswer = options::StartChoice::CreateWallet;
    chosenPath = QString::fromStdString(config.file("first.stw"));
    newPassword = kPassword;
    messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};  // default categories, not protected
    auto app = std::make_unique<Application>(seams());
    ASSERT_TRUE(app->start({}));
    settle();
    WalletViews& views = *app->views();
    const auto categoryNamed = [&views](std::u16string_view name) {
        for (const auto& category : views.records().listCategories()) {
            if (category.name() == name) return category.id();
        }
        return 0u;
    };
    const std::uint32_t banking = categoryNamed(u"Banking");
    const std::uint32_t internet = categoryNamed(u"Internet");
    ASSERT_NE(banking, 0u);
    ASSERT_NE(internet, 0u);

    // Two new cards, each named and given a value in the card pane.
    const auto addCard = [&](std::uint32_t category, std::uint32_t form, const QString& name, const QString& value) {
        views.selectById(category, true);
        settle();
        chosenForm = form;
        app->route(ui::commands::kNewCard);
        settle();
        QLineEdit* editor = views.cardPane().fieldEditor();
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Tab);
        editor->setText(value);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        return views.cardPane().cardId();
    };
    const std::uint32_t account = addCard(banking, 502, "Current account", "First Harbour Bank");
    const std::uint32_t site = addCard(internet, 535, "Library", "https://library.example.org");
    ASSERT_NE(account, 0u);
    ASSERT_NE(site, 0u);

    // Copy the account into Internet.
    views.selectById(account, true);
    settle();
    app->route(ui::commands::kCopy);
    views.selectById(internet, true);
    settle();
    app->route(ui::commands::kPaste);
    settle();
    EXPECT_EQ(views.records().countCardsInCategory(internet), 2u);

    // And into a second wallet, into a category made there.
    chosenPath = QString::fromStdString(config.file("second.stw"));
    newPassword = "second secret";
    messages.answers = {ui::MessageAnswer::No};  // no default categories
    app->route(ui::commands::kNewWallet);
    settle();
    ASSERT_EQ(app->wallet().path(), config.file("second.stw"));
    views.selectById(0, true);
    categoryAnswer = CategoryEdit{"Imported", 3, false, 502};
    app->route(ui::commands::kNewCategory);
    const std::uint32_t imported = views.records().listCategories().at(0).id();
    views.selectById(imported, true);
    settle();
    app->route(ui::commands::kPaste);
    settle();
    const auto pasted = views.records().listCardRecords(imported);
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(pasted[0].name(), u"Current account");

    // Back to the first wallet, which gets a new password.
    chosenPath = QString::fromStdString(config.file("first.stw"));
    app->route(ui::commands::kOpenWallet);
    settle();
    ASSERT_EQ(app->wallet().path(), config.file("first.stw"));
    passwordGiven = true;
    newPassword = "brand new";
    app->route(ui::commands::kChangePassword);
    EXPECT_EQ(messages.shown.back().box.textId, WalletCommands::kPasswordChanged);
    app.reset();

    app = std::make_unique<Application>(seams());
    ASSERT_TRUE(app->start(QString::fromStdString(config.file("first.stw"))));
    settle();
    EXPECT_TRUE(app->wallet().checkPassword("brand new", true));
    EXPECT_EQ(app->views()->records().countCardsInCategory(internet), 2u);
}

}  // namespace
}  // namespace stashfolio::app
