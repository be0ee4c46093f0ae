// The keys and menus of the main window while one of its text boxes has the focus: the
// window's own shortcuts that no text box command takes go to the window, the inserted times
// carry no seconds in any locale, and the Edit menu follows the box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include <map>

#include "app/wallet_views_fixture.h"
#include "ui/text_commands.h"

namespace stashfolio::app {
namespace {

// The locale the program takes as the user's, for the life of one test.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale saved_;
};

class TextBoxKeysTest : public WalletViewsTest {
protected:
    static bool holds(const QMenu& menu, int command) {
        for (QAction* entry : menu.actions()) {
            if (entry->menu() ? holds(*entry->menu(), command) : entry->data().toInt() == command) return true;
        }
        return false;
    }

    // The card "Current" in edit mode, its field editor on the account number, which holds
    // what was typed.
    QLineEdit& editAccountNumber(const QString& typed) {
        frame().show();
        frame().activateWindow();
        select(current);
        pane().enterEditMode();
        settle();
        QLineEdit& editor = *pane().fieldEditor();
        QTest::keyClick(&editor, Qt::Key_Tab);  // from the name to the first field
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&editor, typed);
        return editor;
    }

    enum class Opening { Click, AltKey };

    // Drops the menu of the menu bar whose entry carries command, by a click on its title or
    // by Alt and its title's underlined letter, and gives the enabled state of each of
    // commands in it and its sub-menus.
    std::map<int, bool> menuStates(int command, const std::vector<int>& commands, Opening opening) {
        QMenuBar& bar = *frame().menuBar();
        std::map<int, bool> states;
        QMenu* menu = nullptr;
        for (QAction* title : bar.actions()) {
            if (title->menu() && holds(*title->menu(), command)) menu = title->menu();
        }
        if (!menu) return states;
        if (opening == Opening::Click) {
            QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menu->menuAction()).center());
        } else {
            const QString title = menu->title();
            const QChar letter = title.at(title.indexOf(u'&') + 1).toUpper();
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(letter.unicode()), Qt::AltModifier);
        }
        untilIdle();  // the idle update runs while the menu is up
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        for (const int id : commands) {
            if (QAction* found = menuBarEntry(bar, id)) states[id] = found->isEnabled();
        }
        // Escape closes the menu, and a second one leaves the menu bar.
        QTest::keyClick(menu, Qt::Key_Escape);
        if (QApplication::focusWidget() == &bar) QTest::keyClick(&bar, Qt::Key_Escape);
        frame().activateWindow();  // the offscreen platform leaves the closed menu active
        settle();
        return states;
    }
};

