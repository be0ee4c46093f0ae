// The wallet options sheet, driven offscreen through its real widgets with clicks and key
// presses, over blocks of the caller and a forms folder of the test.

#include "options/options_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "forms/forms_folder.h"
#include "media/artwork.h"
#include "support/recording_message_layer.h"
#include "support/temp_folder.h"
#include "ui/message_layer.h"
#include "ui/painted_button.h"
#include "ui/resource_library.h"

namespace stashfolio::options {
namespace {

using testing::DialogDriver;
namespace sec = store::security;
namespace view = store::cardview;
using Sheet = OptionsSheet;

template <typename W>
W& the(QDialog& sheet, int id) {
    W* widget = ui::control<W>(&sheet, id);
    if (!widget) throw std::runtime_error("no control " + std::to_string(id));
    return *widget;
}

// A check box or radio button is pressed on its indicator: the rest of a wide one is no part
// of it.
void click(QDialog& sheet, int id) {
    QAbstractButton& button = the<QAbstractButton>(sheet, id);
    const bool indicator = qobject_cast<QCheckBox*>(&button) || qobject_cast<QRadioButton*>(&button);
    QTest::mouseClick(&button, Qt::LeftButton, {}, indicator ? QPoint(6, button.height() / 2) : button.rect().center());
}

void clickTab(QDialog& sheet, int page) {
    auto* bar = sheet.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

int shownPage(QDialog& sheet) { return sheet.findChild<QTabWidget*>()->currentIndex(); }

// The keys that step to the next page, pressed in whatever control has the focus.
void pressNextPage(QDialog& sheet) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &sheet, Qt::Key_Tab, Qt::ControlModifier);
}

// The ways page 1 is left.
enum class Leaving { ByOk, ByTab, ByPageKey };

void leave(QDialog& sheet, Leaving by) {
    if (by == Leaving::ByOk) return click(sheet, 1);
    if (by == Leaving::ByTab) return clickTab(sheet, 1);
    pressNextPage(sheet);
}

// What the user types over the whole text of an edit.
void retype(QDialog& sheet, int id, const QString& text) {
    QLineEdit& edit = the<QLineEdit>(sheet, id);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

// Moves a list's choice with the arrow keys, as the user confirms a choice there.
void choose(QDialog& sheet, int id, int entry) {
    QComboBox& list = the<QComboBox>(sheet, id);
    list.setFocus();
    while (list.currentIndex() < entry) QTest::keyClick(&list, Qt::Key_Down);
    while (list.currentIndex() > entry) QTest::keyClick(&list, Qt::Key_Up);
}

QStringList entries(QComboBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) texts << list.itemText(i);
    return texts;
}

class OptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        messages = std::make_unique<ui::Messages>(*library, boxes);
        security[sec::kAutoLockMinutes] = 20;
        security[sec::kAttemptsAllowed] = 5;
        security[sec::kLockoutMinutes] = 10;
        cardView[view::kZoom] = 2;
        cardView[view::kFieldLayoutWord] = 0xABCD0001;  // the high half is not the sheet's
    }

    void makeFile(const std::string& name) { std::ofstream(folder + "/" + name) << "x"; }

    OptionsSheetServices services() {
        return {*library,
                *messages,
                artwork,
                folder,
                [this](QWidget* owner, QColor current) {
                    chooserOwners.push_back(owner);
                    offered.push_back(current);
                    return chosenColour.isValid() ? chosenColour : current;
                },
                [this](QWidget* owner) {
                    newFileOwner = owner;
                    makeFile("fresh.ccd");
                },
                [this] { ++activities; }};
    }

    // Runs the sheet with the user's steps: true when it was accepted. A sheet the steps
    // leave open is cancelled, which stayedOpen tells.
    bool run(const std::function<void(QDialog&)>& steps) {
        const OptionsSheetServices s = services();
        auto sheet = Sheet::create(s, nullptr, {security, cardView, customForms});
        if (!sheet) {
            ADD_FAILURE() << "no sheet";
            return false;
        }
        DialogDriver driver([&](QDialog& dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            steps(dialog);
        });
        const bool accepted = sheet->exec(driver.hook());
        EXPECT_TRUE(driver.ran());
        stayedOpen = driver.stayedOpen();
        return accepted;
    }

    std::vector<std::uint32_t> messageIds() const {
        std::vector<std::uint32_t> ids;
        for (const auto& shown : boxes.shown) ids.push_back(shown.box.textId);
        return ids;
    }

    ui::RecordingMessageLayer boxes;
    std::unique_ptr<ui::ResourceLibrary> library;
    std::unique_ptr<ui::Messages> messages;
    media::Artwork artwork;
    testing::TempFolder forms;
    // The forms folder the sheet lists.
    std::string folder = forms.path().string();
    store::SecuritySettings security{};
    store::CardViewDefaults cardView{};
    store::CustomFormsSetting customForms{};
    QColor chosenColour;
    std::vector<QWidget*> chooserOwners;
    std::vector<QColor> offered;
    QWidget* newFileOwner = nullptr;
    int activities = 0;
    bool stayedOpen = false;
};

