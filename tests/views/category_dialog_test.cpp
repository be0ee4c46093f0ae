// The category dialog in both modes, driven offscreen through its real widgets and the real
// choosers it opens.

#include "views/category_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "app/inactivity_lock.h"
#include "ui/message_layer.h"
#include "support/recording_message_layer.h"
#include "ui/resource_library.h"
#include "forms/card_forms.h"
#include "media/artwork.h"
#include "options/font_set.h"
#include "store/settings_blocks.h"
#include "support/fake_clock.h"
#include "views/framed_icon_button.h"

namespace stashfolio::views {

// GoogleTest looks this overload up by the argument's type, so it stands outside the unnamed
// namespace below, where that lookup would not reach. With it, a failed comparison prints the four
// values as text, also when they sit inside an optional.
void PrintTo(const CategoryValues& v, std::ostream* out) {
    *out << "{\"" << v.name << "\", icon " << v.icon << ", protected " << v.isProtected
         << ", form " << v.defaultForm << "}";
}

namespace {

using Mode = CategoryDialogMode;
using Step = std::function<void(QDialog&)>;

// Runs a test's steps inside the category dialog once it is up and answers, in order, the
// choosers it opens over itself: the open hook sees the category dialog first, then every
// chooser, and the category dialog again each time it registers anew. A dialog the steps
// leave open is cancelled, so that no test waits on it.
class DialogScript {
public:
    // The answers are consumed front to back, one for each chooser that opens. A test that opens
    // two choosers lists their answers in opening order.
    explicit DialogScript(Step steps, std::deque<Step> answers = {})
        : steps_(std::move(steps)), answers_(std::move(answers)) {}

    ui::DialogOpenHook hook() {
        return [this](QDialog& dialog) {
            if (main_ == nullptr) {
                main_ = &dialog;
                runSoon(dialog, steps_, &stayedOpen_);
            } else if (&dialog == main_) {
                ++registeredAgain_;
            } else {
                nested_.push_back(&dialog);
                Step answer = answers_.empty() ? Step() : std::move(answers_.front());
                if (!answers_.empty()) answers_.pop_front();
                runSoon(dialog, std::move(answer), nullptr);
            }
        };
    }

    bool stayedOpen() const { return stayedOpen_; }
    int registeredAgain() const { return registeredAgain_; }
    int nestedCount() const { return int(nested_.size()); }

private:
    // Steps may block: a click that opens a chooser runs that chooser's own event loop inside the
    // step, and the chooser's answer is delivered there by a second call to this function. The
    // visibility check comes after the step returns, so it sees the final state. stayedOpen is
    // null for choosers, whose leftover state is not reported.
    static void runSoon(QDialog& dialog, Step step, bool* stayedOpen) {
        // The dialog is also the timer's context object, so the callback is dropped if the dialog
        // is destroyed before the timer fires, and the captured reference is not used after that.
        QTimer::singleShot(0, &dialog, [&dialog, step = std::move(step), stayedOpen] {
            if (step) step(dialog);
            if (dialog.isVisible()) {
                if (stayedOpen) *stayedOpen = true;
                dialog.reject();
            }
        });
    }

