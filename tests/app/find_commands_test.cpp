#include "app/find_commands.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sys/stat.h>

#include "app/inactivity_lock.h"
#include "app/wallet_views_fixture.h"
#include "forms/custom_forms_file.h"
#include "interchange/wallet_export.h"
#include "options/search_dialog.h"
#include "support/custom_forms_setting.h"

namespace stashfolio::app {
namespace {

using options::SearchDialog;

// The search dialog as the user finds it: the active modal window.
QDialog* searchDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == "d518" ? dialog : nullptr;
}

template <typename Window>
Window* activeModal() {
    return qobject_cast<Window*>(QApplication::activeModalWidget());
}

template <typename W>
W& controlOf(QDialog& dialog, int id) {
    W* widget = ui::control<W>(&dialog, id);
    if (!widget) throw std::runtime_error("no control " + std::to_string(id));
    return *widget;
}

class FindCommandsTest : public WalletViewsTest {
protected:
    std::vector<std::string> listed;  // the rows the dialog showed when it opened
    bool listEnabledAtOpen = false;

    // The polls of this test: one still waiting when the test ends goes with it.
    QObject polls;

    // Runs act once a modal window that found() takes is up, looking for it as the event loop
    // turns; one that never comes leaves act unrun.
    template <typename Window>
    void whenModalIsUp(std::function<Window*()> found, std::function<void(Window&)> act) {
        auto* poll = new QTimer(&polls);
        auto tries = std::make_shared<int>(0);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, tries, found = std::move(found), act = std::move(act)] {
            Window* window = found();
            if (!window && ++*tries < 400) return;
            poll->stop();
            poll->deleteLater();
            if (!window) return;
            // As a window manager does with a new dialog.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            act(*window);
        });
        poll->start();
    }

    void whenSearchDialogIsUp(std::function<void(QDialog&)> act) {
        whenModalIsUp<QDialog>(searchDialog, std::move(act));
    }

    void SetUp() override {
        WalletViewsTest::SetUp();
        frame().show();
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }

    // While the dialog is up: types text (when given) and presses Enter twice, once for Find
    // in the text box and once for Go To in the list that took the focus.
    void whenTheDialogIsUp(const QString& text) {
        whenSearchDialogIsUp([this, text](QDialog& d) {
            QDialog* dialog = &d;
            auto& hits = controlOf<QListWidget>(*dialog, SearchDialog::kHitList);
            listed.clear();
            for (int i = 0; i < hits.count(); ++i) listed.push_back(hits.item(i)->text().toStdString());
            listEnabledAtOpen = hits.isEnabled();
            auto& box = controlOf<QLineEdit>(*dialog, SearchDialog::kTextBox);
            if (text.isEmpty()) {
                dialog->reject();
                return;
            }
            QTest::keyClicks(&box, text);
            QTest::keyClick(&box, Qt::Key_Return);  // the default button, Find, is pressed
            EXPECT_TRUE(QTest::qWaitFor([&] { return hits.hasFocus(); }));
            QTest::keyClick(&hits, Qt::Key_Return);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "Enter in the list did not go to the card";
                dialog->reject();
            }
        });
    }

    std::uint32_t selectedId() { return views().treeSelection().id(); }

    // The window is active again once a dialog over it has closed, as the window manager makes it.
    void activate() {
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }

    void pressOnTheWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        activate();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frame(), key, modifiers);
        settle();
        activate();
    }
};