TEST_F(OptionsSheetTest, ShowsTheBlocksAndTakesWhatIsTypedAndClickedOnOk) {
    security[sec::kLockoutOn] = 1;
    security[sec::kCloseOnAutoLock] = 1;
    QString title;
    const bool accepted = run([&](QDialog& sheet) {
        title = sheet.windowTitle();
        EXPECT_EQ(sheet.findChild<QTabWidget*>()->count(), 3);
        EXPECT_EQ(shownPage(sheet), 0);
        EXPECT_FALSE(sheet.windowIcon().isNull());
        EXPECT_FALSE(the<QCheckBox>(sheet, Sheet::kAutoLock).isChecked());
        EXPECT_FALSE(the<QLineEdit>(sheet, Sheet::kAutoLockMinutes).isEnabled());
        EXPECT_TRUE(the<QRadioButton>(sheet, Sheet::kLockAndClose).isChecked());
        EXPECT_EQ(the<QLineEdit>(sheet, Sheet::kAutoLockMinutes).text(), "20");
        EXPECT_EQ(the<QLineEdit>(sheet, Sheet::kAttemptsAllowed).text(), "5");
        EXPECT_EQ(the<QLineEdit>(sheet, Sheet::kLockoutMinutes).text(), "10");
        EXPECT_TRUE(the<QLineEdit>(sheet, Sheet::kLockoutMinutes).isEnabled());
        EXPECT_EQ(the<QLineEdit>(sheet, Sheet::kAttemptsAllowed).maxLength(), 2);
        EXPECT_EQ(the<QLineEdit>(sheet, Sheet::kLockoutMinutes).maxLength(), 3);

        click(sheet, Sheet::kAutoLock);
        retype(sheet, Sheet::kAutoLockMinutes, "1");
        click(sheet, Sheet::kLockOnly);
        retype(sheet, Sheet::kAttemptsAllowed, "-2x");  // the edits take digits only
        retype(sheet, Sheet::kLockoutMinutes, "1234");  // and no more than three of them
        click(sheet, Sheet::kAskAtOpen);
        click(sheet, 1);
    });
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(title, "Wallet Options");
    EXPECT_EQ(security[sec::kAutoLockOn], 1u);
    EXPECT_EQ(security[sec::kAutoLockMinutes], 1u);
    EXPECT_EQ(security[sec::kCloseOnAutoLock], 0u);
    EXPECT_EQ(security[sec::kLockoutOn], 1u);
    EXPECT_EQ(security[sec::kAttemptsAllowed], 2u);
    EXPECT_EQ(security[sec::kLockoutMinutes], 123u);
    EXPECT_EQ(security[sec::kAskPasswordAtOpen], 1u);
    EXPECT_TRUE(boxes.shown.empty());
}

