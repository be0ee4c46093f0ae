// Addresses the user asks to open when no program on the machine takes them: a message says
// so, from the about box's button and from a link value clicked in the card pane.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ui/resource_library.h"
#include "app/wallet_views_fixture.h"
#include "options/about_box.h"
#include "store/format.h"

namespace stashfolio::app {
namespace {

constexpr std::uint32_t kAddressNotTaken = 25098;
constexpr std::uint32_t kFileNotTaken = 25092;
constexpr std::uint32_t kFormsFileNotTaken = 25406;
constexpr std::uint32_t kNoGuideProgram = 24001;
constexpr char kAddress[] = "www.example.org";

// The form of the first built-in form with a web address field, and that field.
std::pair<std::uint32_t, std::uint32_t> webAddressField() {
    // Ids in this range without a built-in form are skipped, and hidden fields are passed over
    // because the link test needs a row it can click. The zero pair stands for not found, so
    // callers assert on the form id before they use either number.
    for (std::uint32_t id = 500; id <= 542; ++id) {
        const forms::CardForm* form = forms::findBuiltInForm(id);
        if (!form) continue;
        for (const auto& field : form->fields) {
            if (field.kind == forms::FieldKind::WebAddress && !field.hidden) return {id, field.id};
        }
    }
    return {0, 0};
}

class AddressOpenerTest : public WalletViewsTest {
protected:
    std::uint32_t linkCard = 0;

    void SetUp() override {
        // As on a machine without a web browser: the desktop's opener finds no program and
        // says so with its exit code, or there is no opener at all.
        const std::string script = config.file("no-browser");
        {
            // The inner block closes the stream, so the script is complete on disk before it is
            // made executable and run.
            std::ofstream out(script);
            out << "#!/bin/sh\nexit 3\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // seams() reads this path when it is called and installs the recording openUrl only while
        // the path is empty. It is therefore set before the base SetUp.
        addressOpener = QString::fromStdString(script);
        WalletViewsTest::SetUp();
    }

    // The opener's end is told as it ends: long before a deadline far away.
    static void waitForTold(const std::function<bool()>& told) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(QTest::qWaitFor(told, 30000));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    void waitForMessage() {
        waitForTold([this] { return !messages.shown.empty(); });
    }

    std::vector<QString> notTakenTexts(std::uint32_t id = kAddressNotTaken) const {
        std::vector<QString> texts;
        for (const auto& shown : messages.shown) {
            if (shown.box.textId == id) texts.push_back(shown.box.text);
        }
        return texts;
    }
};

TEST_F(AddressOpenerTest, CheckForUpdatesWithoutABrowserSaysSo) {
    for (const bool openerThere : {true, false}) {
        SCOPED_TRACE(openerThere ? "the opener finds nothing" : "no opener at all");
        application.reset();
        if (!openerThere) addressOpener = QString::fromStdString(config.file("missing/xdg-open"));
        application = std::make_unique<Application>(seams());
        ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
        settle();
        messages.shown.clear();
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            auto* updates = ui::control<QPushButton>(box, options::AboutBox::kUpdatesButton);
            if (!updates) return;
            QTest::mouseClick(updates, Qt::LeftButton);
            clicked = true;
            waitForMessage();
            box->close();
        });
        application->route(c::kAbout);
        ASSERT_TRUE(clicked);
        const auto texts = notTakenTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].contains("https://www.example.org/stashfolio-pro/updates/")) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains("No program")) << texts[0].toStdString();
    }
}

TEST_F(AddressOpenerTest, AClickOnALinkValueWithNoProgramToTakeItSaysSo) {
    const auto [form, field] = webAddressField();
    ASSERT_NE(form, 0u);
    {
        store::PayloadBuffer payload;
        payload.addText(field, kAddress);
        store::CardRecord card;
        card.setCategory(plain);
        card.setForm(form);
        card.setName(u"Site");
        card.setU16(store::format::card::kFieldLayout, 3);  // labels and values in two columns
        // The record states its payload length separately, so it is taken from the same buffer
        // that writeCard() receives.
        card.setPayloadLength(static_cast<std::uint32_t>(payload.data().size()));
        linkCard = views().records().writeCard(card, {payload.data().begin(), payload.data().end()});
        ASSERT_NE(linkCard, 0u);
        views().showStoredCard(linkCard, true, false);
    }
    select(linkCard);
    ASSERT_EQ(pane().cardId(), linkCard);
    const auto& rows = pane().rows().rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.second == kAddress; });
    ASSERT_NE(row, rows.end());
    QTreeView* list = pane().fieldList();
    // The position in rows() serves as the model row, and column 1 holds the values. visualRect()
    // answers in viewport coordinates, which is why the click goes to the viewport and not to the
    // list.
    const QPoint at = list->visualRect(list->model()->index(static_cast<int>(row - rows.begin()), 1)).center();
    messages.shown.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    waitForMessage();
    const auto texts = notTakenTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("http://www.example.org")) << texts[0].toStdString();
    EXPECT_TRUE(pane().isViewMode());
}

// A new forms file that no text editor takes: the message names the file by its path and asks
// for a program for its kind, not for a browser.
TEST_F(AddressOpenerTest, ANewFormsFileNoProgramTakesIsNamedByItsPath) {
    application.reset();
    ApplicationSeams withData = seams();
    withData.programFolder = QStringLiteral(STASHFOLIO_BUILD_DIR);
    application = std::make_unique<Application>(std::move(withData));
    ASSERT_TRUE(application->start(QString::fromStdString(config.file("home.stw"))));
    settle();
    messages.shown.clear();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "mine");
        QTest::keyClick(name, Qt::Key_Return);
    });
    application->route(c::kInstallForms);
    waitForMessage();
    const auto texts = notTakenTexts(kFormsFileNotTaken);
    ASSERT_EQ(texts.size(), 1u);
    const std::string path = (config.path() / ".local/share/stashfolio/forms/mine.ccd").string();
    EXPECT_TRUE(texts[0].contains(QString::fromStdString(path))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("text editor")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("file://")) << texts[0].toStdString();
    EXPECT_TRUE(notTakenTexts().empty());
    EXPECT_TRUE(notTakenTexts(kFileNotTaken).empty());
}

// Help > User guide with no program for HTML pages: the question offers the help pages on the
// web, and a yes hands their address on (which this machine's opener refuses in turn).
TEST_F(AddressOpenerTest, AUserGuideNoProgramTakesOffersTheOnlineHelp) {
    for (const auto answer : {ui::MessageAnswer::No, ui::MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == ui::MessageAnswer::Yes ? "yes" : "no");
        messages.shown.clear();
        messages.answers = {answer};
        application->route(c::kUserGuide);
        waitForMessage();
        ASSERT_EQ(messages.shown[0].box.textId, kNoGuideProgram);
        EXPECT_TRUE(messages.shown[0].box.text.contains("on the web")) << messages.shown[0].box.text.toStdString();
        EXPECT_EQ(messages.shown[0].box.style.buttons, ui::MessageButtons::YesNo);
        if (answer == ui::MessageAnswer::Yes) {
            waitForTold([this] { return !notTakenTexts().empty(); });
            ASSERT_EQ(notTakenTexts().size(), 1u);
            EXPECT_TRUE(notTakenTexts()[0].contains("https://help.example.org/")) << notTakenTexts()[0].toStdString();
        } else {
            QTest::qWait(200);
            EXPECT_EQ(messages.shown.size(), 1u);
        }
        EXPECT_TRUE(notTakenTexts(kFileNotTaken).empty());
    }
}

}  // namespace
}  // namespace stashfolio::app
