// The card pane's notice: a PIN or password stored in a card of an unprotected category brings
// up a bar above the card, once per category, whose button protects the category as its
// properties would.

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "wallet_views_fixture.h"

namespace stashfolio::app {
namespace {

// The bank account form's hidden field, and its row in edit mode (row 0 is the name).
const std::size_t kSecretField = [] {
    const auto& fields = forms::findBuiltInForm(kBankForm)->fields;
    return static_cast<std::size_t>(
        std::find_if(fields.begin(), fields.end(), [](const forms::FormField& f) { return f.hidden; }) -
        fields.begin());
}();

class ProtectionNoticeTest : public WalletViewsTest {
protected:
    QWidget* notice() { return pane().protectionNotice(); }

    // Opens the card for editing, types the value into its hidden field and ends editing with
    // Ctrl+Enter, as a user does.
    void storeSecret(std::uint32_t card, const QString& value) {
        select(card);
        pane().enterEditMode();
        settle();
        QLineEdit* editor = pane().fieldEditor();
        for (std::size_t row = 0; row <= kSecretField; ++row) QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_EQ(pane().editRow(), static_cast<int>(kSecretField) + 1);
        editor->selectAll();
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(pane().isViewMode());
    }

    std::string secretOf(std::uint32_t card) {
        const auto content = views().records().readCard(card);
        store::PayloadBuffer payload;
        payload.attachForReading(content->payload.data(), content->payload.size());
        return payload.getText(forms::findBuiltInForm(kBankForm)->fields[kSecretField].id);
    }

    // Whether the wallet file holds the text as values are kept in the clear: UTF-16LE.
    bool fileHolds(const std::string& ascii) {
        std::ifstream in(config.file("home.stw"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string wide;
        for (const char c : ascii) wide += std::string{c, '\0'};
        return bytes.find(wide) != std::string::npos;
    }
};

TEST_F(ProtectionNoticeTest, ASecretStoredInAnUnprotectedCategoryBringsTheNoticeOncePerCategory) {
    select(current);
    EXPECT_FALSE(notice()->isVisible());  // opening a card says nothing
    storeSecret(current, "4321");
    ASSERT_EQ(secretOf(current), "4321");
    ASSERT_TRUE(notice()->isVisible());
    const auto* text = notice()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "This category is not protected: its values are stored unenciphered.");
    EXPECT_EQ(pane().protectButton()->text(), "Protect it");
    EXPECT_LT(notice()->geometry().bottom(), pane().fieldList()->geometry().top());  // above the card
    untilIdle();

    storeSecret(savings, "8765");  // the same category: not again
    EXPECT_EQ(secretOf(savings), "8765");
    EXPECT_FALSE(notice()->isVisible());
    storeSecret(current, "1111");
    EXPECT_FALSE(notice()->isVisible());
}

// A store on the way to another card takes the notice down before anyone saw it: it counts
// only once it stood, so the next store brings it.
TEST_F(ProtectionNoticeTest, ANoticeTakenDownAtOnceComesAgain) {
    select(current);
    pane().enterEditMode();
    settle();
    for (std::size_t row = 0; row <= kSecretField; ++row) QTest::keyClick(pane().fieldEditor(), Qt::Key_Tab);
    QTest::keyClicks(pane().fieldEditor(), "4321");
    select(savings);  // stores the card first
    ASSERT_EQ(secretOf(current), "4321");
    EXPECT_FALSE(notice()->isVisible());
    untilIdle();
    storeSecret(savings, "8765");
    EXPECT_TRUE(notice()->isVisible());
}

TEST_F(ProtectionNoticeTest, ProtectItEnciphersTheCategorysCardsOnceThePasswordIsGiven) {
    storeSecret(current, "4321");
    ASSERT_TRUE(notice()->isVisible());
    ASSERT_TRUE(fileHolds("4321"));
    ASSERT_TRUE(application->wallet().isLocked());

    const int asked = passwordPrompts;
    QTest::mouseClick(pane().protectButton(), Qt::LeftButton);  // the password is not given
    settle();
    EXPECT_EQ(passwordPrompts, asked + 1);
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_FALSE(views().records().readCategory(plain)->isProtected());

    passwordGiven = true;
    QTest::mouseClick(pane().protectButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(passwordPrompts, asked + 2);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_TRUE(views().records().readCategory(plain)->isProtected());
    for (const auto& card : views().records().listCardRecords(plain)) EXPECT_EQ(card.enciphered(), 1u);
    EXPECT_FALSE(fileHolds("4321"));
    EXPECT_FALSE(fileHolds("33-44"));  // the other card of the category too
    EXPECT_TRUE(views::ItemRef::fromValue(
                    views().treeModel().indexOfId(plain).data(Qt::UserRole).toUInt()).isProtected());

    // The card stays open and goes on being stored with its new protection.
    storeSecret(current, "2468");
    EXPECT_EQ(secretOf(current), "2468");
    EXPECT_FALSE(fileHolds("2468"));
    EXPECT_FALSE(notice()->isVisible());
}

TEST_F(ProtectionNoticeTest, AProtectedCategoryGetsNoNotice) {
    passwordGiven = true;
    select(vault);
    ASSERT_FALSE(application->wallet().isLocked());
    storeSecret(secret, "9999");
    EXPECT_EQ(secretOf(secret), "9999");
    EXPECT_FALSE(notice()->isVisible());
}

}  // namespace
}  // namespace stashfolio::app
