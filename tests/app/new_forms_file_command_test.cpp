// The new custom forms file command, as the user reaches it from the Tools menu: the save
// dialog over the main window, the template of the build tree copied into the forms folder,
// the new file handed to the desktop's text editor.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "app/application_fixture.h"
#include "app/main_frame.h"
#include "support/file_contents.h"
#include "ui/commands/command_ids.h"

namespace stashfolio::app {
namespace {

TEST_F(ApplicationTest, TheToolsMenuMakesANewFormsFileFromTheTemplateAndOpensIt) {
    startAnswer = options::StartChoice::CreateWallet;
    chosenPath = QString::fromStdString(config.file("home.stw"));
    newPassword = kPassword;
    messages.answers = {ui::MessageAnswer::No};  // no default categories
    ApplicationSeams withData = seams();
    withData.programFolder = QStringLiteral(STASHFOLIO_BUILD_DIR);
    Application application(withData);
    ASSERT_TRUE(application.start({}));
    settle();
    ASSERT_TRUE(application.wallet().isOpen());
    messages.shown.clear();
    QAction* entry = menuBarEntry(*application.frame()->menuBar(), ui::commands::kInstallForms);
    ASSERT_NE(entry, nullptr);

    QWidget* dialogOwner = nullptr;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        dialogOwner = dialog->parentWidget();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "mine");
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start();
    entry->trigger();

    EXPECT_EQ(dialogOwner, application.frame());
    const std::filesystem::path made = config.path() / ".local/share/stashfolio/forms/mine.ccd";
    EXPECT_EQ(testing::fileContents(made), testing::fileContents(STASHFOLIO_BUILD_DIR "/forms/template.ccd"));
    EXPECT_FALSE(testing::fileContents(made).empty());
    EXPECT_EQ(openedUrls, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(made.string()))});
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace stashfolio::app