TEST_F(FindCommandsTest, CtrlFAsksForThePasswordFindsAndSelectsAndF3StepsThroughTheHits) {
    passwordGiven = true;
    whenTheDialogIsUp("99-9");  // only in the protected card's payload
    pressOnTheWindow(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_EQ(selectedId(), secret);
    EXPECT_EQ(tree().currentIndex(), views().treeModel().indexOfId(secret));
    EXPECT_TRUE(tree().hasFocus());

    whenTheDialogIsUp("-");  // in every card: Banking's two, then Vault's
    pressOnTheWindow(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(listed, (std::vector<std::string>{"Offshore (Bank account)"}));  // the last hits at once
    EXPECT_EQ(selectedId(), current);
    std::vector<std::uint32_t> stepped;
    for (int i = 0; i < 3; ++i) {
        pressOnTheWindow(Qt::Key_F3);
        stepped.push_back(selectedId());
    }
    EXPECT_EQ(stepped, (std::vector<std::uint32_t>{savings, secret, current}));
    EXPECT_EQ(passwordPrompts, 1);
}

TEST_F(FindCommandsTest, TheHitsSurviveTheDialogAndChangesAndGoWhenAWalletIsOpened) {
    passwordGiven = true;
    whenTheDialogIsUp("savings");
    activate();
    application->route(c::kFind);
    settle();
    ASSERT_EQ(application->search().resultCount(), 1u);
    whenTheDialogIsUp("");  // opened and closed again
    activate();
    application->route(c::kFind);
    EXPECT_EQ(listed, (std::vector<std::string>{"Savings (Bank account)"}));
    EXPECT_TRUE(listEnabledAtOpen);
    views().records().renameCard(current, "Savings too");
    EXPECT_EQ(application->search().resultCount(), 1u);
    activate();
    application->route(c::kFindNext);
    settle();
    EXPECT_EQ(selectedId(), savings);  // one hit: find next gives it again

    chosenPath = QString::fromStdString(config.file("home.stw"));
    application->route(c::kOpenWallet);
    settle();
    EXPECT_EQ(application->search().resultCount(), 0u);
    whenTheDialogIsUp("");
    activate();
    application->route(c::kFind);
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(listEnabledAtOpen);
}

TEST_F(FindCommandsTest, NoHitsTellTheUserAndLeaveTheListDisabled) {
    passwordGiven = true;
    bool listEnabled = true;
    whenSearchDialogIsUp([&](QDialog& d) {
        QDialog* dialog = &d;
        auto& box = controlOf<QLineEdit>(*dialog, SearchDialog::kTextBox);
        auto& find = controlOf<QPushButton>(*dialog, SearchDialog::kFindButton);
        EXPECT_FALSE(find.isEnabled());
        QTest::keyClicks(&box, "nowhere");
        EXPECT_TRUE(find.isEnabled());
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.shown.empty(); }));
        listEnabled = controlOf<QListWidget>(*dialog, SearchDialog::kHitList).isEnabled();
        dialog->reject();
    });
    messages.shown.clear();
    activate();
    application->route(c::kFind);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.textId, SearchDialog::kNoHitsText);
    EXPECT_EQ(messages.shown[0].box.text.toStdString(), "No card contains this text.");
    EXPECT_EQ(messages.shown[0].box.captionId, SearchDialog::kNoHitsTitle);
    EXPECT_FALSE(listEnabled);
}

TEST_F(FindCommandsTest, FindWithoutThePasswordShowsNothing) {
    bool shown = false;
    whenSearchDialogIsUp([&](QDialog& dialog) {
        shown = true;
        dialog.reject();
    });
    activate();
    application->route(c::kFind);
    activate();
    application->route(c::kFindNext);
    settle();
    EXPECT_FALSE(shown);
    EXPECT_EQ(passwordPrompts, 2);
}

TEST_F(FindCommandsTest, TheInactivityLockClosesTheFindDialogWithNoCard) {
    lockAfterAnIdleMinute();
    chosenPath = QString::fromStdString(config.file("home.stw"));
    activate();
    application->route(c::kOpenWallet);  // the wallet's lock rule is taken up as it opens
    settle();
    passwordGiven = true;
    select(current);
    bool closedByTheLock = false;
    whenSearchDialogIsUp([&](QDialog& dialog) {
        QTest::keyClicks(ui::control<QLineEdit>(&dialog, SearchDialog::kTextBox), "savings");
        clock.advanceSeconds(61);
        application->inactivityLock().tick();
        closedByTheLock = !dialog.isVisible();
        if (!closedByTheLock) dialog.reject();
    });
    activate();
    application->route(c::kFind);
    settle();
    EXPECT_TRUE(closedByTheLock);
    EXPECT_TRUE(application->wallet().isLocked());
    EXPECT_EQ(application->search().resultCount(), 0u);
}