// A number that reads as 0 keeps page 1 on show with its message; what was read before it
// stays stored, what comes after it is not read.
TEST_F(OptionsSheetTest, ANumberOfZeroKeepsPageOneOpenWithItsMessage) {
    const struct {
        const char* name;
        int edit;
        std::uint32_t message;
        Leaving by;
    } cases[] = {
        {"idle minutes, OK", Sheet::kAutoLockMinutes, Sheet::kAutoLockMinutesZero, Leaving::ByOk},
        {"idle minutes, tab", Sheet::kAutoLockMinutes, Sheet::kAutoLockMinutesZero, Leaving::ByTab},
        {"lock-out minutes, OK", Sheet::kLockoutMinutes, Sheet::kLockoutMinutesZero, Leaving::ByOk},
        {"lock-out minutes, Ctrl+Tab", Sheet::kLockoutMinutes, Sheet::kLockoutMinutesZero, Leaving::ByPageKey},
        {"wrong passwords, tab", Sheet::kAttemptsAllowed, Sheet::kAttemptsZero, Leaving::ByTab},
        {"an emptied edit", Sheet::kAttemptsAllowed, Sheet::kAttemptsZero, Leaving::ByOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        security = {};
        security[sec::kAutoLockOn] = 1;
        security[sec::kLockoutOn] = 1;
        security[sec::kAutoLockMinutes] = 20;
        security[sec::kAttemptsAllowed] = 5;
        security[sec::kLockoutMinutes] = 10;
        boxes.shown.clear();
        int pageAfter = -1;
        bool editFocused = false;
        const bool accepted = run([&](QDialog& sheet) {
            click(sheet, Sheet::kAskAtOpen);
            retype(sheet, Sheet::kAutoLockMinutes, "7");
            retype(sheet, Sheet::kLockoutMinutes, "8");
            retype(sheet, Sheet::kAttemptsAllowed, "9");
            retype(sheet, c.edit, c.edit == Sheet::kAttemptsAllowed && c.by == Leaving::ByOk ? "" : "0");
            leave(sheet, c.by);
            pageAfter = shownPage(sheet);
            editFocused = the<QLineEdit>(sheet, c.edit).hasFocus();
        });
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(pageAfter, 0);
        EXPECT_TRUE(editFocused);
        ASSERT_EQ(messageIds(), std::vector<std::uint32_t>{c.message});
        EXPECT_EQ(boxes.shown[0].box.captionId, Sheet::kMessageTitle);
        EXPECT_EQ(boxes.shown[0].box.style.icon, ui::MessageIcon::Error);
        EXPECT_EQ(security[sec::kAskPasswordAtOpen], 1u);
        EXPECT_EQ(security[sec::kAutoLockMinutes], c.edit == Sheet::kAutoLockMinutes ? 20u : 7u);
        EXPECT_EQ(security[sec::kLockoutMinutes], c.edit == Sheet::kAttemptsAllowed ? 8u : 10u);
        EXPECT_EQ(security[sec::kAttemptsAllowed], 5u);
    }
}

// The two switches of page 1 act on their controls and the block at once, before the page is
// left, and Cancel keeps what they stored; the numbers typed are not taken by Cancel.
TEST_F(OptionsSheetTest, TheSwitchesActAtOnceAndCancelKeepsThem) {
    const struct {
        int box;
        std::size_t index;
        std::vector<int> controls;
    } cases[] = {
        {Sheet::kAutoLock, sec::kAutoLockOn, {Sheet::kAutoLockMinutes, Sheet::kLockOnly, Sheet::kLockAndClose}},
        {Sheet::kLockout, sec::kLockoutOn, {Sheet::kLockoutMinutes, Sheet::kAttemptsAllowed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        security[c.index] = 1;
        const int activitiesBefore = activities;
        const bool accepted = run([&](QDialog& sheet) {
            for (int id : c.controls) EXPECT_TRUE(the<QWidget>(sheet, id).isEnabled()) << id;
            click(sheet, c.box);
            EXPECT_EQ(security[c.index], 0u);
            for (int id : c.controls) EXPECT_FALSE(the<QWidget>(sheet, id).isEnabled()) << id;
            click(sheet, c.box);
            click(sheet, c.box);
            retype(sheet, c.box == Sheet::kAutoLock ? Sheet::kAttemptsAllowed : Sheet::kAutoLockMinutes, "3");
            click(sheet, 2);
        });
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(security[c.index], 0u);
        EXPECT_EQ(security[sec::kAttemptsAllowed], 5u);
        EXPECT_EQ(security[sec::kAutoLockMinutes], 20u);
        EXPECT_GT(activities, activitiesBefore + 3);
    }
}

TEST_F(OptionsSheetTest, PageTwoPutsStoredValuesOutOfRangeBackAndStoresThemWhenLeft) {
    const struct {
        const char* name;
        std::uint32_t zoom, layout;
        QString zoomShown;
        int layoutShown;
        int zoomChosen;  // -1: no choice
        std::uint32_t zoomStored, layoutStored;
    } cases[] = {
        {"zoom 7, layout 9", 7, 9, " 100%", 0, -1, 1, 0},
        {"in range", 4, 3, " 300%", 3, -1, 4, 3},
        {"a zoom chosen", 0, 2, " 75%", 2, 3, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cardView[view::kZoom] = c.zoom;
        cardView[view::kFieldLayoutWord] = 0xABCD0000 | c.layout;
        QStringList zoomEntries, layoutEntries;
        QString zoomShown;
        int layoutShown = -1;
        run([&](QDialog& sheet) {
            clickTab(sheet, 1);
            QComboBox& zoom = the<QComboBox>(sheet, Sheet::kZoomList);
            zoomEntries = entries(zoom);
            layoutEntries = entries(the<QComboBox>(sheet, Sheet::kLayoutList));
            zoomShown = zoom.currentText();
            layoutShown = the<QComboBox>(sheet, Sheet::kLayoutList).currentIndex();
            if (c.zoomChosen >= 0) choose(sheet, Sheet::kZoomList, c.zoomChosen);
            EXPECT_EQ(cardView[view::kZoom], c.zoom);  // nothing is stored before the page is left
            clickTab(sheet, 2);
            click(sheet, 2);
        });
        EXPECT_EQ(zoomEntries, QStringList({" 75%", " 100%", " 150%", " 200%", " 300%"}));
        EXPECT_EQ(layoutEntries, QStringList({library->windowText(331), library->windowText(332),
                                              library->windowText(333), library->windowText(334)}));
        EXPECT_EQ(zoomShown, c.zoomShown);
        EXPECT_EQ(layoutShown, c.layoutShown);
        EXPECT_EQ(cardView[view::kZoom], c.zoomStored);
        EXPECT_EQ(cardView[view::kFieldLayoutWord], 0xABCD0000 | c.layoutStored);
    }
}

// A colour button offers its colour to the chooser and stores the one chosen at once, so
// Cancel keeps it; the button then shows it inside its black frame.
// Ctrl+Tab and Ctrl+Shift+Tab step through the pages from a list box too, which takes every
// other key; leaving page 2 so stores its choices as the tab does.
TEST_F(OptionsSheetTest, ThePageKeysStepThroughThePagesFromAListBox) {
    std::vector<int> pages;
    std::uint32_t zoomStored = 0;
    run([&](QDialog& sheet) {
        clickTab(sheet, 1);
        choose(sheet, Sheet::kZoomList, 3);
        pressNextPage(sheet);
        pages.push_back(shownPage(sheet));
        zoomStored = cardView[view::kZoom];
        the<QComboBox>(sheet, Sheet::kFormsFileList).setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        pages.push_back(shownPage(sheet));
        choose(sheet, Sheet::kLayoutList, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        pages.push_back(shownPage(sheet));
        pressNextPage(sheet);  // round to the first
        pages.push_back(shownPage(sheet));
        click(sheet, 2);
    });
    EXPECT_EQ(pages, (std::vector<int>{2, 1, 2, 0}));
    EXPECT_EQ(zoomStored, 3u);
}

TEST_F(OptionsSheetTest, AColourChoiceIsStoredAtOnceAndShownOnItsButton) {
    cardView[view::kTextColour] = 0x00102030;       // red 0x30, green 0x20, blue 0x10
    cardView[view::kNotesBackColour] = 0x00FFFFFF;
    chosenColour = QColor(200, 100, 50);
    QImage face;
    QWidget* page = nullptr;
    run([&](QDialog& sheet) {
        clickTab(sheet, 1);
        page = &sheet;
        click(sheet, Sheet::kNotesBackColourButton);
        click(sheet, Sheet::kTextColourButton);
        face = the<ui::PaintedButton>(sheet, Sheet::kTextColourButton).face().toImage();
        click(sheet, 2);
    });
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0], QColor(255, 255, 255));
    EXPECT_EQ(offered[1], QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(chooserOwners[0], page);
    EXPECT_EQ(cardView[view::kTextColour], 0x003264C8u);
    EXPECT_EQ(cardView[view::kNotesBackColour], 0x003264C8u);
    EXPECT_EQ(cardView[view::kBackColour], 0u);
    ASSERT_FALSE(face.isNull());
    EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(face.width() - 1, face.height() / 2), QColor(Qt::black));
    EXPECT_EQ(face.pixelColor(1, 1), chosenColour);
    EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), chosenColour);
}

TEST_F(OptionsSheetTest, PageThreeListsTheFormsFilesOfTheFolderByName) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string stored;
        bool use;
        QStringList listed;
        int selected;
        bool boxChecked, boxEnabled, listEnabled;
        std::uint32_t useAfter;
    } cases[] = {
        {"no forms file", {"notes.txt", "old.ccd.bak"}, "home.ccd", true,
         {"<no custom forms file found>"}, 0, false, false, false, 0},
        {"the stored one, in another letter case", {"b.ccd", "Home.CCD", "a.ccd"}, "home.ccd", true,
         {"a.ccd", "b.ccd", "Home.CCD"}, 2, true, true, true, 1},
        {"a stored name that is gone", {"b.ccd", "a.ccd"}, "gone.ccd", true, {"a.ccd", "b.ccd"}, -1, true, true,
         true, 1},
        {"custom forms off", {"b.ccd", "a.ccd"}, "b.ccd", false, {"a.ccd", "b.ccd"}, 0, false, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder = forms.file(c.name);
        std::filesystem::create_directory(folder);
        for (const std::string& file : c.files) makeFile(file);
        customForms = {};
        forms::setCustomFormsFileName(customForms, c.stored);
        customForms[store::customforms::kUse] = c.use ? 1 : 0;
        QStringList listed;
        int selected = -2;
        bool boxChecked = false, boxEnabled = false, listEnabled = false;
        run([&](QDialog& sheet) {
            clickTab(sheet, 2);
            QComboBox& list = the<QComboBox>(sheet, Sheet::kFormsFileList);
            listed = entries(list);
            selected = list.currentIndex();
            boxChecked = the<QCheckBox>(sheet, Sheet::kUseCustomForms).isChecked();
            boxEnabled = the<QCheckBox>(sheet, Sheet::kUseCustomForms).isEnabled();
            listEnabled = list.isEnabled();
            click(sheet, 2);
        });
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(boxChecked, c.boxChecked);
        EXPECT_EQ(boxEnabled, c.boxEnabled);
        EXPECT_EQ(listEnabled, c.listEnabled);
        EXPECT_EQ(customForms[store::customforms::kUse], c.useAfter);  // after Cancel too
        EXPECT_EQ(forms::customFormsFileName(customForms), c.stored);
    }
}

