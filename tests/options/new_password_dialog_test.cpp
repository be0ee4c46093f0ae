#include "options/new_password_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "ui/message_layer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "dialog_driver.h"
#include "options/font_set.h"

namespace stashfolio::options {
namespace {

using Dialog = NewPasswordDialog;
using testing::DialogDriver;

class NewPasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, layer);
        dialog = Dialog::create(*library, *messages, fonts, nullptr);
        ASSERT_NE(dialog, nullptr);
    }

    QLineEdit* box(int id) const { return ui::control<QLineEdit>(&dialog->dialog(), id); }

    // Types the two texts as a user does and presses OK.
    static void typeAndConfirm(QDialog& d, const QString& first, const QString& second) {
        testing::typeText(ui::control<QLineEdit>(&d, Dialog::kPasswordEdit), first);
        testing::typeText(ui::control<QLineEdit>(&d, Dialog::kConfirmEdit), second);
        QTest::mouseClick(ui::control<QPushButton>(&d, 1), Qt::LeftButton);
    }

    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer layer;
    std::unique_ptr<ui::Messages> messages;
    FontSet fonts{std::nullopt};
    std::unique_ptr<Dialog> dialog;
};

TEST_F(NewPasswordDialogTest, OpensWithTwoEmptyMaskedBoxesAndABoldHeader) {
    for (int id : {Dialog::kPasswordEdit, Dialog::kConfirmEdit}) {
        ASSERT_NE(box(id), nullptr) << id;
        EXPECT_TRUE(box(id)->text().isEmpty());
        EXPECT_EQ(box(id)->echoMode(), QLineEdit::Password);
    }
    auto* header = ui::control<QLabel>(&dialog->dialog(), 1106);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->font(), *fonts.font(7));
    EXPECT_FALSE(header->text().isEmpty());
    EXPECT_FALSE(dialog->dialog().windowTitle().isEmpty());
}

struct TypedCase {
    const char* name;
    QString first;
    QString second;
    std::optional<std::string> password;  // none: refused, the dialog stays open
    std::uint32_t message;                // the refusal's message, 0 for none
    ui::MessageIcon icon;
};

TEST_F(NewPasswordDialogTest, AcceptsTwoEqualPasswordsAndRefusesTheRest) {
    const QString long24 = "abcdefghijklmnopqrstuvwx";
    const TypedCase cases[] = {
        {"equal", "Tr0ub4dor", "Tr0ub4dor", "Tr0ub4dor", 0, ui::MessageIcon::None},
        {"a single character", "x", "x", "x", 0, ui::MessageIcon::None},
        {"letters beyond ASCII", "Grüße€", "Grüße€", "Grüße€", 0, ui::MessageIcon::None},
        {"24 typed: the boxes keep 23", long24, long24, long24.left(23).toStdString(), 0,
         ui::MessageIcon::None},
        {"24 two-byte letters typed: the boxes keep 23", QString("ü").repeated(24), QString("ü").repeated(24),
         QString("ü").repeated(23).toStdString(), 0, ui::MessageIcon::None},
        // 23 characters of three bytes would be 69: the boxes stop at the 63 bytes a wallet uses.
        {"23 three-byte signs typed: the boxes keep 21", QString("€").repeated(23), QString("€").repeated(23),
         QString("€").repeated(21).toStdString(), 0, ui::MessageIcon::None},
        {"both empty", "", "", std::nullopt, 300, ui::MessageIcon::Error},
        {"typed only in the second box", "", "secret", std::nullopt, 300,
         ui::MessageIcon::Error},
        {"second box empty", "secret", "", std::nullopt, 301, ui::MessageIcon::Warning},
        {"different", "secret", "secreT", std::nullopt, 301, ui::MessageIcon::Warning},
        {"one is a prefix of the other", "secret", "secret1", std::nullopt, 301,
         ui::MessageIcon::Warning},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        layer.shown.clear();
        auto d = Dialog::create(*library, *messages, fonts, nullptr);
        ASSERT_NE(d, nullptr);
        DialogDriver driver([&c](QDialog& dlg) { typeAndConfirm(dlg, c.first, c.second); });
        const std::optional<std::string> result = d->exec(driver.hook());
        EXPECT_EQ(result, c.password);
        EXPECT_EQ(driver.stayedOpen(), !c.password.has_value());
        if (c.message == 0) {
            EXPECT_TRUE(layer.shown.empty());
        } else {
            ASSERT_EQ(layer.shown.size(), 1u);
            const ui::MessageBoxRequest& box = layer.shown.front().box;
            EXPECT_EQ(box.textId, c.message);
            EXPECT_EQ(box.captionId, 500u);
            EXPECT_EQ(box.style.icon, c.icon);
            EXPECT_EQ(layer.shown.front().owner, &d->dialog());
        }
    }
}

