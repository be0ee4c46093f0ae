// Changes the wallet cannot take, as the user meets them: a card edit, a new card, a category's
// rename and its dialog, and the rebuild's copy, with the disk full or the writes failing. Each
// is told with its cause, and what the user typed stays where it was typed to try again.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/wallet_views_fixture.h"
#include "interchange/card_clipboard.h"
#include "platform/posix_file_system.h"
#include "store/rebuild.h"
#include "support/faulty_file_system.h"
#include "support/single_faults.h"
#include "ui/write_failure.h"

namespace stashfolio::app {
namespace {

using store::FileError;

class SaveFailuresTest : public WalletViewsTest {
protected:
    platform::PosixFileSystem system;
    testing::FaultyFileSystem faulty{system};

    void SetUp() override {
        QGuiApplication::clipboard()->clear();
        files = &faulty;
        WalletViewsTest::SetUp();
        activate();
        messages.shown.clear();
    }

    // The program as the user starts it, on the wallet as the last run left it.
    void startAgain() {
        application.reset();
        application = std::make_unique<Application>(seams());
        ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
        settle();
        activate();
    }

    void activate() {
        frame().activateWindow();
        QApplication::setActiveWindow(&frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }

    void failWrites(FileError cause) {
        faulty.setCause(cause);
        faulty.failWrites(true);
    }

    // The card in edit mode with a new account number typed into its row, not yet stored.
    void typeNumber(std::uint32_t card, const QString& number) {
        select(card);
        QTest::keyClick(&tree(), Qt::Key_Return);
        settle();
        ASSERT_TRUE(pane().isEditMode());
        QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
        QTest::keyClick(pane().fieldEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pane().fieldEditor(), number);
    }

    void finishEditing() {
        QTest::keyClick(pane().fieldEditor(), Qt::Key_Return, Qt::ControlModifier);
        settle();
    }

    // The one box shown since the last look, taken off the record.
    ui::MessageBoxRequest onlyBox() {
        EXPECT_EQ(messages.shown.size(), 1u);
        ui::MessageBoxRequest box = messages.shown.empty() ? ui::MessageBoxRequest{} : messages.shown.back().box;
        messages.shown.clear();
        return box;
    }
};

TEST_F(SaveFailuresTest, ACardEditThatCannotBeStoredSaysWhyAndStaysInThePaneUntilItIsStored) {
    const struct {
        FileError cause;
        const char* says;
    } causes[] = {
        {FileError::NoSpace, "the disk is full."},
        {FileError::AccessDenied, "you may not write there, or the disk is read-only."},
        {FileError::Io, "the disk reported an error."},
    };
    typeNumber(current, "77-88");
    for (const auto& c : causes) {
        SCOPED_TRACE(c.says);
        failWrites(c.cause);
        finishEditing();
        const ui::MessageBoxRequest box = onlyBox();
        EXPECT_EQ(box.textId, ui::kCardNotStoredText);
        EXPECT_EQ(box.style.icon, ui::MessageIcon::Error);
        EXPECT_TRUE(box.text.startsWith(QString("The card could not be stored: ") + c.says)) << box.text.toStdString();
        EXPECT_TRUE(pane().isEditMode());
        EXPECT_EQ(pane().editRow(), 1);
        EXPECT_EQ(pane().fieldEditor()->text(), "77-88");
        EXPECT_EQ(storedNumber(current), "11-22");
    }

    // Cutting it would move the stored card and drop what was typed: it is not cut.
    tree().setFocus();
    QTest::keyClick(&tree(), Qt::Key_X, Qt::ControlModifier);
    settle();
    EXPECT_EQ(onlyBox().textId, ui::kCardNotStoredText);
    const QMimeData* onClipboard = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(onClipboard && onClipboard->hasFormat(interchange::kCardMimeType));

    // Choosing another card tries again; refused, the tree comes back to the card kept.
    views().selectById(savings, true);
    settle();
    EXPECT_EQ(onlyBox().textId, ui::kCardNotStoredText);
    EXPECT_EQ(views().treeSelection().id(), current);
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_TRUE(pane().isEditMode());
    EXPECT_EQ(pane().rows().rows()[1].second, "77-88");

    faulty.failWrites(false);  // space was made
    QTest::keyClick(&tree(), Qt::Key_Return);  // back into the editor, with the typed value
    settle();
    pane().fieldList()->setFocus();
    pane().finishEditing();
    settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(pane().isViewMode());
    EXPECT_EQ(storedNumber(current), "77-88");
}

// A card edit stored with any one call of the file layer failing alone, a sync alone or a
// write cut short before a good sync among them: the user is told, what was typed stays in
// the pane, and the card on disk is as it was or as typed. A new file that is in place though
// its folder was not synced is the one the wallet goes on with.
TEST_F(SaveFailuresTest, ACardEditMeetingAnyOneFailingCallIsToldAndStaysInThePane) {
    int round = 0;
    std::string stored;
    QString typed;
    const auto prepare = [&] {
        messages.shown.clear();
        stored = storedNumber(current);
        typed = QString("77-%1").arg(++round);
        if (!pane().isEditMode()) {
            typeNumber(current, typed);
            return;
        }
        QTest::keyClick(pane().fieldEditor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pane().fieldEditor(), typed);
    };
    const auto store = [&] {
        finishEditing();
        return messages.shown.empty() && pane().isViewMode();
    };
    testing::forEachSingleFault(faulty, prepare, store, [&](const testing::SingleFault& fault, bool reported) {
        EXPECT_FALSE(reported);
        EXPECT_EQ(onlyBox().textId, ui::kCardNotStoredText);
        EXPECT_TRUE(pane().isEditMode());
        EXPECT_EQ(pane().fieldEditor()->text(), typed);
        const std::string now = storedNumber(current);
        EXPECT_TRUE(now == stored || now == typed.toStdString()) << now;
        if (fault.call != testing::FaultyFileSystem::Call::SyncFolder) {
            EXPECT_EQ(now, stored);
        }
    });
}

TEST_F(SaveFailuresTest, LeavingACardTheWalletRefusesAsksFirstAndNoKeepsIt) {
    const std::string other = config.file("other.stw");
    std::filesystem::copy_file(config.file("home.stw"), other);
    const struct {
        const char* how;
        std::function<void()> leave;
        std::function<bool()> left;
    } ways[] = {
        {"Ctrl+Q", [this] { QTest::keyClick(pane().fieldEditor(), Qt::Key_Q, Qt::ControlModifier); },
         [this] { return !frame().isVisible(); }},
        {"opening another wallet",
         [this, other] {
             chosenPath = QString::fromStdString(other);
             application->route(c::kOpenWallet);
         },
         [this, other] { return application->wallet().path() == other; }},
        {"locking the wallet", [this] { application->route(c::kLockToggle); },
         [this] { return application->wallet().isLocked(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        faulty.failWrites(false);
        startAgain();
        ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));
        typeNumber(current, "77-88");
        failWrites(FileError::NoSpace);
        messages.answers = {ui::MessageAnswer::No};
        way.leave();
        settle();
        const ui::MessageBoxRequest question = onlyBox();
        EXPECT_EQ(question.textId, ui::kCardNotStoredLeaveText);
        EXPECT_EQ(question.style.buttons, ui::MessageButtons::YesNoDefaultNo);  // Enter keeps the card
        EXPECT_TRUE(question.text.startsWith("The card you were editing could not be stored: the disk is full."));
        EXPECT_FALSE(way.left());
        EXPECT_EQ(application->wallet().path(), config.file("home.stw"));
        EXPECT_EQ(pane().cardId(), current);
        EXPECT_TRUE(pane().isEditMode());
        EXPECT_EQ(pane().rows().rows()[1].second, "77-88");

        messages.answers = {ui::MessageAnswer::Yes};
        way.leave();
        settle();
        EXPECT_EQ(onlyBox().textId, ui::kCardNotStoredLeaveText);  // asked once, and nothing more
        EXPECT_TRUE(way.left());
    }
    faulty.failWrites(false);
    startAgain();
    EXPECT_EQ(storedNumber(current), "11-22");  // the edit went, as the user chose
}

// Delete stores the card in the pane before it asks; when the wallet refuses the edit, the user
// is asked first whether to go on without it, and No keeps the card and what was typed.
TEST_F(SaveFailuresTest, DeletingACardWhoseEditTheWalletRefusesAsksAboutTheEditFirst) {
    typeNumber(current, "77-88");
    tree().setFocus();
    failWrites(FileError::NoSpace);
    messages.answers = {ui::MessageAnswer::No};
    QTest::keyClick(&tree(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(onlyBox().textId, ui::kCardNotStoredLeaveText);  // and no delete question
    EXPECT_TRUE(views().records().readCardRecord(current));
    EXPECT_EQ(pane().cardId(), current);
    EXPECT_EQ(pane().rows().rows()[1].second, "77-88");

    faulty.failWrites(false);
    messages.answers = {ui::MessageAnswer::No};
    QTest::keyClick(&tree(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(onlyBox().textId, WalletCommands::kDeleteCardQuestion);
    EXPECT_EQ(storedNumber(current), "77-88");
}

TEST_F(SaveFailuresTest, ANewCardOrANewCategoryTheWalletRefusesIsToldAndNothingIsAdded) {
    failWrites(FileError::NoSpace);
    select(plain);
    chosenForm = kBankForm;
    application->route(c::kNewCard);
    settle();
    const ui::MessageBoxRequest card = onlyBox();
    EXPECT_EQ(card.textId, ui::kCardNotAddedText);
    EXPECT_EQ(card.text, "The new card could not be added: the disk is full.");
    EXPECT_EQ(views().records().countCardsInCategory(plain), 2u);
    EXPECT_FALSE(pane().holdsCard());

    // A paste is a new card too; a cut one stays where it was.
    faulty.failWrites(false);
    select(current);
    QTest::keyClick(&tree(), Qt::Key_X, Qt::ControlModifier);
    passwordGiven = true;
    select(vault);
    failWrites(FileError::NoSpace);
    QTest::keyClick(&tree(), Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(onlyBox().text, "The new card could not be added: the disk is full.");
    EXPECT_EQ(views().records().countCardsInCategory(vault), 1u);
    EXPECT_EQ(views().records().readCardRecord(current)->category(), plain);

    // The category dialog comes back with what was entered; the user frees space meanwhile.
    select(0);
    categoryAnswer = CategoryEdit{"Travel", 12, false, kBankForm};
    boxes.whileShown = [this](const ui::MessageBoxRequest&) { faulty.failWrites(false); };
    application->route(c::kNewCategory);
    settle();
    EXPECT_EQ(onlyBox().textId, ui::kCategoryNotAddedText);
    ASSERT_EQ(categoryDialogs.size(), 2u);
    EXPECT_EQ(categoryDialogs[0].first.name, "");
    EXPECT_EQ(categoryDialogs[1].first.name, "Travel");
    EXPECT_EQ(categoryDialogs[1].first.icon, 12u);
    EXPECT_EQ(views().records().listCategories().size(), 3u);
}

TEST_F(SaveFailuresTest, ANewCardRefusedForDamageBehindTheDataSaysToRebuild) {
    application.reset();
    {
        std::ofstream wallet(config.file("home.stw"), std::ios::binary | std::ios::app);
        wallet << std::string(300, '\xAB');  // bytes no record walk can pass
    }
    startAgain();
    messages.shown.clear();
    select(plain);
    chosenForm = kBankForm;
    application->route(c::kNewCard);
    settle();
    EXPECT_EQ(onlyBox().text.toStdString(),
              "The new card could not be added: the wallet is damaged behind its last record. Rebuild it "
              "(Tools > Rebuild) to recover what lies there.");
    EXPECT_EQ(views().records().countCardsInCategory(plain), 2u);
}

TEST_F(SaveFailuresTest, ACategoryChangeTheWalletRefusesComesBackInItsDialogAndItsRenameBox) {
    failWrites(FileError::NoSpace);
    select(plain);
    categoryAnswer = CategoryEdit{"Everyday", 5, false, kBankForm};
    boxes.whileShown = [this](const ui::MessageBoxRequest&) { categoryAnswer.reset(); };  // then cancelled
    application->route(c::kProperties);
    settle();
    EXPECT_EQ(onlyBox().text.toStdString(),
              "The changes to the category could not be stored: the disk is full.\n\nThe category dialog opens again "
              "with what you entered, so that you can try again once the cause is put right, or cancel.");
    ASSERT_EQ(categoryDialogs.size(), 2u);
    EXPECT_EQ(categoryDialogs[1].first.name, "Everyday");
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Banking");
    boxes.whileShown = nullptr;

    // F2, a new name and Enter: refused, the box opens again holding the typed name.
    select(plain);
    QTest::keyClick(&tree(), Qt::Key_F2);
    auto* box = tree().findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "Money");
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    const ui::MessageBoxRequest refused = onlyBox();
    EXPECT_EQ(refused.textId, ui::kCategoryNotRenamedText);
    EXPECT_TRUE(refused.text.startsWith("The category could not be renamed: the disk is full."));
    EXPECT_EQ(views().treeModel().indexOfId(plain).data().toString(), "Banking");
    box = tree().findChild<QLineEdit*>();
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->text(), "Money");

    faulty.failWrites(false);
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(views().records().readCategory(plain)->name(), u"Money");
    EXPECT_EQ(views().treeModel().indexOfId(plain).data().toString(), "Money");
}

TEST_F(SaveFailuresTest, ARebuildWhoseCopyCannotBeWrittenSaysWhereAndWhyAndLeavesNoCopy) {
    failWrites(FileError::NoSpace);
    application->route(c::kRebuild);
    settle();
    const std::string copy = store::rebuildCopyPath(config.file("home.stw"));
    const ui::MessageBoxRequest box = onlyBox();
    EXPECT_EQ(box.textId, ui::kRebuildNotWrittenText);
    EXPECT_TRUE(box.text.startsWith(QString::fromStdString("The repaired copy could not be written to " + copy +
                                                           ": the disk is full.")))
        << box.text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A small memory file system mounted for the test, as a real disk that fills up; mounting
// needs a right that not every machine gives.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }

    // Writes a file until the disk refuses more; true when it was the disk that was full.
    bool fill() {
        std::FILE* filler = std::fopen(file("filler").c_str(), "wb");
        if (!filler) return false;
        const std::vector<char> block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        const bool full = errno == ENOSPC;
        std::fclose(filler);
        return full;
    }
    void makeRoom() { std::filesystem::remove(file("filler")); }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST_F(SaveFailuresTest, OnADiskThatIsReallyFullTheCardEditWaitsInThePaneForRoom) {
    SmallDisk disk(config.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system here";
    const std::string wallet = disk.file("home.stw");
    std::filesystem::copy_file(config.file("home.stw"), wallet);
    chosenPath = QString::fromStdString(wallet);
    application->route(c::kOpenWallet);
    settle();
    ASSERT_EQ(application->wallet().path(), wallet);
    ASSERT_TRUE(disk.fill());

    typeNumber(current, "77-88");
    finishEditing();
    EXPECT_TRUE(onlyBox().text.startsWith("The card could not be stored: the disk is full."));
    EXPECT_TRUE(pane().isEditMode());
    EXPECT_EQ(pane().fieldEditor()->text(), "77-88");

    disk.makeRoom();
    finishEditing();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(pane().isViewMode());
    application.reset();
    Application next(seams());
    ASSERT_TRUE(next.start(QString::fromStdString(wallet)));
    EXPECT_EQ(next.wallet().path(), wallet);
    const auto card = next.views()->records().readCard(current);
    ASSERT_TRUE(card);
    store::PayloadBuffer payload;
    payload.attachForReading(card->payload.data(), card->payload.size());
    EXPECT_EQ(payload.getTextCopy(kAccountNumber).value_or(""), "77-88");
}

}  // namespace
}  // namespace stashfolio::app