// The use box and the list store at once: switched on with nothing selected it takes the first
// file, a file confirmed in the list becomes the name, switched off it only clears the flag.
TEST_F(OptionsSheetTest, TheUseBoxAndTheListStoreTheFileAtOnce) {
    for (const char* file : {"a.ccd", "b.ccd", "c.ccd"}) makeFile(file);
    forms::setCustomFormsFileName(customForms, "gone.ccd");
    customForms[store::customforms::kUse] = 1;
    std::vector<std::pair<std::uint32_t, std::string>> steps;
    const auto note = [&] {
        steps.emplace_back(customForms[store::customforms::kUse], forms::customFormsFileName(customForms));
    };
    run([&](QDialog& sheet) {
        clickTab(sheet, 2);
        click(sheet, Sheet::kUseCustomForms);  // off
        note();
        EXPECT_FALSE(the<QComboBox>(sheet, Sheet::kFormsFileList).isEnabled());
        click(sheet, Sheet::kUseCustomForms);  // on, no selection yet
        note();
        EXPECT_TRUE(the<QComboBox>(sheet, Sheet::kFormsFileList).isEnabled());
        EXPECT_EQ(the<QComboBox>(sheet, Sheet::kFormsFileList).currentIndex(), 0);
        choose(sheet, Sheet::kFormsFileList, 2);
        note();
        click(sheet, 2);
    });
    EXPECT_EQ(steps, (std::vector<std::pair<std::uint32_t, std::string>>{
                         {0, "gone.ccd"}, {1, "a.ccd"}, {1, "c.ccd"}}));
    EXPECT_EQ(customForms[store::customforms::kUse], 1u);
    EXPECT_EQ(forms::customFormsFileName(customForms), "c.ccd");
}

// A file made by the new-file button shows the next time the sheet opens, not in this one.
TEST_F(OptionsSheetTest, TheListIsNotFilledAgainAfterANewFormsFile) {
    makeFile("mine.ccd");
    QWidget* pageThree = nullptr;
    QStringList after;
    run([&](QDialog& sheet) {
        clickTab(sheet, 2);
        pageThree = sheet.findChild<QTabWidget*>()->currentWidget();
        click(sheet, Sheet::kNewFormsFile);
        after = entries(the<QComboBox>(sheet, Sheet::kFormsFileList));
        click(sheet, 1);
    });
    EXPECT_EQ(newFileOwner, pageThree);
    EXPECT_TRUE(std::filesystem::exists(folder + "/fresh.ccd"));
    EXPECT_EQ(after, QStringList({"mine.ccd"}));
    QStringList nextTime;
    run([&](QDialog& sheet) { nextTime = entries(the<QComboBox>(sheet, Sheet::kFormsFileList)); });
    EXPECT_EQ(nextTime, QStringList({"fresh.ccd", "mine.ccd"}));
}

}  // namespace
}  // namespace stashfolio::options
