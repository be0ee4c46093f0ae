// Wallet health in the desktop program, as the user reaches it: Tools > Wallet health… with
// the password prompt first, a double click on a row going to its card, the status bar's note
// of cards that expire soon, and Generate… in a hidden field's menu.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "app/health_report_dialog.h"
#include "app/status_bar.h"
#include "app/wallet_views_fixture.h"
#include "health/breach_list.h"
#include "store/payload_buffer.h"
#include "support/hex.h"
#include "views/password_generator_dialog.h"

namespace stashfolio::app {
namespace {

constexpr std::uint32_t kCreditCardForm = 500;
constexpr std::uint32_t kPin = kBankForm + 5;  // the bank form's hidden fifth field

// Runs act on the dialog of type D once it is up as the modal window.
template <typename D>
void whenUp(std::function<void(D&)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start();
}

// Each button, tab and label of a control of the dialog without a mnemonic, or with the letter
// of another one. Cancel answers to Escape; the tab bar's scroll arrows show no text.
QStringList mnemonicProblems(QWidget& dialog) {
    std::map<QString, QString> letters;
    QStringList problems;
    auto take = [&](const QString& text) {
        if (text == "Cancel") return;
        const QString key = QKeySequence::mnemonic(text).toString();
        if (key.isEmpty()) {
            problems << text + " has no mnemonic";
            return;
        }
        const auto [first, fresh] = letters.emplace(key, text);
        if (!fresh) problems << text + " takes the letter of " + first->second;
    };
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (qobject_cast<QTabBar*>(button->parentWidget()) == nullptr) take(button->text());
    }
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) take(label->text());
    }
    for (QTabBar* bar : dialog.findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) take(bar->tabText(i));
    }
    return problems;
}

// The controls Tab reaches in the dialog, in the order it reaches them.
std::vector<QWidget*> tabChain(QWidget& dialog) {
    std::vector<QWidget*> chain;
    for (QWidget* at = dialog.nextInFocusChain(); at != &dialog; at = at->nextInFocusChain()) {
        if ((at->focusPolicy() & Qt::TabFocus) != 0 && at->isVisibleTo(&dialog)) chain.push_back(at);
    }
    return chain;
}

// Where each of these stands in the chain, for a message that says which came early.
std::vector<std::ptrdiff_t> placesIn(const std::vector<QWidget*>& chain, std::initializer_list<QWidget*> controls) {
    std::vector<std::ptrdiff_t> places;
    for (QWidget* control : controls) places.push_back(std::find(chain.begin(), chain.end(), control) - chain.begin());
    return places;
}

