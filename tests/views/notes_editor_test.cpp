// The notes editor drives the main window's real QPlainTextEdit offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <ostream>

#include "ui/commands/command_ids.h"
#include "options/font_set.h"
#include "views/notes_editor.h"

namespace stashfolio::views {
namespace {

namespace c = ui::commands;

// A desktop whose standard text is 11 pixels high at 96 dpi: the zoom fonts 8 to 12 are then
// 8, 11, 16, 21 and 32 pixels high, all different.
options::DesktopFontInfo elevenPixelDesktop() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the expected zoom sizes independent of the screen the tests run on.
    font.setPixelSize(11);
    return {font, 96};
}

// A window with the wallet tree and the notes box, as the main window lays them out.
struct NotesFixture {
    // The order of the members matters. The window must exist before the tree and the notes take
    // it as parent, and the editor comes last so that it is destroyed first, while the box and the
    // fonts it was given are still alive. The window deletes its child widgets, so they are never
    // deleted by hand.
    QWidget window;
    QTreeView* tree = new QTreeView(&window);
    QPlainTextEdit* notes = new QPlainTextEdit(&window);
    options::FontSet fonts{std::nullopt, elevenPixelDesktop};
    int treeFocusRequests = 0;
    std::unique_ptr<NotesEditor> editor;

