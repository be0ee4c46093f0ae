#include "ui/resource_library.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/message_layer.h"
#include "support/recording_message_layer.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::ui {
namespace {

// The trailing return type removes this overload for types without a name member, so GoogleTest
// keeps its own printing for those. It must be in this namespace to be found for the case structs.
template <typename Case>
auto PrintTo(const Case& c, std::ostream* out) -> decltype(c.name, void()) {
    *out << c.name;
}

// The test binary lies beside the library, as the program does.
QString libraryBesideProgram() {
    // Qt knows this folder only once the application object exists, so this is called from test
    // bodies and not from static initialisers.
    return QCoreApplication::applicationDirPath() + '/' + kResourceLibraryFileName;
}

class ResourceLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ResourceLibrary::load();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // library without checking it again.
        ASSERT_NE(library, nullptr) << "no " << kResourceLibraryFileName << " beside the tests";
    }

    std::unique_ptr<ResourceLibrary> library;
};

// ---- Loading ----

TEST_F(ResourceLibraryTest, LoadsFromTheProgramsOwnFolderFirst) {
    // Canonical paths resolve symbolic links and relative parts, so two spellings of the same file
    // compare equal.
    EXPECT_EQ(QFileInfo(library->fileName()).canonicalFilePath(),
              QFileInfo(libraryBesideProgram()).canonicalFilePath());
}

TEST(ResourceLibraryLoadTest, MissingOrBrokenFilesGiveNoLibrary) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(kResourceLibraryFileName);
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name is right but the content is not, so this file gets past a check for existence and
    // fails only when it is loaded as a library.
    file.write("this is no shared object");
    file.close();

    // Three ways to end with nothing: no candidate at all, a path that does not exist, and a file
    // that cannot be loaded.
    EXPECT_EQ(ResourceLibrary::loadFrom({}), nullptr);
    EXPECT_EQ(ResourceLibrary::loadFrom({folder.filePath("missing/libstashfolioprores.so")}),
              nullptr);
    EXPECT_EQ(ResourceLibrary::loadFrom({notALibrary}), nullptr);
}

TEST(ResourceLibraryLoadTest, FallsBackToTheNextCandidate) {
    // The first path does not exist, so the library has to come from the second; reading a caption
    // shows that it is usable.
    const auto library =
        ResourceLibrary::loadFrom({"/nonexistent/libstashfolioprores.so", libraryBesideProgram()});
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->captionText(501), "Stashfolio Pro");
}

TEST(ResourceLibraryLoadTest, MissingLibraryIsReportedWithNoOwnerAndEndsWithZero) {
    RecordingMessageLayer messages;
    // No library is passed in, so text and caption cannot come from the string table; that is why
    // both ids are 0 below.
    EXPECT_EQ(reportMissingResourceLibrary(messages), 0);

    ASSERT_EQ(messages.shown.size(), 1u);
    const auto& [owner, box] = messages.shown.front();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(box.text,
              "Unable to load required Stashfolio Pro resource library "
              "<libstashfolioprores.so>.\n\nPlease re-install Stashfolio Pro.");
    EXPECT_EQ(box.caption, "Error");
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(box.style, (MessageStyle{MessageButtons::Ok, MessageIcon::Error}));
    EXPECT_EQ(box.textId, 0u);
    EXPECT_EQ(box.captionId, 0u);
}

// ---- Texts ----