// The wallet of the fixture, its cards given PINs: 1234 in a plain card and in the protected
// one (weak, and the same in both), and a credit card that expires within 60 days of the
// fixture's 1 January 2026.
class WalletHealthTest : public WalletViewsTest {
protected:
    // The menu of the card's masked value in the card pane, as a right click opens it.
    QMenu* maskedValueMenu(std::uint32_t card) {
        select(card);
        const QAbstractItemModel* model = pane().fieldList()->model();
        QModelIndex cell;
        for (int row = 0; row < model->rowCount() && !cell.isValid(); ++row) {
            if (model->index(row, 0).data().toString() == "*****") cell = model->index(row, 0);
        }
        if (!cell.isValid()) return nullptr;
        const QPoint at = pane().fieldList()->visualRect(cell).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane().fieldList()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane().fieldList()->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    std::uint32_t joint = 0, offshore = 0, visa = 0;

    void SetUp() override {
        WalletViewsTest::SetUp();
        passwordGiven = true;
        ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));
        joint = addWithPayload(plain, kBankForm, u"Joint", {{kPin, "1234"}});
        offshore = addWithPayload(vault, kBankForm, u"Trust", {{kPin, "1234"}});
        visa = addWithPayload(plain, kCreditCardForm, u"Visa", {{kCreditCardForm + 6, "02/26"}});
        application->route(c::kLock);
        settle();
        passwordPrompts = 0;
    }

    std::uint32_t addWithPayload(std::uint32_t category, std::uint32_t form, std::u16string_view name,
                                 const std::vector<std::pair<std::uint32_t, std::string>>& values) {
        store::PayloadBuffer payload;
        for (const auto& [item, text] : values) payload.addText(item, text);
        store::CardRecord card;
        card.setCategory(category);
        card.setForm(form);
        card.setName(name);
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        const std::uint32_t id = views().records().writeCard(card, {payload.data().begin(), payload.data().end()});
        views().fill();
        settle();
        return id;
    }

    QLabel& note() { return *frame().statusPanel()->note(); }

    static QStringList column(QTreeWidget& list, int column) {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row) texts << list.topLevelItem(row)->text(column);
        return texts;
    }

    static void doubleClick(QTreeWidget& list, int row) {
        const QPoint at = list.visualItemRect(list.topLevelItem(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(WalletHealthTest, TheReportAsksForThePasswordFirstAndADoubleClickGoesToTheCard) {
    bool shown = false;
    whenUp<HealthReportDialog>([&](HealthReportDialog& dialog) {
        shown = true;
        EXPECT_EQ(passwordPrompts, 1);
        using D = HealthReportDialog;
        QTreeWidget& weak = *dialog.list(D::kWeakPage);
        EXPECT_EQ(column(weak, 1), QStringList({"Joint", "Trust"}));
        EXPECT_EQ(column(weak, 0), QStringList({"Banking", "Vault"}));
        EXPECT_EQ(column(weak, 3), QStringList({"PIN of digits in a row", "PIN of digits in a row"}));
        EXPECT_EQ(column(*dialog.list(D::kReusedPage), 1), QStringList({"Joint", "Trust"}));
        EXPECT_EQ(column(*dialog.list(D::kExpiringPage), 1), QStringList({"Visa"}));
        EXPECT_EQ(dialog.tabs()->tabText(D::kWeakPage), "&Weak (2)");
        EXPECT_TRUE(dialog.summary()->text().contains("left out while the wallet is locked: 0"));
        EXPECT_TRUE(dialog.breachState()->text().startsWith("Not checked"));
        // No value shows anywhere.
        for (QTreeWidget* list : {&weak, dialog.list(D::kReusedPage)}) {
            for (int c = 0; c < 4; ++c) EXPECT_FALSE(column(*list, c).join(' ').contains("1234"));
        }
        dialog.tabs()->setCurrentIndex(D::kWeakPage);
        doubleClick(weak, 1);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the double click left the report open";
            dialog.reject();
        }
    });
    application->route(c::kWalletHealth);
    settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(pane().cardId(), offshore);
}

TEST_F(WalletHealthTest, WithoutThePasswordProtectedCardsAreLeftOutAndCounted) {
    passwordGiven = false;
    bool shown = false;
    whenUp<HealthReportDialog>([&](HealthReportDialog& dialog) {
        shown = true;
        EXPECT_EQ(column(*dialog.list(HealthReportDialog::kWeakPage), 1), QStringList({"Joint"}));
        EXPECT_EQ(dialog.list(HealthReportDialog::kReusedPage)->topLevelItemCount(), 0);
        // The fixture's own protected card and this test's.
        EXPECT_TRUE(dialog.summary()->text().contains("left out while the wallet is locked: 2"));
        dialog.reject();
    });
    application->route(c::kWalletHealth);
    EXPECT_TRUE(shown);
    EXPECT_EQ(passwordPrompts, 1);
}

// Check against a list…: Qt's own file dialog, then the report made anew with the list's
// answers; a list out of order is not used and says so.
TEST_F(WalletHealthTest, TheBreachTabChecksAgainstTheListTheUserPicks) {
    addWithPayload(plain, 535, u"Mail", {{535 + 3, "password"}});  // the web site form's password
    std::vector<std::string> lines;
    for (const char* known : {"password", "filler 1", "filler 2", "filler 3"}) {
        std::string hex = testing::toHex(health::sha1Of(known));
        std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return c >= 'a' ? c - 'a' + 'A' : c; });
        lines.push_back(hex + ":42");
    }
    std::sort(lines.begin(), lines.end());
    const std::string good = config.file("breached.txt");
    const std::string disordered = config.file("disordered.txt");
    {
        std::ofstream sorted(good, std::ios::binary);
        for (const std::string& line : lines) sorted << line << "\r\n";
        std::ofstream unsorted(disordered, std::ios::binary);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) unsorted << *line << "\r\n";
    }
    QStringList states;
    QStringList found;
    auto pick = [](const std::string& path) {
        whenUp<QFileDialog>([path](QFileDialog& files) {
            files.selectFile(QString::fromStdString(path));
            static_cast<QDialog&>(files).accept();  // as its Open button does
        });
    };
    whenUp<HealthReportDialog>([&](HealthReportDialog& dialog) {
        states << dialog.breachState()->text();
        pick(good);
        dialog.checkButton()->click();
        states << dialog.breachState()->text();
        found = column(*dialog.list(HealthReportDialog::kBreachedPage), 3);
        found << dialog.tabs()->tabText(HealthReportDialog::kBreachedPage);
        pick(disordered);
        dialog.checkButton()->click();
        states << dialog.breachState()->text();
        found << QString::number(dialog.list(HealthReportDialog::kBreachedPage)->topLevelItemCount());
        dialog.reject();
    });
    application->route(c::kWalletHealth);
    ASSERT_EQ(states.size(), 3);
    EXPECT_TRUE(states[0].startsWith("Not checked"));
    EXPECT_EQ(states[1], QString::fromStdString("Checked against " + good + "; nothing was sent anywhere."));
    EXPECT_TRUE(states[2].startsWith("The breach list was not used")) << states[2].toStdString();
    EXPECT_EQ(found, QStringList({"seen 42 times in breaches", "&Breached (1)", "0"}));
}