// Ctrl+E is edit mode on or off wherever the focus is in the window; the field editor does
// not keep it for itself (as the end of the line), and what was typed is stored.
TEST_F(TextBoxKeysTest, CtrlEInTheFieldEditorStoresTheCardAndLeavesEditMode) {
    QLineEdit& editor = editAccountNumber("55-66");
    ASSERT_EQ(QApplication::focusWidget(), &editor);
    QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(pane().isViewMode());
    EXPECT_EQ(storedNumber(current), "55-66");

    // Back into edit mode from the notes (which would take the key too), and out again.
    frame().notes()->setFocus();
    QTest::keyClick(frame().notes(), Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(pane().isEditMode());
    frame().notes()->setFocus();
    QTest::keyClick(frame().notes(), Qt::Key_E, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(pane().isViewMode());
}

// The keys the box takes as its own commands stay with it: Ctrl+A selects its text, Del
// deletes in it and nothing leaves edit mode.
TEST_F(TextBoxKeysTest, TheFieldEditorKeepsItsOwnEditingKeys) {
    QLineEdit& editor = editAccountNumber("12345");
    QTest::keyClick(&editor, Qt::Key_Home);
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(editor.text(), "2345");
    QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor.selectedText(), "2345");
    EXPECT_TRUE(pane().isEditMode());
    EXPECT_TRUE(views().records().readCardRecord(current));
}

// Ctrl+Shift+T puts the time in without its seconds, in the C locale (whose short format
// has them) as in one whose short format lacks them, in the field editor and in the notes.
TEST_F(TextBoxKeysTest, TheInsertedTimeHasNoSecondsInAnyLocale) {
    const struct {
        const char* name;
        QLocale locale;
        QRegularExpression time;
    } locales[] = {
        {"C", QLocale::c(), QRegularExpression("^\\d\\d:\\d\\d $")},
        {"American English", QLocale(QLocale::English, QLocale::UnitedStates),
         QRegularExpression("^\\d{1,2}:\\d\\d\\s(AM|PM) $")},
    };
    for (const auto& c : locales) {
        SCOPED_TRACE(c.name);
        const DefaultLocale chosen(c.locale);
        QLineEdit& editor = editAccountNumber("");
        QTest::keyClick(&editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(c.time.match(editor.text()).hasMatch()) << editor.text().toStdString();

        QPlainTextEdit& notes = *frame().notes();
        notes.setFocus();
        notes.clear();
        QTest::keyClick(&notes, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(c.time.match(notes.toPlainText()).hasMatch()) << notes.toPlainText().toStdString();
        QTest::keyClick(&notes, Qt::Key_Z, Qt::ControlModifier);
        select(plain);
    }
}

// With the field editor focused, its text selected, something to undo and text on the
// clipboard, the Edit menu offers every editing command and every insertion, whether it is
// dropped by the mouse or by the keyboard (which gives the menu bar the focus for a while).
TEST_F(TextBoxKeysTest, TheEditMenuFollowsTheFocusedFieldEditor) {
    const std::vector<int> editing = {c::kUndo,      c::kCut,        c::kCopy,      c::kPaste, c::kDelete,
                                      c::kSelectAll, c::kInsertDate, c::kInsertTime};
    std::vector<int> asked = editing;
    asked.push_back(c::kRename);
    for (const Opening opening : {Opening::Click, Opening::AltKey}) {
        SCOPED_TRACE(opening == Opening::Click ? "clicked" : "Alt and its letter");
        QApplication::clipboard()->setText("pasted");
        QLineEdit& editor = editAccountNumber("77-88");
        QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), &editor);
        std::map<int, bool> expected;
        for (const int id : editing) expected[id] = true;
        expected[c::kRename] = false;  // nothing to rename from a text box
        EXPECT_EQ(menuStates(c::kUndo, asked, opening), expected);
        EXPECT_EQ(QApplication::focusWidget(), &editor);
        EXPECT_EQ(editor.text(), "77-88");  // the menu took nothing from it
        EXPECT_EQ(editor.selectedText(), "77-88");

        // With nothing selected and the box empty, what needs a selection or text is grey.
        editor.clear();
        expected[c::kCut] = expected[c::kCopy] = expected[c::kSelectAll] = false;
        EXPECT_EQ(menuStates(c::kUndo, asked, opening), expected);
        QTest::keyClick(&editor, Qt::Key_Escape);
        select(plain);
    }
}

// Each locale's short time format, seconds taken out: a time formatted with it shows the
// hour and the minutes but not the seconds.
TEST(TimeWithoutSeconds, EveryLocaleKeepsHoursAndMinutesAndDropsSeconds) {
    EXPECT_EQ(ui::timeFormatWithoutSeconds(QLocale::c()), "HH:mm");
    const QTime time(13, 47, 59);
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString format = ui::timeFormatWithoutSeconds(locale);
        const QString shown = locale.toString(time, format);
        SCOPED_TRACE(locale.name().toStdString() + " " + locale.timeFormat(QLocale::ShortFormat).toStdString() +
                     " -> " + format.toStdString());
        EXPECT_TRUE(shown.contains(locale.toString(47))) << shown.toStdString();
        EXPECT_FALSE(shown.contains(locale.toString(59))) << shown.toStdString();
        EXPECT_FALSE(format.isEmpty());
    }
}

}  // namespace
}  // namespace stashfolio::app
