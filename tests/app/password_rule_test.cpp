// One password rule in both front ends: a wallet whose password the command-line tool set
// opens by typing it into the desktop program's prompt, and a password typed into the
// desktop program's new-password dialog opens the wallet in the tool. The tool runs as the
// built program; the dialogs are the real ones, typed into key by key.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/password_prompt.h"
#include "app/settings_store.h"
#include "options/dialog_driver.h"
#include "options/font_set.h"
#include "options/new_password_dialog.h"
#include "platform/posix_file_system.h"
#include "platform/registry_store.h"
#include "store/wallet_file.h"
#include "support/fake_clock.h"
#include "support/recording_host.h"
#include "support/recording_message_layer.h"
#include "support/temp_folder.h"
#include "ui/message_layer.h"
#include "ui/resource_library.h"

namespace stashfolio::app {
namespace {

struct ToolRun {
    int code = -1;
    std::string err;
};

// Types the text as a keyboard would, one character (one or two UTF-16 units) per key.
void typeCharacters(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
}

class PasswordRuleTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string path = folder.file("home.stw");
    platform::PosixFileSystem files;
    testing::FakeClock clock;
    testing::RecordingHost host;
    platform::MemoryRegistry registry;
    SettingsStore settings{registry, clock, [](std::uint32_t) { return std::string(); }};
    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer boxes;
    std::unique_ptr<ui::Messages> messages;

    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, boxes);
        ASSERT_TRUE(settings.createKey());
    }

    // The built tool with the password (and whatever else) on standard input.
    ToolRun runTool(const std::string& args, const std::string& input) {
        const std::string in = folder.file("stdin.txt");
        const std::string err = folder.file("stderr.txt");
        std::ofstream(in) << input;
        const std::string command =
            "'" STASHFOLIO_CLI_PATH "' --password-stdin " + args + " <'" + in + "' >/dev/null 2>'" + err + "'";
        const int status = std::system(command.c_str());
        ToolRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream read(err);
        std::stringstream text;
        text << read.rdbuf();
        run.err = text.str();
        return run;
    }

    // The prompt over the wallet, typed into; whether the typed password opened it.
    bool typedIntoThePrompt(const QString& password) {
        store::WalletFile wallet{store::WalletServices{files, clock, host}};
        const store::OpenResult opened = wallet.open(path, {});
        EXPECT_TRUE(opened == store::OpenResult::Opened || opened == store::OpenResult::PasswordNeeded);
        EXPECT_TRUE(wallet.isLocked());
        PasswordPromptServices services{*library, *messages, settings, clock, QIcon(), nullptr, nullptr, nullptr, nullptr};
        store::SecuritySettings security{};
        EXPECT_TRUE(wallet.getSettings(&security, nullptr, nullptr));
        auto dialog = PasswordDialog::create(services, nullptr, wallet, security);
        if (!dialog) return false;
        dialog->dialog().show();
        typeCharacters(ui::control<QLineEdit>(&dialog->dialog(), PasswordDialog::kPasswordBox), password);
        const bool accepted = dialog->dialog().result() == QDialog::Accepted && !dialog->dialog().isVisible();
        return accepted && !wallet.isLocked();
    }

    // The new-password dialog typed into twice and confirmed; what it gives.
    std::optional<std::string> typedIntoTheNewPasswordDialog(const QString& password) {
        options::FontSet fonts{std::nullopt};
        auto dialog = options::NewPasswordDialog::create(*library, *messages, fonts, nullptr);
        if (!dialog) return std::nullopt;
        testing::DialogDriver driver([&password](QDialog& d) {
            typeCharacters(ui::control<QLineEdit>(&d, options::NewPasswordDialog::kPasswordEdit), password);
            typeCharacters(ui::control<QLineEdit>(&d, options::NewPasswordDialog::kConfirmEdit), password);
            QTest::mouseClick(ui::control<QPushButton>(&d, 1), Qt::LeftButton);
        });
        return dialog->exec(driver.hook());
    }
};

struct Made {
    const char* name;
    QString password;
};

void PrintTo(const Made& c, std::ostream* out) { *out << c.name; }

class ToolToPromptTest : public PasswordRuleTest, public ::testing::WithParamInterface<Made> {};