TEST_F(WalletHealthTest, TheStatusBarNotesCardsThatExpireSoonAndItsClickOpensTheReport) {
    EXPECT_TRUE(note().isVisible());
    EXPECT_TRUE(note().text().contains("1 card expires within 60 days"));
    bool shown = false;
    whenUp<HealthReportDialog>([&](HealthReportDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.tabs()->currentIndex(), HealthReportDialog::kExpiringPage);
        dialog.reject();
    });
    passwordGiven = false;
    QTest::mouseClick(&note(), Qt::LeftButton, {}, QPoint(note().fontMetrics().horizontalAdvance("1 c"), note().height() / 2));
    settle();
    EXPECT_TRUE(shown);

    // Once the card is renewed there is nothing to say.
    store::PayloadBuffer payload;
    payload.addText(kCreditCardForm + 6, "12/29");
    auto content = views().records().readCard(visa);
    ASSERT_TRUE(content);
    store::CardRecord card = content->record;
    card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
    ASSERT_EQ(views().records().writeCard(card, {payload.data().begin(), payload.data().end()}), visa);
    ASSERT_TRUE(application->wallet().checkPassword(kPassword, true));  // unlocked: the note is made anew
    settle();
    EXPECT_FALSE(note().isVisible());
}

TEST_F(WalletHealthTest, GenerateFillsTheHiddenFieldAndStoresIt) {
    QMenu* menu = maskedValueMenu(joint);
    ASSERT_NE(menu, nullptr);
    QAction* generate = menu->actions().back();
    ASSERT_EQ(generate->text().remove('&'), "Generate…");
    std::string made;
    whenUp<views::PasswordGeneratorDialog>([&](views::PasswordGeneratorDialog& dialog) {
        EXPECT_EQ(dialog.shown()->text().size(), 20);
        EXPECT_GE(dialog.meter()->value(), 3);
        EXPECT_TRUE(dialog.strength()->text().startsWith("Strength "));
        dialog.lengthBox()->setValue(12);
        dialog.classBox(3)->setChecked(false);  // no symbols
        made = dialog.shown()->text().toStdString();
        EXPECT_EQ(made.size(), 12u);
        EXPECT_EQ(made.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
        dialog.useButton()->click();
    });
    generate->trigger();
    menu->close();
    settle();
    ASSERT_FALSE(made.empty());
    const auto content = views().records().readCard(joint);
    ASSERT_TRUE(content);
    store::PayloadBuffer payload;
    payload.attachForReading(content->payload.data(), content->payload.size());
    EXPECT_EQ(payload.getTextCopy(kPin).value_or(""), made);
    // The pane still masks it.
    const QAbstractItemModel* model = pane().fieldList()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        EXPECT_NE(model->index(row, 0).data().toString().toStdString(), made);
    }
}

// By the keyboard alone: every button, tab and labelled box answers to a letter of its own,
// Tab runs through the controls as they are laid out, and the lists and boxes that show no
// text of their own are named.
TEST_F(WalletHealthTest, BothDialogsAnswerToLettersOfTheirOwnAndTabAsTheyAreLaidOut) {
    bool shown = false;
    whenUp<HealthReportDialog>([&](HealthReportDialog& dialog) {
        shown = true;
        EXPECT_EQ(mnemonicProblems(dialog), QStringList());
        dialog.tabs()->setCurrentIndex(HealthReportDialog::kBreachedPage);
        const std::vector<QWidget*> chain = tabChain(dialog);
        const auto places = placesIn(chain, {dialog.tabs()->tabBar(), dialog.checkButton(),
                                             dialog.list(HealthReportDialog::kBreachedPage)});
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.back() < std::ssize(chain))
            << ::testing::PrintToString(places);
        QStringList names;
        for (int page = 0; page < HealthReportDialog::kPages; ++page) {
            names << dialog.list(static_cast<HealthReportDialog::Tab>(page))->accessibleName();
        }
        EXPECT_EQ(names, QStringList({"Cards that expire", "Weak secrets", "Reused secrets", "Breached secrets"}));
        dialog.reject();
    });
    application->route(c::kWalletHealth);
    EXPECT_TRUE(shown);

    QMenu* menu = maskedValueMenu(joint);
    ASSERT_NE(menu, nullptr);
    shown = false;
    whenUp<views::PasswordGeneratorDialog>([&](views::PasswordGeneratorDialog& generator) {
        shown = true;
        EXPECT_EQ(mnemonicProblems(generator), QStringList());
        // Of the two choices Tab stops at the chosen one; the arrow keys move between them.
        const std::vector<QWidget*> chain = tabChain(generator);
        const auto places = placesIn(chain,
            {generator.findChild<QRadioButton*>() /* Password */, generator.lengthBox(), generator.classBox(0),
             generator.classBox(3), generator.avoidBox(), generator.wordsBox(),
             generator.separatorBox(), generator.shown(), generator.newButton(), generator.useButton()});
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) && places.back() < std::ssize(chain))
            << ::testing::PrintToString(places);
        EXPECT_EQ(generator.shown()->accessibleName(), "Generated password");
        EXPECT_EQ(generator.meter()->accessibleName(), "Strength");
        generator.reject();
    });
    menu->actions().back()->trigger();
    menu->close();
    settle();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace stashfolio::app
