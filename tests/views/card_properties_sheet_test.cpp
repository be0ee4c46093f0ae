// The card properties sheet, driven offscreen through its real widgets, the real file and
// colour dialogs it opens and the real inactivity lock, on cards of a real wallet.

#include "views/card_properties_sheet.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>

#include "app/inactivity_lock.h"
#include "ui/resource_library.h"
#include "media/artwork.h"
#include "media/card_picture.h"
#include "media/card_sound.h"
#include "media/picture_fixtures.h"
#include "media/recording_player.h"
#include "options/font_set.h"
#include "store/settings_blocks.h"
#include "support/fake_clock.h"
#include "support/temp_folder.h"
#include "views/card_fixtures.h"
#include "views/card_pane.h"
#include "views/card_properties.h"
#include "views/colour_chooser.h"
#include "views/notes_editor.h"

namespace stashfolio::testing {
namespace {

using views::CardPropertiesSheet;
using Step = std::function<void(QDialog&)>;

template <typename W>
W& the(QWidget& dialog, int id) {
    W* widget = ui::control<W>(&dialog, id);
    EXPECT_NE(widget, nullptr) << id;
    return *widget;
}

// The press goes through the button's own mouse handling, so the page it lies on should be the
// current one. The tests switch tabs before they click on a page.
void click(QWidget& dialog, int id) { QTest::mouseClick(&the<QAbstractButton>(dialog, id), Qt::LeftButton); }

// The pages share some control ids, so a control is looked for on its page.
QWidget& page(QDialog& sheet, int index) {
    // Brings the page to the front as well, so that its controls can be clicked straight away.
    auto* tabs = sheet.findChild<QTabWidget*>();
    EXPECT_NE(tabs, nullptr);
    tabs->setCurrentIndex(index);
    return *tabs->widget(index);
}

// The file dialog's answer: the name typed, then Return.
Step typeFileName(const QString& name) {
    // The name is captured by value, because the step runs long after typeFileName has returned.
    // The line edit is looked up by the object name it has in Qt's own file dialog.
    return [name](QDialog& files) {
        auto* box = files.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    };
}

// Plays the user: the steps run in the sheet once it is up; every other dialog that opens over
// it gets the next answer. Whatever is left open afterwards is cancelled, so no test waits.
class UserScript {
public:
    // The answers are used up from the front, one for each dialog that opens over the sheet, so
    // their order must be the order in which the sheet's steps open them.
    UserScript(Step sheet, std::deque<Step> answers = {}) : sheet_(std::move(sheet)), answers_(std::move(answers)) {}

    ui::DialogOpenHook hook(app::InactivityLock* lock = nullptr) {
        return [this, lock](QDialog& dialog) {
            if (lock) lock->registerDialog(&dialog);
            if (!sheetDialog_) sheetDialog_ = &dialog;
            if (&dialog == sheetDialog_) {
                if (started_) return;
                started_ = true;
                later(dialog, sheet_);
                return;
            }
            Step answer;
            if (!answers_.empty()) {
                answer = std::move(answers_.front());
                answers_.pop_front();
            }
            later(dialog, std::move(answer));
        };
    }

private:
    // exec() blocks its caller, so the step is put on a zero timer, which fires once the dialog's
    // own event loop is running. When a step of the sheet opens another dialog, that dialog's loop
    // runs inside the step: its answer is played there, and the sheet's step goes on after the
    // dialog has closed. With the dialog as context, the timer is dropped if the dialog is
    // destroyed first.
    static void later(QDialog& dialog, Step step) {
        QTimer::singleShot(0, &dialog, [&dialog, step = std::move(step)] {
            // Calling an empty std::function would throw, and an empty step is what a dialog
            // without an answer gets.
            if (step) step(dialog);
            // A step that accepted or closed its dialog has hidden it already, so this reaches
            // just those that are still open and leaves an accepted result alone.
            if (dialog.isVisible()) dialog.reject();
        });
    }