    NotesFixture() {
        notes->setObjectName(QStringLiteral("c2005"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tree);
        layout->addWidget(notes);
        // Stands in for the main window's jump to the tree. Counting the calls as well as moving
        // the focus lets tests tell one request from several.
        editor = std::make_unique<NotesEditor>(*notes, fonts, [this] {
            ++treeFocusRequests;
            tree->setFocus();
        });
        window.resize(300, 300);
    }

    // Needed by tests that send keys or check focus. It is a separate void method because gtest's
    // ASSERT macros cannot be used in a constructor.
    void showAndFocusNotes() {
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only while its window is active, and activation arrives
        // asynchronously, hence the wait before setting the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        notes->setFocus();
        ASSERT_TRUE(notes->hasFocus());
    }
};

QString repeated(QChar ch, int count) { return QString(count, ch); }

// ---- Zoom ----

struct ZoomCase {
    // A zoom value with the font number it selects and the height that font has on the
    // eleven-pixel desktop.
    int zoom;
    int fontNumber;
    int pixelSize;
};

// Lets gtest name the failing zoom instead of printing the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ZoomCase& c) { return out << "zoom " << c.zoom; }

class NotesZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(NotesZoomTest, ShowsTheFontOfTheLevelAndRemembersIt) {
    NotesFixture f;
    const ZoomCase& z = GetParam();
    f.editor->setZoom(z.zoom);
    EXPECT_EQ(NotesEditor::fontNumberForZoom(z.zoom), z.fontNumber);
    EXPECT_EQ(f.fonts.font(z.fontNumber)->pixelSize(), z.pixelSize);
    // The size is checked on the widget and on its document, because the document keeps a default
    // font of its own.
    EXPECT_EQ(f.notes->font().pixelSize(), z.pixelSize);
    EXPECT_EQ(f.notes->document()->defaultFont().pixelSize(), z.pixelSize);
    // The value is returned as it was set even when it is out of range: 0xFFFF shows font 9 but
    // still reads back as 0xFFFF.
    EXPECT_EQ(f.editor->zoom(), z.zoom);
    EXPECT_EQ(f.editor->textSizeLevel(), z.zoom);
}

// Within the range the font number is the zoom plus 8, so zoom 3 selects font 11, which is 21
// pixels high.
INSTANTIATE_TEST_SUITE_P(Levels, NotesZoomTest,
                         ::testing::Values(ZoomCase{0, 8, 8}, ZoomCase{1, 9, 11},
                                           ZoomCase{2, 10, 16}, ZoomCase{3, 11, 21},
                                           ZoomCase{4, 12, 32},
                                           // Out of range: the 100 % font, the value kept.
                                           ZoomCase{5, 9, 11}, ZoomCase{-1, 9, 11},
                                           ZoomCase{0xFFFF, 9, 11}));

TEST(NotesEditorTest, TextSizeCommandsSetTheZoom) {
    NotesFixture f;
    EXPECT_EQ(f.editor->zoom(), NotesEditor::kDefaultZoom);
    for (int level = 0; level < c::kNotesTextSizeLevels; ++level) {
        // The text size commands have consecutive ids, so the level is the distance from the first
        // one.
        EXPECT_TRUE(f.editor->zoomCommand(c::kNotesTextSize0 + level));
        EXPECT_EQ(f.editor->textSizeLevel(), level);
        EXPECT_EQ(f.notes->font().pixelSize(),
                  f.fonts.font(NotesEditor::fontNumberForZoom(level))->pixelSize());
    }
    EXPECT_FALSE(f.editor->zoomCommand(c::kCopy));
    // The refused command leaves the zoom at the last level the loop set.
    EXPECT_EQ(f.editor->zoom(), c::kNotesTextSizeLevels - 1);
}

// ---- Colours ----

TEST(NotesEditorTest, CardColoursAreAppliedFromBgr) {
    NotesFixture f;
    f.editor->setTextColor(0x00102030);        // red 0x30, green 0x20, blue 0x10
    // Read from the lowest byte up, 0xFF00C0FF is red 0xFF, green 0xC0 and blue 0x00.
    f.editor->setBackgroundColor(0xFF00C0FF);  // the top byte is not part of the colour
    // The getter gives back the colour in the same byte order it was set in, not converted to
    // Qt's.
    EXPECT_EQ(f.editor->textColor(), 0x00102030u);
    EXPECT_EQ(f.notes->palette().color(QPalette::Text), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(f.notes->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0x00));
    // Also while the window is not active.
    EXPECT_EQ(f.notes->palette().color(QPalette::Inactive, QPalette::Base), QColor(0xFF, 0xC0, 0x00));
}

TEST(NotesEditorTest, BackgroundColourIsWhatTheBoxShows) {
    NotesFixture f;
    f.window.show();
    f.editor->setBackgroundColor(0x000000FF);  // red
    // Grabs what is really painted, since a correct palette alone does not prove that the box uses
    // it. The pixel near the lower right corner lies away from any text or caret.
    const QImage shot = f.notes->viewport()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(0xFF, 0, 0));
    f.editor->setBackgroundColor(0x0000FF00);  // a new colour replaces the old one
    const QImage again = f.notes->viewport()->grab().toImage();
    EXPECT_EQ(again.pixelColor(again.width() - 3, again.height() - 3), QColor(0, 0xFF, 0));
}

// ---- Text and the length limit ----

TEST(NotesEditorTest, SetTextKeepsLongNotesWholeAndClearEmpties) {
    NotesFixture f;
    // The limit holds for editing only; notes that are already longer must load without losing
    // their end.
    const QString longNotes = repeated('n', NotesEditor::kMaxChars + 10);
    f.editor->setText(longNotes);
    EXPECT_EQ(f.editor->text(), longNotes);
    EXPECT_EQ(f.editor->textLength(), NotesEditor::kMaxChars + 10);
    // Loading is not an undo step, so undo cannot bring back the text that was there before.
    EXPECT_FALSE(f.editor->canUndo());
    f.editor->clearText();
    EXPECT_EQ(f.editor->text(), QString());
    EXPECT_EQ(f.editor->textLength(), 0);
}

TEST(NotesEditorTest, TypingStopsAtTheLimit) {
    NotesFixture f;
    f.showAndFocusNotes();
    // Leaves room for two characters, so of "xyz!" only x and y get in and the notes end with
    // "axy".
    f.editor->setText(repeated('a', NotesEditor::kMaxChars - 2));
    f.notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(f.notes, QStringLiteral("xyz!"));
    EXPECT_EQ(f.editor->textLength(), NotesEditor::kMaxChars);
    EXPECT_TRUE(f.editor->text().endsWith(QStringLiteral("axy")));
    // Deleting makes room again.
    QTest::keyClick(f.notes, Qt::Key_Backspace);
    // The backspace removed y and freed one place, which p takes; q is refused.
    QTest::keyClicks(f.notes, QStringLiteral("pq"));
    EXPECT_TRUE(f.editor->text().endsWith(QStringLiteral("axp")));
    EXPECT_EQ(f.editor->textLength(), NotesEditor::kMaxChars);
}

TEST(NotesEditorTest, EnterAtTheLimitIsRefused) {
    NotesFixture f;
    f.showAndFocusNotes();
    f.editor->setText(repeated('a', NotesEditor::kMaxChars));
    f.notes->moveCursor(QTextCursor::End);
    // A line break counts as one character, so Enter needs room like any letter.
    QTest::keyClick(f.notes, Qt::Key_Return);
    EXPECT_EQ(f.editor->textLength(), NotesEditor::kMaxChars);
    EXPECT_FALSE(f.editor->text().contains('\n'));
}

// One paste at the end of notes made of the letter a, with the tail and the length it must leave.
struct PasteCase {
    const char* name;
    int existing;         // characters already in the notes, caret at the end
    QString pasted;
    QString expectedTail;  // what the notes end with
    int expectedLength;
};

std::ostream& operator<<(std::ostream& out, const PasteCase& c) { return out << c.name; }

// Lengths are counted in UTF-16 units, so this character takes two places of the limit.
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
const QString kEAcute = QStringLiteral("e\u0301");            // e with a combining accent

class NotesPasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(NotesPasteTest, StopsAtTheLimitBetweenCharacters) {
    const PasteCase& p = GetParam();
    NotesFixture f;
    f.editor->setText(repeated('a', p.existing));
    f.notes->moveCursor(QTextCursor::End);
    // The clipboard is shared by all tests in the process, so each one sets the text it needs
    // before pasting.
    QApplication::clipboard()->setText(p.pasted);
    // The command counts as handled even when nothing fits, as in the case where the notes are
    // already full.
    EXPECT_TRUE(f.editor->textCommand(c::kPaste));
    EXPECT_EQ(f.editor->textLength(), p.expectedLength);
    EXPECT_TRUE(f.editor->text().endsWith(p.expectedTail)) << f.editor->text().right(8).toStdString();
    // One undo takes the whole paste, cut included, back.
    f.editor->textCommand(c::kUndo);
    EXPECT_EQ(f.editor->text(), repeated('a', p.existing));
}

constexpr int kMax = NotesEditor::kMaxChars;
// The room is kMax minus the existing length. With room for 3, "b\nc\nd" is cut after c, as each
// break takes one place. With room for 1, an e with its accent stays out whole: the bare e would
// fit but would be a different character.
INSTANTIATE_TEST_SUITE_P(
    Table, NotesPasteTest,
    ::testing::Values(
        PasteCase{"FitsWhole", kMax - 5, "bcd", "abcd", kMax - 2},
        PasteCase{"FillsExactly", kMax - 3, "bcd", "abcd", kMax},
        PasteCase{"CutAtTheLimit", kMax - 2, "bcdef", "abc", kMax},
        PasteCase{"LargeIntoEmpty", 0, repeated('z', kMax + 5000), "zzz", kMax},
        PasteCase{"NothingWhenFull", kMax, "bcd", "aaa", kMax},
        PasteCase{"LinesCountAsOne", kMax - 3, "b\nc\nd", "ab\nc", kMax},
        // The last unit of room would split a surrogate pair: the whole character stays out.
        PasteCase{"SurrogatePairNotSplit", kMax - 1, kFace + kFace, "aa", kMax - 1},
        PasteCase{"SurrogatePairFits", kMax - 2, kFace + "b", "a" + kFace, kMax},
        PasteCase{"CombiningMarkNotSplit", kMax - 1, kEAcute, "aa", kMax - 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotesEditorTest, PasteInTheMiddleIsCutAtTheCaret) {
    NotesFixture f;
    f.editor->setText(repeated('a', kMax - 1));
    QTextCursor cursor = f.notes->textCursor();
    // There is room for one character, so only x goes in at position 10. Characters 9 to 11 then
    // read "axa" and the caret stands behind the x at 11.
    cursor.setPosition(10);
    f.notes->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    f.editor->textCommand(c::kPaste);
    EXPECT_EQ(f.editor->textLength(), kMax);
    EXPECT_EQ(f.editor->text().mid(9, 3), QStringLiteral("axa"));
    EXPECT_EQ(f.notes->textCursor().position(), 11);
}

TEST(NotesEditorTest, PasteOverASelectionUsesTheFreedRoom) {
    NotesFixture f;
    f.editor->setText(repeated('a', kMax));
    QTextCursor cursor = f.notes->textCursor();
    cursor.setPosition(0);
    // Selects the first four characters. Replacing them frees four places in full notes, so
    // "123456" is cut to "1234" in front of the remaining letters.
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    f.notes->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    f.editor->textCommand(c::kPaste);
    EXPECT_EQ(f.editor->textLength(), kMax);
    EXPECT_TRUE(f.editor->text().startsWith(QStringLiteral("1234a")));
}

TEST(NotesEditorTest, LongerLoadedNotesMayShrinkButNotGrow) {
    NotesFixture f;
    f.editor->setText(repeated('a', kMax + 10));
    f.notes->moveCursor(QTextCursor::End);
    // Inserts through the widget itself and not through a command, so the limit has to hold for
    // edits that bypass textCommand.
    f.notes->insertPlainText(QStringLiteral("b"));
    EXPECT_EQ(f.editor->textLength(), kMax + 10);
    f.notes->textCursor().deletePreviousChar();
    // After one deletion the length is kMax + 9, and only b of "bcd" fits. The ceiling is still
    // the loaded length of kMax + 10, not the shorter length reached in between.
    f.notes->insertPlainText(QStringLiteral("bcd"));
    EXPECT_EQ(f.editor->textLength(), kMax + 10);
    EXPECT_TRUE(f.editor->text().endsWith(QStringLiteral("ab")));
}

TEST(NotesEditorTest, UndoBringsLongNotesBackWhole) {
    NotesFixture f;
    const QString longNotes = repeated('a', kMax + 10);
    f.editor->setText(longNotes);
    f.editor->textCommand(c::kSelectAll);
    f.editor->textCommand(c::kCut);
    f.editor->textCommand(c::kPaste);
    // The first undo takes back the paste, the second the cut. Undo must restore all kMax + 10
    // characters and not be trimmed to the limit.
    f.editor->textCommand(c::kUndo);
    f.editor->textCommand(c::kUndo);
    EXPECT_EQ(f.editor->text(), longNotes);
    // A single redo repeats the cut only, so the notes are empty again.
    f.notes->redo();
    EXPECT_EQ(f.editor->text(), QString());
}

// ---- Commands ----

TEST(NotesEditorTest, InsertCommandsEndAsTheNotesWantThem) {
    NotesFixture f;
    ASSERT_TRUE(f.editor->textCommand(c::kInsertDateTime));
    EXPECT_TRUE(f.editor->text().endsWith('\n'));
    // The date and time end with a line break, and no space may be left in front of it.
    EXPECT_FALSE(f.editor->text().endsWith(QStringLiteral(" \n")));
    f.editor->clearText();
    ASSERT_TRUE(f.editor->textCommand(c::kInsertUserName));
    EXPECT_TRUE(f.editor->text().endsWith(' '));
    // The text is longer than the trailing space alone, so a name was really inserted.
    EXPECT_GT(f.editor->textLength(), 1);
    // The insertion is one undo step.
    f.editor->textCommand(c::kUndo);
    EXPECT_EQ(f.editor->text(), QString());
}

TEST(NotesEditorTest, InsertReplacesTheSelection) {
    NotesFixture f;
    f.editor->setText(QStringLiteral("go to example.com"));
    QTextCursor cursor = f.notes->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    f.notes->setTextCursor(cursor);
    ASSERT_TRUE(f.editor->textCommand(c::kInsertWebPrefix));
    EXPECT_EQ(f.editor->text(), QStringLiteral("go to www.example.com"));
    f.editor->textCommand(c::kSelectAll);
    EXPECT_TRUE(f.editor->hasSelection());
    f.editor->textCommand(c::kDelete);
    EXPECT_EQ(f.editor->text(), QString());
    // Deleting by command is an edit the user can take back, unlike loading a text.
    EXPECT_TRUE(f.editor->canUndo());
}

TEST(NotesEditorTest, OtherCommandsAreNotTextCommands) {
    NotesFixture f;
    EXPECT_FALSE(f.editor->textCommand(c::kNewCard));
    // The text sizes belong to zoomCommand. The unchanged zoom below shows that textCommand
    // refused the id without acting on it.
    EXPECT_FALSE(f.editor->textCommand(c::kNotesTextSize2));
    EXPECT_EQ(f.editor->zoom(), NotesEditor::kDefaultZoom);
}

TEST(NotesEditorTest, ClipboardTextIsSeen) {
    QApplication::clipboard()->setText(QStringLiteral("x"));
    EXPECT_TRUE(NotesEditor::clipboardHasText());
    QApplication::clipboard()->clear();
    EXPECT_FALSE(NotesEditor::clipboardHasText());
}

// ---- Keys and focus ----

TEST(NotesEditorTest, CtrlTabGoesToTheTreeAndIsSwallowed) {
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // With Shift the key arrives as Backtab; Ctrl still makes it the jump to the tree.
    for (const Press press : {Press{Qt::Key_Tab, Qt::ControlModifier},
                              Press{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
        // A new window for each key press, so that the focus and the request count start afresh.
        NotesFixture f;
        f.showAndFocusNotes();
        f.editor->setText(QStringLiteral("ab"));
        f.notes->moveCursor(QTextCursor::End);
        QTest::keyClick(f.notes, press.key, press.modifiers);
        EXPECT_EQ(f.treeFocusRequests, 1) << press.key;
        EXPECT_TRUE(f.tree->hasFocus()) << press.key;
        // The key must not reach the box as well, or a tab character would end up in the notes.
        EXPECT_EQ(f.editor->text(), QStringLiteral("ab")) << press.key;
    }
}

TEST(NotesEditorTest, CtrlTabBeatsAWindowShortcut) {
    NotesFixture f;
    int shortcutRuns = 0;
    // Qt offers a key to the focused widget as a shortcut override before it runs a shortcut. The
    // notes have to claim Ctrl+Tab at that point, otherwise the window's shortcut would take it.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &f.window);
    QObject::connect(shortcut, &QShortcut::activated, &f.window, [&] { ++shortcutRuns; });
    f.showAndFocusNotes();
    QTest::keyClick(f.notes, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.treeFocusRequests, 1);
    EXPECT_EQ(shortcutRuns, 0);
}

TEST(NotesEditorTest, PlainTabAndEnterStayInTheNotes) {
    NotesFixture f;
    f.showAndFocusNotes();
    QTest::keyClick(f.notes, Qt::Key_Tab);
    QTest::keyClick(f.notes, Qt::Key_Return);
    QTest::keyClicks(f.notes, QStringLiteral("x"));
    // Without Ctrl both keys are ordinary input: a tab character and a line break, which the text
    // gives as '\n'.
    EXPECT_EQ(f.editor->text(), QStringLiteral("\t\nx"));
    EXPECT_EQ(f.treeFocusRequests, 0);
    EXPECT_TRUE(f.notes->hasFocus());
}

TEST(NotesEditorTest, TakesFocusOnlyWhenShown) {
    NotesFixture f;
    EXPECT_FALSE(f.editor->takeFocus());
    f.window.show();
    f.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    // Moves the focus away first, so that the check below proves takeFocus moved it and not the
    // activation of the window.
    f.tree->setFocus();
    EXPECT_TRUE(f.editor->takeFocus());
    EXPECT_TRUE(f.notes->hasFocus());
}

}  // namespace
}  // namespace stashfolio::views