TEST_F(ResourceLibraryTest, EveryLoaderGivesTheTextOfAnIdAndNothingForAnUnknownId) {
    const std::vector<std::pair<std::uint32_t, QString>> known{
        {501, "Stashfolio Pro"}, {558, "Banking"}, {500, "Stashfolio Pro"}};
    for (const auto& [id, expected] : known) {
        EXPECT_EQ(library->messageText(id), expected) << id;
        EXPECT_EQ(library->windowText(id), expected) << id;
        EXPECT_EQ(library->captionText(id), expected) << id;
    }
    // The last id is above 2,147,483,647, so it also covers numbers that do not fit a signed
    // 32-bit integer.
    for (const std::uint32_t id : {0u, 1u, 4'000'000'000u}) {
        EXPECT_TRUE(library->messageText(id).isEmpty()) << id;
        EXPECT_TRUE(library->windowText(id).isEmpty()) << id;
        EXPECT_TRUE(library->captionText(id).isEmpty()) << id;
    }
}

TEST_F(ResourceLibraryTest, TextsFromDifferentLoadersStayValidTogether) {
    // All three texts are fetched before any is compared. If the loaders shared one buffer, the
    // first text would have changed by then.
    const QString text = library->messageText(556);
    const QString caption = library->captionText(501);
    const QString other = library->windowText(558);
    EXPECT_EQ(text, "New wallet");
    EXPECT_EQ(caption, "Stashfolio Pro");
    EXPECT_EQ(other, "Banking");
}

// ---- Dialogs ----

TEST_F(ResourceLibraryTest, LoadedDialogFindsEachControlByItsId) {
    const auto dialog = library->loadDialog(578, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(qobject_cast<QDialog*>(dialog.get()), nullptr);
    // control needs both the right id and the right type: 1009 is found as a label below, but not
    // as a push button.
    for (const int button : {1, 2, 1040, 1041}) {
        EXPECT_NE(control<QPushButton>(dialog.get(), button), nullptr) << button;
    }
    for (const int label : {1009, 1042}) {
        EXPECT_NE(control<QLabel>(dialog.get(), label), nullptr) << label;
    }
    // The wrong type, an id the dialog lacks, or no dialog at all: no control.
    EXPECT_EQ(control<QPushButton>(dialog.get(), 1009), nullptr);
    EXPECT_EQ(control<QWidget>(dialog.get(), 4242), nullptr);
    EXPECT_EQ(control<QWidget>(nullptr, 1), nullptr);
}

TEST_F(ResourceLibraryTest, LoadedDialogTakesItsTextsFromTheStringTable) {
    const auto dialog = library->loadDialog(578, nullptr);
    ASSERT_NE(dialog, nullptr);
    const QString title = dialog->windowTitle();
    EXPECT_FALSE(title.isEmpty());
    // The dialog carries the id of its title in the textId property. The title must be the table's
    // text for that id, and the check above rules out an id without a text, which would give two
    // empty strings.
    EXPECT_EQ(title, library->captionText(dialog->property("textId").toUInt()));

    auto* next = control<QPushButton>(dialog.get(), 1040);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->text().isEmpty());
    EXPECT_EQ(next->text(), library->windowText(next->property("textId").toUInt()));
}

TEST_F(ResourceLibraryTest, DialogWithAParentIsAWindowOverIt) {
    QWidget owner;
    auto dialog = library->loadDialog(578, &owner);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    // A plain child widget would be drawn inside its parent; the dialog has to stay a window of
    // its own even with an owner.
    EXPECT_TRUE(dialog->isWindow());
    dialog.reset();  // before the owner, which would otherwise delete it too
    EXPECT_TRUE(owner.findChildren<QWidget*>().isEmpty());
}

TEST_F(ResourceLibraryTest, UnknownDialogIdGivesNoDialog) {
    EXPECT_EQ(library->loadDialog(4242, nullptr), nullptr);
    EXPECT_EQ(library->loadDialog(0, nullptr), nullptr);
}

// ---- Message boxes through the recording layer ----

struct ShowCase {
    const char* name;
    std::uint32_t textId;
    std::uint32_t captionId;
    MessageStyle style;
    std::vector<store::MessageArg> args;
    QString text;
    QString caption;
};

// The row with the odd file name shows that arguments are not read as formats: its %s and %u stay
// as they are, and 3 and 12 land in the two count fields. If inserted text were scanned again, the
// %u in the name would take the 3.
TEST_F(ResourceLibraryTest, MessagesTakeTextAndCaptionByIdAndFillOnlyWithTypedArguments) {
    const std::vector<ShowCase> cases{
        {"plain text", 556, 501, {MessageButtons::Ok, MessageIcon::Information}, {},
         "New wallet", "Stashfolio Pro"},
        {"number argument", 517, 500, {MessageButtons::Ok, MessageIcon::Error}, {7u},
         "This card was made with form 7, which is not available. Check the wallet's custom "
         "forms file.",
         "Stashfolio Pro"},
        {"a name is never a format", 590, 501, {MessageButtons::Ok, MessageIcon::Information},
         {std::string("/home/me/50%s_%u.stw"), 3u, 12u},
         "New wallet file written as:\n/home/me/50%s_%u.stw\nCategories processed: 3\n"
         "Cards processed: 12",
         "Stashfolio Pro"},
        {"missing ids show empty texts", 4242, 4243, {MessageButtons::YesNo, MessageIcon::Question},
         {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageLayer layer;
        // Two rows would fail the recorder's own checks: the one with unknown ids has empty texts,
        // and the file name with %s and %u looks like a field left unfilled.
        layer.acceptEmptyTexts = true;
        // Yes is queued even for boxes with only an Ok button. A dismissed box would give Ok or No
        // here, so Yes can only be the layer's answer passed through.
        layer.answers.push_back(MessageAnswer::Yes);
        const Messages messages(*library, layer);
        QWidget owner;

        EXPECT_EQ(messages.show(&owner, c.textId, c.captionId, c.style, c.args),
                  MessageAnswer::Yes);
        ASSERT_EQ(layer.shown.size(), 1u);
        const auto& [shownOwner, box] = layer.shown.front();
        EXPECT_EQ(shownOwner, &owner);
        EXPECT_EQ(box.textId, c.textId);
        EXPECT_EQ(box.captionId, c.captionId);
        EXPECT_EQ(box.style, c.style);
        EXPECT_EQ(box.args, c.args);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
    }
}

TEST(RecordingMessageLayerTest, AnswersFromItsQueueThenAsADismissedBox) {
    RecordingMessageLayer layer;
    // One answer for two calls: the first takes No, the second finds the queue empty and gets
    // Cancel, the dismiss answer of a YesNoCancel box.
    layer.answers = {MessageAnswer::No};
    MessageBoxRequest box;
    box.style.buttons = MessageButtons::YesNoCancel;
    // Text and caption are set because the recorder would otherwise report an unreadable box and
    // fail this test.
    box.text = "Delete it?";
    box.caption = "Delete";
    EXPECT_EQ(layer.present(nullptr, box), MessageAnswer::No);
    EXPECT_EQ(layer.present(nullptr, box), MessageAnswer::Cancel);
    EXPECT_EQ(layer.shown.size(), 2u);
}

// The tests see the box as the user reads it: an empty text or caption, or a field shown
// without its value, fails them.
TEST(RecordingMessageLayerTest, AnUnreadableBoxFailsTheTest) {
    struct Case {
        const char* text;
        const char* caption;
        const char* failure;
    };
    // Each row breaks a single rule, as EXPECT_NONFATAL_FAILURE wants exactly one failure
    // containing the given words. The text of two spaces counts as empty because it is trimmed
    // first.
    const Case cases[] = {
        {"", "Stashfolio Pro", "has no text"},
        {"  ", "Stashfolio Pro", "has no text"},
        {"Saved.", "", "has no caption"},
        {"Locked out for %u minutes.", "Stashfolio Pro", "without its value"},
        {"The password is not correct.", "Stashfolio Pro - Error", "no error but its caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingMessageLayer layer;
        MessageBoxRequest box;
        // Any icon but Error would do: the last row's caption is refused only when the box is not
        // an error.
        box.style.icon = MessageIcon::Warning;
        box.text = c.text;
        box.caption = c.caption;
        EXPECT_NONFATAL_FAILURE(layer.present(nullptr, box), c.failure);
    }
}

// Cancel goes before No when a box has both, so YesNoCancel gives Cancel. The recording layer uses
// the same function once its queue is empty, so other tests depend on these values too.
TEST(DismissAnswerTest, CancelElseNoElseOk) {
    EXPECT_EQ(dismissAnswer(MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(dismissAnswer(MessageButtons::OkCancel), MessageAnswer::Cancel);
    EXPECT_EQ(dismissAnswer(MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(dismissAnswer(MessageButtons::YesNoDefaultNo), MessageAnswer::No);
    EXPECT_EQ(dismissAnswer(MessageButtons::YesNoCancel), MessageAnswer::Cancel);
}

// ---- The real boxes ----

// Runs action on the message box once its modal loop runs.
void onMessageBox(std::function<void(QMessageBox&)> action) {
    // The zero timer fires inside the box's own event loop, so this has to be called before the
    // box is opened.
    QTimer::singleShot(0, [action = std::move(action)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // This returns from the lambda only: it prevents the use of a null box, but the test
        // around it goes on.
        ASSERT_NE(box, nullptr) << "no message box is open";
        action(*box);
    });
}

// The default button and the pressed one are separate fields, and several rows press a button that
// is not the default, so an answer taken from the default would be noticed.
struct QtBoxCase {
    const char* name;
    MessageStyle style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton pressed;
    MessageAnswer answer;
};

TEST(QtMessageLayerTest, MapsButtonsAndIconsAndReportsThePressedButton) {
    using B = QMessageBox;
    const std::vector<QtBoxCase> cases{
        {"ok", {MessageButtons::Ok, MessageIcon::None}, B::NoIcon, B::Ok, B::Ok, B::Ok,
         MessageAnswer::Ok},
        {"ok/cancel, warning", {MessageButtons::OkCancel, MessageIcon::Warning}, B::Warning,
         B::Ok | B::Cancel, B::Ok, B::Cancel, MessageAnswer::Cancel},
        {"yes/no, question", {MessageButtons::YesNo, MessageIcon::Question}, B::Question,
         B::Yes | B::No, B::Yes, B::No, MessageAnswer::No},
        {"yes/no, yes", {MessageButtons::YesNo, MessageIcon::Question}, B::Question,
         B::Yes | B::No, B::Yes, B::Yes, MessageAnswer::Yes},
        {"yes/no/cancel, information", {MessageButtons::YesNoCancel, MessageIcon::Information},
         B::Information, B::Yes | B::No | B::Cancel, B::Yes, B::Cancel, MessageAnswer::Cancel},
        {"error is the critical icon", {MessageButtons::Ok, MessageIcon::Error}, B::Critical,
         B::Ok, B::Ok, B::Ok, MessageAnswer::Ok},
        {"yes/no, no by default", {MessageButtons::YesNoDefaultNo, MessageIcon::Question},
         B::Question, B::Yes | B::No, B::No, B::Yes, MessageAnswer::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QtMessageLayer layer;
        MessageBoxRequest request;
        request.style = c.style;
        // Qt would take this for rich text if left to detect the format. The box must keep it as
        // plain text, so that the user sees the tags and the ampersand as written.
        request.text = "<b>Card & co</b>";
        request.caption = "Caption";
        // The checks sit in the scheduled action; without this flag a box that never opened would
        // leave them unrun and unnoticed.
        bool seen = false;
        onMessageBox([&](QMessageBox& box) {
            seen = true;
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(box.standardButtons(), c.buttons);
            // Compared as pointers: the default must be the very button the box made for that
            // standard button.
            EXPECT_EQ(box.defaultButton(), box.button(c.defaultButton));
            EXPECT_EQ(box.text(), request.text);
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.windowTitle(), request.caption);
            // The click ends the modal loop and lets present return.
            box.button(c.pressed)->click();
        });
        EXPECT_EQ(layer.present(nullptr, request), c.answer);
        EXPECT_TRUE(seen);
    }
}

// Named buttons keep their roles: the first name goes on Yes, the second on No.
TEST(QtMessageLayerTest, NamedButtonsAnswerAsTheButtonsTheyName) {
    for (const auto pressed : {QMessageBox::Yes, QMessageBox::No}) {
        QtMessageLayer layer;
        MessageBoxRequest request;
        request.style = {MessageButtons::YesNo, MessageIcon::Warning};
        request.text = "The file changed.";
        request.caption = "Caption";
        request.buttonTexts = {"Reload", "Save a copy…"};
        onMessageBox([pressed](QMessageBox& box) {
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "Reload");
            EXPECT_EQ(box.button(QMessageBox::No)->text(), "Save a copy…");
            box.button(pressed)->click();
        });
        EXPECT_EQ(layer.present(nullptr, request), pressed == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No);
    }
}

// The first two rows show the same Yes and No buttons and differ only in the default, so Enter
// gives Yes in one and No in the other.
TEST(QtMessageLayerTest, EnterPressesTheDefaultButton) {
    const struct {
        MessageStyle style;
        MessageAnswer answer;
    } cases[] = {
        {{MessageButtons::YesNo, MessageIcon::Question}, MessageAnswer::Yes},
        {{MessageButtons::YesNoDefaultNo, MessageIcon::Question}, MessageAnswer::No},
        {{MessageButtons::OkCancel, MessageIcon::Warning}, MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        QtMessageLayer layer;
        MessageBoxRequest request;
        request.style = c.style;
        request.text = "Delete it?";
        onMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
        EXPECT_EQ(layer.present(nullptr, request), c.answer);
    }
}

TEST(QtMessageLayerTest, EscapeGivesTheDismissAnswer) {
    for (const auto buttons : {MessageButtons::YesNo, MessageButtons::OkCancel,
                               MessageButtons::YesNoCancel}) {
        QtMessageLayer layer;
        MessageBoxRequest request;
        request.style.buttons = buttons;
        onMessageBox([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        // No for YesNo and Cancel for the other two. This ties the real box to the answer the
        // recording layer gives for a dismissed one.
        EXPECT_EQ(layer.present(nullptr, request), dismissAnswer(buttons));
    }
}

TEST(QtMessageLayerTest, BoxIsShownOverItsOwner) {
    QWidget owner;
    owner.show();
    QtMessageLayer layer;
    onMessageBox([&](QMessageBox& box) {
        // The parent is checked while the box is open, before the click below ends it.
        EXPECT_EQ(box.parentWidget(), &owner);
        box.button(QMessageBox::Ok)->click();
    });
    // A request left at its defaults has an Ok button, which the action above clicks.
    EXPECT_EQ(layer.present(&owner, MessageBoxRequest{}), MessageAnswer::Ok);
}

// ---- The wallet store's host ----

class MessageWalletHostTest : public ResourceLibraryTest {
protected:
    void SetUp() override {
        ResourceLibraryTest::SetUp();
        // A failed assertion in the base SetUp returns from that function only, so this one still
        // runs and must not use a null library.
        if (library) {
            messages = std::make_unique<Messages>(*library, layer);
            host = std::make_unique<MessageWalletHost>(*messages, *library);
        }
    }

    // Members are destroyed in reverse order, and the base class's library last, so host and
    // messages go before the things they were built from.
    RecordingMessageLayer layer;
    std::unique_ptr<Messages> messages;
    std::unique_ptr<MessageWalletHost> host;
};

TEST_F(MessageWalletHostTest, QuestionIsAYesNoBoxAndOnlyYesIsTrue) {
    const store::Message question{555, 556, store::MessageIcon::Question, {}};
    // Two answers for three questions: the third finds the queue empty and gets the dismiss answer
    // of a YesNo box, No, which the host reports as false.
    layer.answers = {MessageAnswer::Yes, MessageAnswer::No};
    EXPECT_TRUE(host->askYesNo(question));
    EXPECT_FALSE(host->askYesNo(question));
    EXPECT_FALSE(host->askYesNo(question));  // dismissed

    ASSERT_EQ(layer.shown.size(), 3u);
    const MessageBoxRequest& box = layer.shown.front().box;
    EXPECT_EQ(box.style, (MessageStyle{MessageButtons::YesNo, MessageIcon::Question}));
    EXPECT_EQ(box.textId, 555u);
    EXPECT_EQ(box.captionId, 556u);
    EXPECT_EQ(box.text, library->messageText(555));
    EXPECT_EQ(box.caption, "New wallet");
}

TEST_F(MessageWalletHostTest, MessageIsAnOkBoxWithItsIconAndFilledText) {
    // 42 takes the place of the form number in text 517; the comma in the check below makes sure
    // the number ends there.
    host->show({517, 500, store::MessageIcon::Error, {42u}});
    ASSERT_EQ(layer.shown.size(), 1u);
    const MessageBoxRequest& box = layer.shown.front().box;
    EXPECT_EQ(box.style, (MessageStyle{MessageButtons::Ok, MessageIcon::Error}));
    EXPECT_TRUE(box.text.contains("form 42,")) << box.text.toStdString();
    EXPECT_EQ(box.caption, "Stashfolio Pro");
}

TEST_F(MessageWalletHostTest, BoxesGoOverTheOwnerWhileItLives) {
    host->show({501, 501, store::MessageIcon::None, {}});
    auto owner = std::make_unique<QWidget>();
    host->setOwner(owner.get());
    host->show({501, 501, store::MessageIcon::None, {}});
    // The host is not told that the widget is gone. It has to notice by itself, or the next box
    // would be given a dangling owner.
    owner.reset();
    host->show({501, 501, store::MessageIcon::None, {}});

    ASSERT_EQ(layer.shown.size(), 3u);
    EXPECT_EQ(layer.shown[0].owner, nullptr);
    // The widget no longer exists at this point, so the recorded pointer is only compared with
    // null and must not be followed.
    EXPECT_NE(layer.shown[1].owner, nullptr);
    EXPECT_EQ(layer.shown[2].owner, nullptr);
}

TEST_F(MessageWalletHostTest, TextsComeFromTheStringTable) {
    EXPECT_EQ(host->text(558), "Banking");
    // An unknown id gives an empty string rather than an error, as it does in the library's own
    // loaders.
    EXPECT_EQ(host->text(4242), "");
}

}  // namespace
}  // namespace stashfolio::ui