    Step sheet_;
    std::deque<Step> answers_;
    QDialog* sheetDialog_ = nullptr;
    bool started_ = false;
};

class CardPropertiesTest : public CardWalletTest {
protected:
    void SetUp() override {
        CardWalletTest::SetUp();
        library = ui::ResourceLibrary::load();
        ASSERT_NE(library, nullptr);
        artwork.loadStatusIcons();
        notes = std::make_unique<views::NotesEditor>(*notesEdit, fonts, nullptr);
        pane = std::make_unique<views::CardPane>(*host, views::CardPaneServices{
            *records, forms, fonts, *notes, resourceText, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
        QImage art(30, 20, QImage::Format_RGB888);
        art.fill(QColor(10, 200, 30));
        art.setPixelColor(0, 0, kCorner);
        ASSERT_TRUE(art.save(QString::fromStdString(files.file("photo.png")), "PNG"));
    }

    void TearDown() override {
        pane.reset();
        notes.reset();
    }

    views::CardPropertiesServices services() {
        return {*library, fonts, artwork, folder, colours, [this] { ++activities; },
                [this](QWidget* owner, const store::Message& why) {
                    EXPECT_NE(owner, nullptr);
                    refusals.push_back(why);
                }};
    }

    // The sheet on a card through the command, as Properties runs it: true when it was accepted.
    bool runCommand(std::uint32_t id, UserScript& script, app::InactivityLock* lock = nullptr) {
        bool accepted = false;
        const views::CardPropertiesRun run{
            *records, forms, pane->propertiesPane(), picture, sound,
            [&](views::OpenCard& copy) {
                auto sheet = CardPropertiesSheet::create(services(), &window, {copy, picture, sound});
                EXPECT_NE(sheet, nullptr);
                accepted = sheet && sheet->exec(script.hook(lock));
                return accepted;
            },
            [](const store::Message&) { ADD_FAILURE() << "a message was shown"; }, nullptr};
        views::editCardProperties(run, id);
        EXPECT_FALSE(picture.loaded());  // the working holders are emptied whatever happened
        EXPECT_FALSE(sound.loaded());
        return accepted;
    }

    // Reads the card back from the wallet. If it does not load, the test is marked as failed and
    // gets an empty card, so that its remaining comparisons can still run.
    views::OpenCard stored(std::uint32_t id) {
        auto loaded = views::loadCard(*records, forms, id);
        EXPECT_TRUE(loaded.card.has_value());
        return loaded.card ? *loaded.card : views::OpenCard{};
    }

    std::uint32_t writeCardWithSound(bool playOnOpen) {
        store::CardRecord record;
        record.setName(u"Door");
        // The two values differ in the bit worth 2, which stands for playing the sound when the
        // card is opened.
        record.setU16(card_offset::kSoundFlags, playOnOpen ? 3 : 1);
        store::PayloadBuffer payload;
        EXPECT_TRUE(payload.addText(2001, "Front"));
        EXPECT_TRUE(payload.addText(store::item_id::kSoundName, "bell.wav"));
        EXPECT_TRUE(payload.addBytes(store::item_id::kSoundBytes, kWave));
        return writeRaw(record, {payload.data().begin(), payload.data().end()});
    }

    static constexpr QColor kCorner{200, 40, 90};
    // Twelve bytes are already a multiple of four, so the wallet adds no padding and the stored
    // sound can be compared with this directly, unlike the picture file.
    const std::vector<std::uint8_t> kWave{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};

    std::unique_ptr<ui::ResourceLibrary> library;
    options::FontSet fonts{std::nullopt};
    media::Artwork artwork;
    TempFolder files;
    ui::FileDialogFolder folder{QString::fromStdString(files.path().string())};
    views::CustomColours colours{24};
    RecordingPlayer player;
    media::CardPicture picture;
    media::CardSound sound{player};
    int activities = 0;
    std::vector<store::Message> refusals;
    QWidget window;
    QWidget* host = new QWidget(&window);
    QPlainTextEdit* notesEdit = new QPlainTextEdit(&window);
    std::unique_ptr<views::NotesEditor> notes;
    std::unique_ptr<views::CardPane> pane;
};

TEST_F(CardPropertiesTest, ShowsTheCardsAppearanceOnThreePagesAndTheHiddenRuleOnlyForHiddenFields) {
    store::CardRecord plain;
    plain.setForm(kPlainForm);
    plain.setName(u"Recipe");
    plain.setU16(card_offset::kFieldLayout, 7);  // out of range: shown as layout 0
    // The cards are written while the table is built, so both are in the wallet before the first
    // sheet opens.
    const struct {
        const char* name;
        std::uint32_t id;
        QString title;
        int layout;
        bool hiddenRule;
    } cases[] = {
        {"hidden fields", writeFixtureCard(2), "Card Properties - Current account", 2, true},
        {"no hidden fields", writeRaw(plain, payloadOf({{3001, "Soup"}})), "Card Properties - Recipe", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserScript script([&](QDialog& sheet) {
            EXPECT_EQ(sheet.windowTitle(), c.title);
            EXPECT_FALSE(sheet.windowIcon().isNull());
            auto* tabs = sheet.findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->count(), 3);
            EXPECT_EQ(tabs->tabText(0), "Appearance");
            EXPECT_EQ(tabs->tabText(1), "Picture");
            EXPECT_EQ(tabs->tabText(2), "Sound");
            auto& zoom = the<QComboBox>(sheet, CardPropertiesSheet::kZoomList);
            ASSERT_EQ(zoom.count(), 6);
            EXPECT_EQ(zoom.itemText(0), "75%");
            EXPECT_EQ(zoom.itemText(5), library->windowText(335));
            EXPECT_EQ(the<QComboBox>(sheet, CardPropertiesSheet::kLayoutList).currentIndex(), c.layout);
            auto& rule = the<QComboBox>(sheet, CardPropertiesSheet::kHiddenRuleList);
            EXPECT_EQ(rule.isEnabled(), c.hiddenRule);
            EXPECT_EQ(the<QWidget>(sheet, CardPropertiesSheet::kHiddenRuleLabel).isEnabled(), c.hiddenRule);
            // A form without hidden fields leaves the list empty, not merely disabled.
            EXPECT_EQ(rule.count(), c.hiddenRule ? 3 : 0);
            // Without a picture or a sound, their buttons are off.
            for (const int id : {1020, 1028, 1060, 1030, 1019}) {
                // Looked up on the picture page and not on the whole sheet, because the pages
                // share some ids.
                EXPECT_FALSE(the<QWidget>(*tabs->widget(1), id).isEnabled()) << id;
            }
            EXPECT_EQ(the<QLabel>(*tabs->widget(1), CardPropertiesSheet::kPictureName).text(), library->windowText(355));
            for (const int id : {1033, 1066, 1067, 1070}) EXPECT_FALSE(the<QWidget>(sheet, id).isEnabled()) << id;
            EXPECT_EQ(the<QLabel>(sheet, CardPropertiesSheet::kSoundName).text(), "<no sound selected>");
        });
        // No step accepts the sheet, so the script cancels it at the end and the command reports
        // false.
        EXPECT_FALSE(runCommand(c.id, script));
    }
}

// A card that is not open: the choices are stored when the sheet is accepted, the picture's
// bytes as the file holds them.
TEST_F(CardPropertiesTest, APictureChosenPlacedAndItsCornerColourTakenIsStoredOnOk) {
    const std::uint32_t id = writeFixtureCard();
    UserScript script(
        [&](QDialog& sheet) {
            auto& layout = the<QComboBox>(sheet, CardPropertiesSheet::kLayoutList);
            layout.setFocus();
            // Keys make the combo box behave as it does for a user, including its activated
            // signal, which setCurrentIndex() would not send. Two presses go from layout 0 to 2.
            QTest::keyClick(&layout, Qt::Key_Down);  // layout 1, as the user picks it
            QTest::keyClick(&layout, Qt::Key_Down);  // layout 2
            auto* tabs = sheet.findChild<QTabWidget*>();
            tabs->setCurrentIndex(1);
            QWidget& page = *tabs->widget(1);
            // Returns only after the file dialog has been answered and closed, so the name and the
            // placement can be checked right away.
            click(page, CardPropertiesSheet::kChoosePicture);
            EXPECT_EQ(the<QLabel>(page, CardPropertiesSheet::kPictureName).text(), "photo.png");
            // The placement that a newly chosen picture starts with.
            EXPECT_EQ(picture.placement(), 3);
            for (const int id : {1020, 1028, 1060, 1030, 1019}) EXPECT_TRUE(the<QWidget>(page, id).isEnabled()) << id;
            // The placement buttons have consecutive ids starting at placement 1, so an offset of
            // 8 is placement 9.
            click(page, CardPropertiesSheet::kFirstPlacementButton + 8);  // bottom right
            EXPECT_EQ(picture.placement(), 9);
            click(page, CardPropertiesSheet::kCornerColourButton);
            // The control with id 1 accepts the sheet.
            click(sheet, 1);
        },
        {typeFileName("photo.png")});
    ASSERT_TRUE(runCommand(id, script));
    const views::OpenCard card = stored(id);
    ASSERT_TRUE(card.picture.has_value());
    // The wallet keeps every item to a multiple of four bytes, padded with zeros.
    const std::vector<std::uint8_t> file = readBytes(files.file("photo.png"));
    std::vector<std::uint8_t> padded = file;
    // Rounds up to the next multiple of four: 101 bytes become 104 / 4 * 4 = 104, while 100 stay
    // 103 / 4 * 4 = 100.
    padded.resize((file.size() + 3) / 4 * 4, 0);
    EXPECT_EQ(card.picture->bytes, padded);
    EXPECT_EQ(card.picture->placement, 9);
    EXPECT_EQ(card.picture->fileName, "photo.png");
    EXPECT_EQ(card.picture->formatCode, 4u);
    EXPECT_EQ(card.layout, 2);
    EXPECT_EQ(options::colorFromBgr(card.backColour), kCorner);
    EXPECT_EQ(card.fields[0].value, "First Bank");  // the values stay as they were
    EXPECT_GT(activities, 0);
}

// The buttons the program draws are heard by name: a colour by the label beside it (whose
// mnemonic presses it), a placement, the icon and the sound's buttons by their own names.
TEST_F(CardPropertiesTest, TheDrawnButtonsHaveNamesForScreenReaders) {
    const std::uint32_t id = writeFixtureCard();
    const auto heard = [](QWidget& control) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
        return face ? face->text(QAccessible::Name) : QString();
    };
    UserScript script([&](QDialog& sheet) {
        QWidget& looks = page(sheet, 0);
        auto& background = the<QWidget>(looks, CardPropertiesSheet::kBackColourButton);
        EXPECT_FALSE(heard(background).isEmpty());
        EXPECT_EQ(looks.findChild<QLabel*>(QStringLiteral("label1019"))->buddy(), &background);
        EXPECT_EQ(heard(the<QWidget>(looks, CardPropertiesSheet::kIconButton)), "Icon");
        QWidget& picturePage = page(sheet, 1);
        EXPECT_EQ(heard(the<QWidget>(picturePage, CardPropertiesSheet::kFirstPlacementButton)),
                  "Picture at the top left");
        EXPECT_EQ(heard(the<QWidget>(picturePage, CardPropertiesSheet::kTiledButton)), "Picture tiled");
        EXPECT_EQ(heard(the<QWidget>(page(sheet, 2), CardPropertiesSheet::kPlayButton)), "Play the sound");
        click(sheet, 2);
    });
    EXPECT_FALSE(runCommand(id, script));
}

// The sound removed is one the card already had in the wallet, whereas the picture is chosen and
// removed within the same sheet. Neither may be left in the stored card.
TEST_F(CardPropertiesTest, RemovingThePictureOrTheSoundTurnsTheirButtonsOffAndTheCardKeepsNeither) {
    const std::uint32_t id = writeCardWithSound(true);
    UserScript script([&](QDialog& sheet) {
        auto* tabs = sheet.findChild<QTabWidget*>();
        QWidget& pictures = *tabs->widget(1);
        QWidget& sounds = *tabs->widget(2);
        for (const int control : {1033, 1066, 1067, 1070}) EXPECT_TRUE(the<QWidget>(sounds, control).isEnabled());
        EXPECT_TRUE(the<QCheckBox>(sounds, CardPropertiesSheet::kPlayOnOpen).isChecked());
        tabs->setCurrentIndex(2);
        click(sounds, CardPropertiesSheet::kPlayButton);
        click(sounds, CardPropertiesSheet::kStopButton);
        // Stops the test here if an event is missing, since the next lines index into the list.
        ASSERT_EQ(player.events.size(), 2u);
        EXPECT_EQ(player.events[0].kind, PlayerEvent::Play);
        EXPECT_EQ(player.events[0].bytes, kWave);
        EXPECT_EQ(player.events[1].kind, PlayerEvent::Stop);
        click(sounds, CardPropertiesSheet::kRemoveSound);
        EXPECT_EQ(the<QLabel>(sounds, CardPropertiesSheet::kSoundName).text(), library->windowText(340));
        for (const int control : {1033, 1066, 1067, 1070}) EXPECT_FALSE(the<QWidget>(sounds, control).isEnabled());

        tabs->setCurrentIndex(1);
        click(pictures, CardPropertiesSheet::kChoosePicture);
        // Makes sure that there is a picture to remove; otherwise the checks after the removal
        // would hold without it.
        ASSERT_TRUE(picture.loaded());
        click(pictures, CardPropertiesSheet::kRemovePicture);
        EXPECT_FALSE(picture.loaded());
        EXPECT_EQ(the<QLabel>(pictures, CardPropertiesSheet::kPictureName).text(), library->windowText(355));
        for (const int control : {1020, 1028, 1060, 1030, 1019}) {
            EXPECT_FALSE(the<QWidget>(pictures, control).isEnabled()) << control;
        }
        // Accepting matters here: after a cancel the stored card would still have its sound.
        click(sheet, 1);
    }, {typeFileName("photo.png")});
    ASSERT_TRUE(runCommand(id, script));
    const views::OpenCard card = stored(id);
    EXPECT_FALSE(card.sound.has_value());
    EXPECT_FALSE(card.picture.has_value());
}

// A file that cannot be shown is refused with its reason; the card keeps the picture it had.
TEST_F(CardPropertiesTest, AFileThatIsNoPictureIsRefusedAndTheCardKeepsItsPicture) {
    const std::uint32_t id = writeFixtureCard();
    std::ofstream(files.file("noise.png"), std::ios::binary) << "\x13\x99 not a picture \x07";
    UserScript script([&](QDialog& sheet) {
        auto* tabs = sheet.findChild<QTabWidget*>();
        tabs->setCurrentIndex(1);
        QWidget& page = *tabs->widget(1);
        click(page, CardPropertiesSheet::kChoosePicture);
        click(page, CardPropertiesSheet::kFirstPlacementButton + 8);
        click(page, CardPropertiesSheet::kChoosePicture);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].textId, CardPropertiesSheet::kPictureNotShownText);
        EXPECT_EQ(refusals[0].args, std::vector<store::MessageArg>{std::string("noise.png")});
        EXPECT_EQ(the<QLabel>(page, CardPropertiesSheet::kPictureName).text(), "photo.png");
        EXPECT_EQ(picture.placement(), 9);
        click(sheet, 1);
    }, {typeFileName("photo.png"), typeFileName("noise.png")});
    ASSERT_TRUE(runCommand(id, script));
    const views::OpenCard card = stored(id);
    ASSERT_TRUE(card.picture.has_value());
    EXPECT_EQ(card.picture->fileName, "photo.png");
    EXPECT_EQ(card.picture->placement, 9);
    const QString text = library->messageText(CardPropertiesSheet::kPictureNotShownText);
    EXPECT_TRUE(text.contains("%s") && text.contains("keeps its picture")) << text.toStdString();
}

// The open card takes the sheet's choices, keeps its own edits and is stored with them.
TEST_F(CardPropertiesTest, AcceptedForTheOpenCardItKeepsPlayOnOpenAndShowsTheNewColours) {
    // The list is grabbed at the end of this test, so unlike in the other sheet tests the window
    // gets a size and is shown.
    window.resize(400, 500);
    host->setGeometry(0, 0, 400, 300);
    notesEdit->setGeometry(0, 300, 400, 200);
    window.show();
    const std::uint32_t id = writeCardWithSound(true);
    // The command is run below with the id of this open card, so its result has to reach the
    // pane's card as well as the wallet. Both are checked.
    ASSERT_TRUE(pane->loadCard(id, false));
    QApplication::processEvents();
    UserScript script([&](QDialog& sheet) {
        auto* tabs = sheet.findChild<QTabWidget*>();
        tabs->setCurrentIndex(1);
        click(*tabs->widget(1), CardPropertiesSheet::kChoosePicture);
        click(*tabs->widget(1), CardPropertiesSheet::kCornerColourButton);
        click(sheet, 1);
    }, {typeFileName("photo.png")});
    ASSERT_TRUE(runCommand(id, script));
    ASSERT_TRUE(pane->card()->sound.has_value());
    EXPECT_TRUE(pane->card()->sound->playOnOpen);
    EXPECT_EQ(options::colorFromBgr(pane->card()->backColour), kCorner);
    const views::OpenCard card = stored(id);
    ASSERT_TRUE(card.sound.has_value());
    EXPECT_TRUE(card.sound->playOnOpen);
    EXPECT_EQ(card.sound->bytes, kWave);
    ASSERT_TRUE(card.picture.has_value());
    EXPECT_EQ(card.picture->placement, 3);
    const QImage shown = pane->fieldList()->viewport()->grab().toImage();
    // The picture is 30 by 20 pixels at placement 3, the top right, so the bottom right pixel
    // shows the card's background and not the picture.
    EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), kCorner);
}