// Whatever the tool takes, the prompt takes: up to 63 bytes, whatever they spell.
TEST_P(ToolToPromptTest, APasswordTheToolSetOpensByTypingIt) {
    const QString& password = GetParam().password;
    const std::string utf8 = password.toStdString();
    const ToolRun created = runTool("create '" + path + "' --no-default-categories", utf8 + "\n");
    ASSERT_EQ(created.code, 0) << created.err;
    const bool longerThanTheDialogTakes = password.toUcs4().size() > 23;
    EXPECT_EQ(created.err.find("warning: the password has") != std::string::npos, longerThanTheDialogTakes)
        << created.err;
    EXPECT_TRUE(typedIntoThePrompt(password));
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, ToolToPromptTest,
    ::testing::Values(Made{"ThirtyLetters", QString("abcdefghijklmnopqrstuvwxyz1234")},
                      Made{"SixtyThreeBytesOfLetters", QString("x").repeated(63)},
                      Made{"SixtyThreeBytesBeyondAscii", QString("€").repeated(20) + QString("ü") + "a"},
                      Made{"SixtyThreeBytesWithEmoji", QString::fromUtf8("\xF0\x9F\x94\x91").repeated(15) + "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// The box takes no byte beyond the 63: the 64th, or the letter that would cross it, is refused.
TEST_F(PasswordRuleTest, ThePromptsBoxStopsAtSixtyThreeBytes) {
    store::WalletFile wallet{store::WalletServices{files, clock, host}};
    host.answers = {false};
    ASSERT_EQ(wallet.open(path, "pw"), store::OpenResult::Created);
    wallet.lock();
    PasswordPromptServices services{*library, *messages, settings, clock, QIcon(), nullptr, nullptr, nullptr, nullptr};
    store::SecuritySettings security{};
    ASSERT_TRUE(wallet.getSettings(&security, nullptr, nullptr));
    auto dialog = PasswordDialog::create(services, nullptr, wallet, security);
    ASSERT_NE(dialog, nullptr);
    dialog->dialog().show();
    QLineEdit* box = ui::control<QLineEdit>(&dialog->dialog(), PasswordDialog::kPasswordBox);
    typeCharacters(box, QString("€").repeated(20) + "ab");  // 62 bytes
    typeCharacters(box, QString("ü"));                       // 64: refused
    EXPECT_EQ(box->text(), QString("€").repeated(20) + "ab");
    typeCharacters(box, QString("c"));  // 63: taken
    typeCharacters(box, QString("d"));
    EXPECT_EQ(box->text(), QString("€").repeated(20) + "abc");
}

struct Typed {
    const char* name;
    QString typed;
    QString kept;  // what the boxes take, and what the tool then opens the wallet with
};

void PrintTo(const Typed& c, std::ostream* out) { *out << c.name; }

class DialogToToolTest : public PasswordRuleTest, public ::testing::WithParamInterface<Typed> {};

// The dialog keeps what it shows, so the password the user saw go in is the one that opens.
TEST_P(DialogToToolTest, WhatTheNewPasswordBoxTookOpensTheWalletInTheTool) {
    const Typed& c = GetParam();
    const auto password = typedIntoTheNewPasswordDialog(c.typed);
    ASSERT_TRUE(password.has_value());
    EXPECT_EQ(*password, c.kept.toStdString());
    {
        store::WalletFile wallet{store::WalletServices{files, clock, host}};
        host.answers = {false};
        ASSERT_EQ(wallet.open(path, *password), store::OpenResult::Created);
    }
    const ToolRun listed = runTool("ls '" + path + "'", c.kept.toStdString() + "\n");
    EXPECT_EQ(listed.code, 0) << listed.err;
    // What the box did not take is no part of the password (beyond 63 bytes nothing is).
    if (c.typed != c.kept && c.typed.toUtf8().size() <= 63) {
        EXPECT_EQ(runTool("ls '" + path + "'", c.typed.toStdString() + "\n").code, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, DialogToToolTest,
    ::testing::Values(Typed{"TwentyThreeLetters", QString("abcdefghijklmnopqrstuvw"), QString("abcdefghijklmnopqrstuvw")},
                      Typed{"TwentyFourLettersKeepTwentyThree", QString("abcdefghijklmnopqrstuvwx"),
                            QString("abcdefghijklmnopqrstuvw")},
                      Typed{"ThreeByteSignsKeepSixtyThreeBytes", QString("€").repeated(23), QString("€").repeated(21)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stashfolio::app