// Custom forms are read from the user's forms folder whenever a wallet is opened.
TEST_F(FindCommandsTest, AnOpenedWalletReadsItsCustomFormsOrSaysWhyNot) {
    const std::string folder = config.file(".local/share/stashfolio/forms");
    const std::string path = folder + "/Club.ccd";
    const store::CustomFormsSetting custom = testing::customFormsNaming(u"Club.ccd");
    ASSERT_TRUE(application->wallet().setSettings(nullptr, nullptr, &custom));
    chosenPath = QString::fromStdString(config.file("home.stw"));

    messages.shown.clear();
    application->route(c::kOpenWallet);  // the folder is made, the file is missing
    settle();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.text.toStdString(),
              "The custom forms file " + path + " could not be read. The wallet stays open without its custom forms.");
    EXPECT_EQ(application->forms().customFormCount(), 0u);

    std::ofstream(path, std::ios::binary) << forms::kCustomFormsMagic
                                          << "\r\n<MyForm>\r\nClub\r\n1000\r\n0\r\n1 SFF_DEFAULT Member\r\n<EndForm>\r\n";
    messages.shown.clear();
    application->route(c::kOpenWallet);
    settle();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(application->forms().customFormCount(), 1u);
    EXPECT_EQ(application->forms().customFormAt(0)->name, "Club");
}

// The export through the save dialog the user sees: its warning line, the file it writes (for
// the user alone), and the same file replaced after the dialog's overwrite question.
TEST_F(FindCommandsTest, ExportWritesThePrivateFileChosenInTheSaveDialog) {
    passwordGiven = true;
    const QString target = QString::fromStdString(config.file("home export.txt"));
    QString warning;
    const auto chooseTarget = [&](QFileDialog& dialog) {
        if (auto* line = dialog.findChild<QLabel*>("exportWarning")) warning = line->text();
        dialog.selectFile(target);
        QTest::keyClick(dialog.findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
    };
    whenModalIsUp<QFileDialog>(activeModal<QFileDialog>, chooseTarget);
    messages.answers = {ui::MessageAnswer::No};  // do not open it in the editor
    messages.shown.clear();
    activate();
    application->route(c::kExport);
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_EQ(warning.toStdString(), "The export holds every card's values, passwords and PINs included, in plain text.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].box.textId, interchange::export_text::kAskOpen);
    std::ifstream file(target.toStdString(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(text.rfind("Stashfolio Pro wallet: home\r\n", 0), 0u);
    EXPECT_NE(text.find("[Offshore]\r\nBank: 99-99\r\n\r\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(target.toStdString().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::ofstream(target.toStdString(), std::ios::trunc) << "old";
    whenModalIsUp<QFileDialog>(activeModal<QFileDialog>, [&](QFileDialog& dialog) {
        whenModalIsUp<QMessageBox>(activeModal<QMessageBox>, [](QMessageBox& box) {
            box.button(QMessageBox::Yes)->click();  // replace it
        });
        chooseTarget(dialog);
    });
    messages.answers = {ui::MessageAnswer::No};
    activate();
    application->route(c::kExport);
    std::ifstream again(target.toStdString(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), text);
}

// Without a Guide setting, F1 opens the guide that comes with the program (in the build tree,
// beside the program) through the desktop.
TEST_F(FindCommandsTest, F1OpensTheGuideThatComesWithTheProgram) {
    messages.shown.clear();
    openedUrls.clear();
    pressOnTheWindow(Qt::Key_F1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(openedUrls.size(), 1u);
    EXPECT_TRUE(openedUrls[0].isLocalFile());
    EXPECT_TRUE(openedUrls[0].toLocalFile().endsWith("/guide/index.html")) << openedUrls[0].toString().toStdString();
}

}  // namespace
}  // namespace stashfolio::app