// The real lock, with every dialog registered: it ends the colour chooser and the sheet, and
// nothing chosen is stored.
TEST_F(CardPropertiesTest, TheInactivityLockClosesTheSheetAndTheColourChooserWithoutStoring) {
    const std::uint32_t id = writeFixtureCard();
    // Taken before the sheet opens. Comparing the stored payload afterwards also catches changes
    // to items that are not compared one by one.
    const views::OpenCard before = stored(id);
    FakeClock clock;
    store::SecuritySettings settings{};
    settings[store::security::kAutoLockOn] = 1;
    settings[store::security::kAutoLockMinutes] = 5;
    bool walletLocked = false;
    // The third callback stands in for locking the wallet and merely notes that it was called. The
    // lock is declared before the script, whose steps use it.
    app::InactivityLock lock({clock, settings, {}, [&walletLocked] { walletLocked = true; }, {}});
    bool chooserShown = false;
    UserScript script(
        [&](QDialog& sheet) {
            // Two changes are under way when the lock strikes: one already made in the sheet, and
            // one in the colour chooser that has not been confirmed.
            click(page(sheet, 0), CardPropertiesSheet::kBoldValues);
            click(page(sheet, 0), CardPropertiesSheet::kBackColourButton);
        },
        {[&](QDialog& chooser) {
            chooserShown = dynamic_cast<QColorDialog*>(&chooser) != nullptr;
            static_cast<QColorDialog&>(chooser).setCurrentColor(Qt::red);
            // Exactly the five minutes set above. Time stands still otherwise, and tick() is
            // called by hand to let the lock notice. The chooser was opened from a step of the
            // sheet, so both dialogs are open at this moment and both have to close.
            clock.advanceSeconds(5 * 60);
            lock.tick();
        }});
    EXPECT_FALSE(runCommand(id, script, &lock));
    EXPECT_TRUE(chooserShown);
    EXPECT_TRUE(walletLocked);
    // The lock must not hold on to a dialog that has gone.
    EXPECT_EQ(lock.registeredDialog(), nullptr);
    const views::OpenCard after = stored(id);
    EXPECT_EQ(after.storedPayload, before.storedPayload);
    EXPECT_EQ(after.boldValues, before.boldValues);
    EXPECT_EQ(after.backColour, before.backColour);
}