    Step steps_;
    std::deque<Step> answers_;
    QDialog* main_ = nullptr;
    std::vector<QDialog*> nested_;
    bool stayedOpen_ = false;
    int registeredAgain_ = 0;
};

template <typename W>
W& the(QDialog& dialog, int id) {
    W* widget = ui::control<W>(&dialog, id);
    EXPECT_NE(widget, nullptr) << id;
    return *widget;
}

// The mouse event is delivered synchronously. When the button opens a chooser, this returns after
// that chooser has closed and its result has been handled, so the following line of a test can
// check the outcome.
void click(QDialog& dialog, int id) {
    QTest::mouseClick(&the<QAbstractButton>(dialog, id), Qt::LeftButton);
}

// Typing key by key puts the text through the box's length limit as a user's input would go. An
// empty name sends no keys and leaves the box cleared, which the empty-name tests rely on.
void typeName(QDialog& dialog, const QString& name) {
    QLineEdit& box = the<QLineEdit>(dialog, CategoryDialog::kNameEdit);
    box.clear();
    QTest::keyClicks(&box, name);
}

// A chooser's answer: the entry at row, taken with OK.
Step takeRow(int row) {
    return [row](QDialog& chooser) {
        // ClearAndSelect makes the row both current and the sole selected one, replacing whatever
        // the chooser had selected when it opened.
        the<QListWidget>(chooser, 1027).setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        click(chooser, 1);
    };
}

// Control 2 is Cancel, as control 1 is OK; the category dialog uses the same two ids.
Step cancelChooser() {
    return [](QDialog& chooser) { click(chooser, 2); };
}

class CategoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, layer);
        ASSERT_GE(artwork.largeIcons().count(), 118);
    }

    // The lock state is read through a callback at the time of asking, so a change to locked while
    // the dialog is open takes effect at once.
    CategoryDialogServices services() {
        return {*library,
                *messages,
                fonts,
                artwork.smallIcons(),
                artwork.largeIcons(),
                [this] { return locked; },
                [this] {
                    ++prompts;
                    const bool given = passwordGiven;
                    // Giving the password also unlocks, so a later click on the mark in the same
                    // dialog finds locked false and does not prompt again.
                    if (given) locked = false;
                    // Runs while the dialog is still waiting for the answer, which lets a test
                    // close the dialog in the middle of the prompt. The answer is returned
                    // afterwards all the same.
                    if (onPrompt) onPrompt();
                    return given;
                }};
    }

    // Creation failure is recorded without stopping, because a function that returns a value
    // cannot use ASSERT. Callers that use the dialog directly assert on the pointer themselves.
    std::unique_ptr<CategoryDialog> make(Mode mode, const CategoryValues& values) {
        auto dialog = CategoryDialog::create(services(), nullptr, values, mode);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // An empty result means the dialog was cancelled or could not be created; in the second case
    // make has already recorded a failure.
    std::optional<CategoryValues> run(Mode mode, const CategoryValues& values, DialogScript& script) {
        auto dialog = make(mode, values);
        return dialog ? dialog->exec(script.hook()) : std::nullopt;
    }

    // Converted to QImage because images compare pixel by pixel with ==.
    QImage largeIcon(std::uint32_t icon) { return artwork.largeIcons().image(int(icon)).toImage(); }

    std::unique_ptr<ui::ResourceLibrary> library;
    ui::RecordingMessageLayer layer;
    std::unique_ptr<ui::Messages> messages;
    options::FontSet fonts{std::nullopt};
    media::Artwork artwork;
    // State shared between the test body and the service callbacks. It persists across the cases
    // of a loop, so loops that change it have to reset it.
    bool locked = false;
    bool passwordGiven = false;
    int prompts = 0;
    std::function<void()> onPrompt;
};

// Form 502 is a listed form, on row 2, so these values come back unchanged when OK is pressed
// without edits.
const CategoryValues kBanking{"Banking", 11, false, 502};

// Returns a null image if the control is not a FramedIconButton, so a comparison with a real icon
// fails instead of the cast going unnoticed.
QImage shownIcon(QDialog& dialog) {
    auto* button = dynamic_cast<FramedIconButton*>(
        &the<QAbstractButton>(dialog, CategoryDialog::kIconButton));
    return button ? button->image().toImage() : QImage();
}

// ---- What it shows ----

TEST_F(CategoryDialogTest, EachModeHasItsTitleAndReadyMadeButtonText) {
    const struct {
        Mode mode;
        std::uint32_t title;
        std::uint32_t button;
    } cases[] = {{Mode::New, 104, 110}, {Mode::Properties, 109, 111}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto d = make(c.mode, kBanking);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->dialog().windowTitle(), library->windowText(c.title));
        EXPECT_EQ(the<QPushButton>(d->dialog(), 1023).text(), library->windowText(c.button));
        // Guards the title comparison above, which would also hold if both texts were empty.
        EXPECT_FALSE(d->dialog().windowTitle().isEmpty());
    }
    // If the two button texts were equal, the cases above could not tell which mode's text was
    // shown.
    EXPECT_NE(library->windowText(110), library->windowText(111));
}

