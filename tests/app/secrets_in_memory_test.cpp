// The wallet password in the program's memory, typed into the real prompt on the real main
// window: where copies stay after unlocking, and that none stays once the wallet is locked or
// the program has closed it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string_view>

#include "app/application_fixture.h"
#include "app/main_frame.h"
#include "app/password_prompt.h"
#include "support/memory_scan.h"
#include "ui/commands/command_ids.h"

namespace stashfolio::app {
namespace {

namespace c = commands;

// The scan finds a secret where it is, also one whose first character was overwritten (as an
// emptied string leaves it), and stops finding it once it is wiped.
TEST(SecretProbeTest, FindsEachFormOfTheSecretUntilItIsWiped) {
    testing::SecretProbe probe(24, 7);
    ASSERT_EQ(probe.text().size(), 24u);
    EXPECT_EQ(probe.count().total(), 0);
    auto narrow = std::make_unique<std::string>(probe.text());
    auto wide = std::make_unique<QString>(QString::fromLatin1(probe.text().data(), 24));
    const testing::SecretCopies both = probe.count();
    EXPECT_EQ(both.utf8, 1);
    EXPECT_EQ(both.utf16, 1);
    (*narrow)[0] = '\0';
    (*wide)[0] = u'\0';
    EXPECT_EQ(probe.count().total(), 2);
    std::fill(narrow->begin(), narrow->end(), '.');
    wide->fill(u'.');
    EXPECT_EQ(probe.count().total(), 0);
}

class SecretsInMemoryTest : public ApplicationTest {
protected:
    std::unique_ptr<Application> application;

    // The program with its own prompt over a wallet made by the store under password, named
    // on the command line (it opens locked).
    void start(std::string_view password) {
        const std::string path = config.file("home.stw");
        {
            Application maker(seams());
            ASSERT_TRUE(maker.start({}));
            messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};  // protected categories
            ASSERT_EQ(maker.wallet().open(path, password), store::OpenResult::Created);
            maker.shutDown();
        }
        ApplicationSeams own = seams();
        own.confirmPassword = {};
        application = std::make_unique<Application>(std::move(own));
        ASSERT_TRUE(application->start(QString::fromStdString(path)));
        settle();
        ASSERT_TRUE(application->wallet().isLocked());
    }

    // A command as the user gives it: to the main window, which has the focus back.
    void command(int id) {
        application->frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(application->frame()));
        application->route(id);
        settle();
    }

    // Unlocks with the toolbar's lock button, the password typed key by key into the prompt.
    void unlockByTyping(std::string_view password) {
        bool typed = false;
        QTimer::singleShot(0, [&] {
            QWidget* prompt = QApplication::activeModalWidget();
            auto* box = prompt ? prompt->findChild<QLineEdit*>(QStringLiteral("c1036")) : nullptr;
            if (box == nullptr) return;
            for (const char key : password) QTest::keyClick(box, key);
            typed = true;
        });
        command(c::kLockToggle);
        ASSERT_TRUE(typed);
        ASSERT_FALSE(application->wallet().isLocked());
    }
};

TEST_F(SecretsInMemoryTest, NoCopyOfTheTypedPasswordOutlivesTheLockOrTheClose) {
    testing::SecretProbe password(20, 26);
    start(password.text());
    EXPECT_EQ(password.count().total(), 0) << "made and shut down by another instance";

    unlockByTyping(password.text());
    const testing::SecretCopies unlocked = password.count();
    // While unlocked the wallet keeps the one text (in UTF-8) that the recent list may take;
    // the prompt and its box keep nothing.
    EXPECT_LE(unlocked.utf8, 1);
    EXPECT_EQ(unlocked.utf16, 0);

    command(c::kLockToggle);
    ASSERT_TRUE(application->wallet().isLocked());
    const testing::SecretCopies locked = password.count();
    EXPECT_EQ(locked.utf8, 0);
    EXPECT_EQ(locked.utf16, 0);

    unlockByTyping(password.text());
    application->shutDown();
    const testing::SecretCopies closed = password.count();
    EXPECT_EQ(closed.utf8, 0);
    EXPECT_EQ(closed.utf16, 0);
}

}  // namespace
}  // namespace stashfolio::app