// Needs no wallet, so it is a plain test without the fixture. The number given to the constructor
// selects the table: 8 takes the one with many colours, 4 the one with few.
TEST(CustomColours, TheTableFollowsTheDisplayAndKeepsTheUsersChanges) {
    EXPECT_EQ(views::CustomColours(8).table(), views::CustomColours::kManyColours);
    EXPECT_EQ(views::CustomColours(4).table(), views::CustomColours::kFewColours);
    EXPECT_EQ(views::CustomColours::kManyColours[0], 0xE9FEEFu);
    EXPECT_EQ(views::CustomColours::kFewColours[15], 0xFF00FFu);
    views::CustomColours colours(24);
    // The hook is called before the chooser runs, so the actions wait on a zero timer until its
    // event loop is up.
    const QColor chosen = colours.choose(nullptr, Qt::blue, [](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto& chooser = static_cast<QColorDialog&>(dialog);
            EXPECT_EQ(chooser.currentColor(), QColor(Qt::blue));
            // QColorDialog keeps its custom colours per application, not per dialog. The table
            // must have been copied there before the chooser opened, and is read back from there
            // afterwards.
            EXPECT_EQ(QColorDialog::customColor(0), options::colorFromBgr(0xE9FEEF));
            QColorDialog::setCustomColor(1, QColor(1, 2, 3));  // as the user adds one
            chooser.setCurrentColor(Qt::yellow);
            chooser.accept();
        });
    });
    EXPECT_EQ(chosen, QColor(Qt::yellow));
    // Stored with blue in the high byte, so red 1, green 2, blue 3 becomes 0x030201.
    EXPECT_EQ(colours.table()[1], 0x030201u);
    // A cancelled chooser gives back the colour it was opened with.
    EXPECT_EQ(colours.choose(nullptr, Qt::green, [](QDialog& d) { QTimer::singleShot(0, &d, &QDialog::reject); }),
              QColor(Qt::green));
}

}  // namespace
}  // namespace stashfolio::testing