TEST_F(CategoryDialogTest, OpensWithTheValuesGiven) {
    // The cases cover plain text, a name with characters outside ASCII and the highest icon used,
    // and an empty name with icon 0 and a form that is not in the list.
    for (const CategoryValues& values :
         {CategoryValues{"Banking", 11, false, 502}, CategoryValues{"Médecins ✚", 117, true, 511},
          CategoryValues{"", 0, false, 0}}) {
        SCOPED_TRACE(values.name);
        auto d = make(Mode::Properties, values);
        ASSERT_NE(d, nullptr);
        QDialog& dialog = d->dialog();
        EXPECT_EQ(the<QLineEdit>(dialog, 1074).text().toStdString(), values.name);
        EXPECT_EQ(the<QLineEdit>(dialog, 1074).maxLength(), 63);
        EXPECT_EQ(the<QCheckBox>(dialog, 1025).isChecked(), values.isProtected);
        EXPECT_EQ(shownIcon(dialog), largeIcon(values.icon));
    }
}

TEST_F(CategoryDialogTest, TheFormListHasEveryBuiltInFormAndSelectsTheDefaultOrTheFirst) {
    // Rows do not follow id order: 529 is on row 24 but 511 is on row 40. The last four ids are
    // not listed, 543 being one past the id on the last row, 42, and each of them falls back to
    // row 0.
    const struct {
        std::uint32_t form;
        int row;
    } cases[] = {{500, 0}, {502, 2}, {511, 40}, {529, 24}, {542, 42},
                 {0, 0},   {31, 0},  {543, 0},  {1000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        auto d = make(Mode::New, {"", 0, false, c.form});
        ASSERT_NE(d, nullptr);
        QComboBox& list = the<QComboBox>(d->dialog(), 1026);
        ASSERT_EQ(list.count(), 43);
        EXPECT_EQ(list.currentIndex(), c.row);
        for (int row = 0; row < list.count(); ++row) {
            const forms::CardForm* form = forms::builtInFormAt(std::size_t(row));
            EXPECT_EQ(list.itemText(row), library->windowText(form->nameString)) << row;
            // The form id travels as item data, since the row number says nothing about the id.
            EXPECT_EQ(list.itemData(row).toUInt(), form->id) << row;
        }
    }
}

TEST_F(CategoryDialogTest, TheIconButtonIsAFramedIconOnWhiteAndTheProtectedTextIsRed) {
    auto d = make(Mode::Properties, {"Pets", 48, true, 539});
    ASSERT_NE(d, nullptr);
    QAbstractButton& button = the<QAbstractButton>(d->dialog(), 1024);
    EXPECT_EQ(button.size(), QSize(40, 40));
    const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(drawn.size(), QSize(40, 40));
    // The button is 40 pixels wide: a one-pixel black frame at 0 and 39, and the 32-pixel icon
    // from 4 to 35. The four corners therefore belong to the frame.
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39)}) {
        EXPECT_EQ(drawn.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
    }
    // The icon is painted over white in the same pixel format as the grab, so transparent parts
    // come out as they do on the button.
    QImage expected(32, 32, QImage::Format_RGB32);
    expected.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, which finishes the painting
    // before the image is compared.
    QPainter(&expected).drawImage(0, 0, largeIcon(48));
    EXPECT_EQ(drawn.copy(4, 4, 32, 32), expected);
    // Pixel 2 lies in the gap between frame and icon. It is white here without the focus and takes
    // the highlight colour below with it.
    EXPECT_EQ(drawn.pixelColor(2, 20), QColor(Qt::white));

    // With the focus, a rectangle in the highlight colour lies between frame and icon.
    DialogScript script([](QDialog& dialog) {
        QAbstractButton& focused = the<QAbstractButton>(dialog, 1024);
        dialog.activateWindow();
        // A widget has the keyboard focus only in an active window, so activation must be waited
        // for before setFocus. A failed ASSERT leaves just this lambda, after which the script
        // cancels the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        focused.setFocus();
        ASSERT_TRUE(focused.hasFocus());
        const QImage ring = focused.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor highlight = focused.palette().color(QPalette::Active, QPalette::Highlight);
        // On the left the ring covers pixels 1 and 2, leaving the frame at 0 and a white gap at 3,
        // as the checks after the loop confirm. Pixel 38 is the ring's outer edge at the right and
        // bottom.
        for (const QPoint at : {QPoint(1, 20), QPoint(2, 20), QPoint(20, 38), QPoint(38, 20)}) {
            EXPECT_EQ(ring.pixelColor(at), highlight) << at.x() << "," << at.y();
        }
        EXPECT_EQ(ring.pixelColor(0, 20), QColor(Qt::black));
        EXPECT_EQ(ring.pixelColor(3, 20), QColor(Qt::white));
    });
    d->exec(script.hook());

    // The controls are still there after exec, because d owns the dialog until the test ends.
    const QCheckBox& box = the<QCheckBox>(d->dialog(), 1025);
    EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_FALSE(box.text().isEmpty());
}