TEST_F(NewPasswordDialogTest, ARefusalLeavesTheTextsForTheUserToCorrect) {
    DialogDriver driver([this](QDialog& d) {
        typeAndConfirm(d, "secret", "secrte");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(box(Dialog::kPasswordEdit)->text(), "secret");
        box(Dialog::kConfirmEdit)->clear();
        QTest::keyClicks(box(Dialog::kConfirmEdit), "secret");
        QTest::mouseClick(ui::control<QPushButton>(&d, 1), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->exec(driver.hook()), std::optional<std::string>("secret"));
    EXPECT_FALSE(driver.stayedOpen());
    EXPECT_EQ(layer.shown.size(), 1u);
}

TEST_F(NewPasswordDialogTest, TheBoxesAreEmptiedWhenItEnds) {
    DialogDriver driver([](QDialog& d) { typeAndConfirm(d, "secret", "secret"); });
    ASSERT_TRUE(dialog->exec(driver.hook()).has_value());
    EXPECT_TRUE(box(Dialog::kPasswordEdit)->text().isEmpty());
    EXPECT_TRUE(box(Dialog::kConfirmEdit)->text().isEmpty());
}

struct CancelCase {
    const char* name;
    void (*end)(QDialog&);
};

TEST_F(NewPasswordDialogTest, CancelEscapeAndTheLockGiveNoPassword) {
    const CancelCase cases[] = {
        {"Cancel", [](QDialog& d) {
             QTest::mouseClick(ui::control<QPushButton>(&d, 2), Qt::LeftButton);
         }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the lock", testing::lockCloses},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Dialog::create(*library, *messages, fonts, nullptr);
        ASSERT_NE(d, nullptr);
        DialogDriver driver([&c](QDialog& dlg) {
            QTest::keyClicks(ui::control<QLineEdit>(&dlg, Dialog::kPasswordEdit), "secret");
            QTest::keyClicks(ui::control<QLineEdit>(&dlg, Dialog::kConfirmEdit), "secret");
            c.end(dlg);
        });
        EXPECT_EQ(d->exec(driver.hook()), std::nullopt);
        EXPECT_FALSE(driver.stayedOpen());
        EXPECT_TRUE(ui::control<QLineEdit>(&d->dialog(), Dialog::kPasswordEdit)->text().isEmpty());
    }
}

// The lock can close the dialog while its message box is up; the answer to the box must not
// bring the dialog back to life.
class LockingMessageLayer final : public ui::MessageLayer {
public:
    ui::MessageAnswer present(QWidget* owner, const ui::MessageBoxRequest&) override {
        if (auto* d = qobject_cast<QDialog*>(owner)) testing::lockCloses(*d);
        return ui::MessageAnswer::Ok;
    }
};

TEST_F(NewPasswordDialogTest, TheLockClosingItDuringARefusalGivesNoPassword) {
    LockingMessageLayer locking;
    const ui::Messages lockingMessages(*library, locking);
    auto d = Dialog::create(*library, lockingMessages, fonts, nullptr);
    ASSERT_NE(d, nullptr);
    DialogDriver driver([](QDialog& dlg) { typeAndConfirm(dlg, "secret", "other"); });
    EXPECT_EQ(d->exec(driver.hook()), std::nullopt);
    EXPECT_FALSE(driver.stayedOpen());
}

}  // namespace
}  // namespace stashfolio::options