// ---- OK and Cancel ----

TEST_F(CategoryDialogTest, OkTakesTheValuesAsTheUserLeftThem) {
    for (Mode mode : {Mode::New, Mode::Properties}) {
        SCOPED_TRACE(int(mode));
        DialogScript script([](QDialog& d) {
            typeName(d, "Garden");
            the<QComboBox>(d, 1026).setCurrentIndex(40);  // form 511
            click(d, 1025);
            click(d, 1);
        });
        // The icon stays 11 because the steps leave it alone; the single click turns the mark from
        // false to true.
        const CategoryValues expected{"Garden", 11, true, 511};
        EXPECT_EQ(run(mode, kBanking, script), expected);
        EXPECT_FALSE(script.stayedOpen());
    }
}

TEST_F(CategoryDialogTest, OkUntouchedGivesTheListedFormOfTheValuesGiven) {
    // A default form that is not listed leaves the first form selected, and OK takes it.
    const struct {
        std::uint32_t given;
        std::uint32_t taken;
    } cases[] = {{502, 502}, {0, 500}, {31, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        DialogScript script([](QDialog& d) { click(d, 1); });
        const auto result = run(Mode::Properties, {"Banking", 11, true, c.given}, script);
        EXPECT_EQ(result, (CategoryValues{"Banking", 11, true, c.taken}));
    }
}

TEST_F(CategoryDialogTest, TheNameHoldsSixtyThreeUnitsAndIsNeverCutInsideACharacter) {
    // Together with the emoji this makes 64 units. A plain cut at 63 would leave half of a
    // surrogate pair, so the whole pair goes and 62 units remain. With 61 letters the pair ends
    // exactly at 63 and stays.
    const QString sixtyTwo(62, 'a');
    const QString emoji = QString::fromUtf8("😀");  // two UTF-16 units
    const struct {
        const char* name;
        QString given;  // put in from the values
        QString typed;  // then typed, when not empty
        QString taken;
    } cases[] = {
        {"63 units kept", QString(63, 'b'), "", QString(63, 'b')},
        {"a longer name is cut", QString(70, 'c'), "", QString(63, 'c')},
        {"a pair across the limit is dropped", sixtyTwo + emoji, "", sixtyTwo},
        {"a pair within the limit is kept", QString(61, 'a') + emoji, "", QString(61, 'a') + emoji},
        {"typing stops at 63", "", QString(80, 'd'), QString(63, 'd')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script([&c](QDialog& d) {
            // An empty typed text skips typing, since typeName would clear the name put in from
            // the values.
            if (!c.typed.isEmpty()) typeName(d, c.typed);
            click(d, 1);
        });
        const auto result = run(Mode::Properties, {c.given.toStdString(), 3, false, 500}, script);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(QString::fromStdString(result->name), c.taken);
    }
}

TEST_F(CategoryDialogTest, AnEmptyNameCancelsANewCategory) {
    DialogScript script([](QDialog& d) {
        typeName(d, "");
        click(d, 1);
    });
    EXPECT_EQ(run(Mode::New, {"", 0, false, 0}, script), std::nullopt);
    // OK itself must have closed the dialog. Without this check, the script's own cancelling of a
    // dialog left open would give the same empty result.
    EXPECT_FALSE(script.stayedOpen());
    EXPECT_TRUE(layer.shown.empty());
}

TEST_F(CategoryDialogTest, AnEmptyNameKeepsThePropertiesOpenWithAMessage) {
    DialogScript script([this](QDialog& d) {
        typeName(d, "");
        click(d, 1);
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(layer.shown.size(), 1u);
        const ui::MessageBoxRequest& box = layer.shown.front().box;
        EXPECT_EQ(box.textId, 503u);
        EXPECT_EQ(box.captionId, 504u);
        EXPECT_EQ(box.style.icon, ui::MessageIcon::Information);
        EXPECT_EQ(layer.shown.front().owner, &d);
        EXPECT_FALSE(box.text.isEmpty());
        typeName(d, "Bank");
        click(d, 1);
    });
    EXPECT_EQ(run(Mode::Properties, kBanking, script), (CategoryValues{"Bank", 11, false, 502}));
    EXPECT_FALSE(script.stayedOpen());
}

TEST_F(CategoryDialogTest, CancelEscapeAndTheLockGiveNothing) {
    const struct {
        const char* name;
        Step end;
    } cases[] = {
        {"Cancel", [](QDialog& d) { click(d, 2); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"the lock", [](QDialog& d) { d.reject(); }},
    };
    for (Mode mode : {Mode::New, Mode::Properties}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            DialogScript script([&c](QDialog& d) {
                // A change is made first, so the empty result shows that edits are discarded too.
                typeName(d, "Changed");
                c.end(d);
            });
            EXPECT_EQ(run(mode, kBanking, script), std::nullopt);
            EXPECT_FALSE(script.stayedOpen());
        }
    }
}

// ---- The protected mark ----

TEST_F(CategoryDialogTest, WhileUnlockedTheProtectedMarkChangesWithoutAQuestion) {
    DialogScript script([](QDialog& d) {
        // Three clicks go true, false, true, so the end state differs from the start and each
        // direction is passed through without a prompt.
        click(d, 1025);
        click(d, 1025);
        click(d, 1025);
        click(d, 1);
    });
    EXPECT_EQ(run(Mode::Properties, kBanking, script)->isProtected, true);
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(script.registeredAgain(), 0);
}

TEST_F(CategoryDialogTest, WhileLockedTheProtectedMarkAsksForThePassword) {
    const struct {
        const char* name;
        bool startsProtected;
        bool given;
        bool taken;
    } cases[] = {
        {"marking, password given", false, true, true},
        {"marking, refused", false, false, false},
        {"unmarking, password given", true, true, false},
        {"unmarking, refused", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, because the prompt callback clears locked whenever the password is
        // given.
        locked = true;
        passwordGiven = c.given;
        prompts = 0;
        DialogScript script([&c](QDialog& d) {
            click(d, 1025);
            // The box is checked before OK: a refusal must put it back to its starting state, not
            // just leave the result unchanged.
            EXPECT_EQ(the<QCheckBox>(d, 1025).isChecked(), c.taken);
            click(d, 1);
        });
        const auto result = run(Mode::Properties, {"Banking", 11, c.startsProtected, 502}, script);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->isProtected, c.taken);
        EXPECT_EQ(prompts, 1);
        // The dialog registers again after the prompt whether or not the password was given.
        EXPECT_EQ(script.registeredAgain(), 1);
    }
}

TEST_F(CategoryDialogTest, APasswordGivenOnceUnlocksTheMarkForTheRestOfTheDialog) {
    locked = true;
    passwordGiven = true;
    DialogScript script([](QDialog& d) {
        // Four clicks bring the mark back to false. Only the first one prompts, as the callback
        // then clears locked.
        for (int i = 0; i < 4; ++i) click(d, 1025);
        click(d, 1);
    });
    EXPECT_EQ(run(Mode::New, {"Banking", 11, false, 502}, script)->isProtected, false);
    EXPECT_EQ(prompts, 1);
}

TEST_F(CategoryDialogTest, TheLockClosingItDuringThePasswordPromptCancelsIt) {
    locked = true;
    passwordGiven = true;
    QDialog* shown = nullptr;
    // The dialog is closed during the prompt, yet the prompt still reports the password as given.
    // The closed dialog must neither produce values nor register again.
    onPrompt = [&shown] { shown->reject(); };
    DialogScript script([&shown](QDialog& d) {
        shown = &d;
        click(d, 1025);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(run(Mode::Properties, kBanking, script), std::nullopt);
    EXPECT_EQ(script.registeredAgain(), 0);
}

// ---- The icon chooser ----

TEST_F(CategoryDialogTest, TheIconButtonAndCommand1005OpenTheIconChooser) {
    const struct {
        const char* name;
        Step open;
    } ways[] = {
        {"click", [](QDialog& d) { click(d, 1024); }},
        {"Space", [](QDialog& d) {
             QAbstractButton& button = the<QAbstractButton>(d, 1024);
             button.setFocus();
             QTest::keyClick(&button, Qt::Key_Space);
         }},
        {"command 1005", [](QDialog& d) { the<QAction>(d, 1005).trigger(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Starts at -1 so that a chooser that never opened cannot pass for one opened at row 10.
        int selectedAtOpening = -1;
        DialogScript script(
            [this, &way](QDialog& d) {
                // Returns after the chooser has been answered, so the new icon can be checked on
                // the next line.
                way.open(d);
                EXPECT_EQ(shownIcon(d), largeIcon(41));
                click(d, 1);
            },
            {[&selectedAtOpening](QDialog& chooser) {
                selectedAtOpening = the<QListWidget>(chooser, 1027).currentRow();
                takeRow(40)(chooser);  // icon 41
            }});
        EXPECT_EQ(run(Mode::Properties, kBanking, script), (CategoryValues{"Banking", 41, false, 502}));
        // The chooser's rows start at icon 1, so icon 11 is on row 10 and row 40 gives icon 41.
        EXPECT_EQ(selectedAtOpening, 10);  // the icon in use, 11
        EXPECT_EQ(script.nestedCount(), 1);
        EXPECT_EQ(script.registeredAgain(), 1);
    }
}

TEST_F(CategoryDialogTest, ACancelledIconChooserKeepsTheIcon) {
    DialogScript script([](QDialog& d) { click(d, 1024); click(d, 1); }, {cancelChooser()});
    EXPECT_EQ(run(Mode::New, kBanking, script), kBanking);
    // Cancelling the chooser still makes the dialog register again.
    EXPECT_EQ(script.registeredAgain(), 1);
}

// ---- The ready-made categories ----

TEST_F(CategoryDialogTest, AReadyMadeCategoryGivesNameAndIconAndInNewModeItsForm) {
    const QString miscellaneous = library->windowText(11040);  // entry 40: icon 0, form 531
    const QString banking = library->windowText(11002);        // entry 2: icon 11, no form
    const struct {
        const char* name;
        Mode mode;
        int row;
        bool toggleUseForm;  // the user flips the chooser's "also take the form" box
        CategoryValues taken;
        int listRow;  // what the form list shows afterwards; -1 none
    } cases[] = {
        {"new, entry 40", Mode::New, 40, false, {miscellaneous.toStdString(), 0, false, 531}, 30},
        {"properties, entry 40", Mode::Properties, 40, false,
         {miscellaneous.toStdString(), 0, false, 512}, 11},
        {"new, entry 40, form not wanted", Mode::New, 40, true,
         {miscellaneous.toStdString(), 0, false, 512}, 11},
        {"properties, entry 40, form wanted", Mode::Properties, 40, true,
         {miscellaneous.toStdString(), 0, false, 531}, 30},
        {"new, an entry without a form", Mode::New, 2, false, {banking.toStdString(), 11, false, 512},
         11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int checkedAtOpening = -1;
        DialogScript script(
            [&c, this](QDialog& d) {
                click(d, 1023);
                EXPECT_EQ(the<QLineEdit>(d, 1074).text().toStdString(), c.taken.name);
                EXPECT_EQ(shownIcon(d), largeIcon(c.taken.icon));
                EXPECT_EQ(the<QComboBox>(d, 1026).currentIndex(), c.listRow);
                click(d, 1);
            },
            {[&c, &checkedAtOpening](QDialog& chooser) {
                QCheckBox& useForm = the<QCheckBox>(chooser, 1048);
                checkedAtOpening = useForm.isChecked();
                if (c.toggleUseForm) QTest::mouseClick(&useForm, Qt::LeftButton);
                takeRow(c.row)(chooser);
            }});
        EXPECT_EQ(run(c.mode, {"Old name", 7, false, 512}, script), c.taken);
        EXPECT_EQ(checkedAtOpening, c.mode == Mode::New);
        EXPECT_EQ(script.registeredAgain(), 1);
    }
}

TEST_F(CategoryDialogTest, AFormPickedAfterTheReadyMadeOneWins) {
    DialogScript script([](QDialog& d) {
        click(d, 1023);
        // Entry 40 has left the list at -1, so choosing row 0 is a real change of row and form 500
        // replaces the unlisted 31.
        the<QComboBox>(d, 1026).setCurrentIndex(0);
        click(d, 1);
    }, {takeRow(40)});
    EXPECT_EQ(run(Mode::New, {"", 0, false, 0}, script)->defaultForm, 500u);
}

TEST_F(CategoryDialogTest, ACancelledReadyMadeChooserChangesNothing) {
    for (Mode mode : {Mode::New, Mode::Properties}) {
        DialogScript script([](QDialog& d) { click(d, 1023); click(d, 1); }, {cancelChooser()});
        EXPECT_EQ(run(mode, kBanking, script), kBanking);
    }
}

// ---- The lock while a chooser is open ----

TEST_F(CategoryDialogTest, TheLockClosingItWhileAChooserIsOpenCancelsIt) {
    const struct {
        const char* name;
        int button;
    } choosers[] = {{"icon chooser", 1024}, {"ready-made chooser", 1023}};
    for (const auto& c : choosers) {
        SCOPED_TRACE(c.name);
        QDialog* category = nullptr;
        bool ranOn = false;
        DialogScript script(
            [&](QDialog& d) {
                category = &d;
                click(d, c.button);
                // The click returns after both dialogs were closed, so the category dialog is
                // already hidden here.
                ranOn = d.isVisible();
            },
            // The lock closes every registered dialog: the chooser and the dialog under it.
            {[&category](QDialog& chooser) {
                // The chooser is accepted before the dialog under it is rejected. The dialog thus
                // gets a valid choice back while it is already closed, and has to drop it.
                takeRow(5)(chooser);
                category->reject();
            }});
        EXPECT_EQ(run(Mode::Properties, kBanking, script), std::nullopt);
        EXPECT_FALSE(ranOn);
        EXPECT_EQ(script.registeredAgain(), 0);
        EXPECT_FALSE(script.stayedOpen());
    }
}

// The real inactivity lock, registering every dialog through the open hook.
TEST_F(CategoryDialogTest, TheInactivityLockClosesItAndTheChooserOverIt) {
    testing::FakeClock clock;
    store::SecuritySettings settings{};
    settings[store::security::kAutoLockOn] = 1;
    settings[store::security::kAutoLockMinutes] = 5;
    bool walletLocked = false;
    app::InactivityLock lock({clock, settings, {}, [&walletLocked] { walletLocked = true; }, {}});
    QDialog* category = nullptr;
    QDialog* registeredAfterFirstChooser = nullptr;
    DialogScript script(
        [&](QDialog& d) {
            category = &d;
            click(d, 1024);  // chosen and closed: the dialog registers again
            registeredAfterFirstChooser = lock.registeredDialog();
            click(d, 1023);  // the lock fires while this one is open
        },
        {takeRow(3), [&](QDialog&) {
             clock.advanceSeconds(5 * 60);
             lock.tick();
         }});
    const ui::DialogOpenHook registering = [&lock, hook = script.hook()](QDialog& d) {
        lock.registerDialog(&d);
        hook(d);
    };
    auto d = make(Mode::Properties, kBanking);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->exec(registering), std::nullopt);
    EXPECT_EQ(registeredAfterFirstChooser, category);
    EXPECT_TRUE(walletLocked);
    EXPECT_TRUE(lock.wasClosedByLock());
    EXPECT_EQ(lock.registeredDialog(), nullptr);
    EXPECT_FALSE(script.stayedOpen());
}

// ---- How it looks ----

// With STASHFOLIO_DIALOG_SHOTS naming a folder, the dialog is saved there in both modes.
TEST_F(CategoryDialogTest, RendersInBothModes) {
    // Without the variable this is null and no picture is written, but both modes are still
    // rendered and their width checked.
    const char* folder = std::getenv("STASHFOLIO_DIALOG_SHOTS");
    const struct {
        Mode mode;
        const char* file;
        CategoryValues values;
    } shots[] = {{Mode::New, "519-new.png", {"", 0, false, 0}},
                 {Mode::Properties, "519-properties.png", {"Banking", 11, true, 502}}};
    for (const auto& shot : shots) {
        DialogScript script([&](QDialog& d) {
            d.activateWindow();
            // Lets pending activation, layout and paint events run before the dialog is grabbed.
            QApplication::processEvents();
            const QPixmap picture = d.grab();
            EXPECT_GE(picture.width(), 400);
            if (folder) picture.save(QDir(folder).filePath(shot.file));
            QAbstractButton& icon = the<QAbstractButton>(d, 1024);
            icon.setFocus();
            // The enlarged picture, four times the button's 40 pixels, is meant to show the focus
            // ring, so it is skipped when the window did not get the focus.
            if (folder && icon.hasFocus()) {
                icon.grab().scaled(160, 160).save(QDir(folder).filePath(QString("focused-") + shot.file));
            }
            click(d, 2);
        });
        run(shot.mode, shot.values, script);
    }
}

}  // namespace
}  // namespace stashfolio::views
