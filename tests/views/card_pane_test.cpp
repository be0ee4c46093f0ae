#include "views/card_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "options/font_set.h"
#include "store/text.h"
#include "views/card_fixtures.h"
#include "views/notes_editor.h"
#include "views/picture_backdrop.h"

namespace stashfolio::testing {
namespace {

namespace rows = views::row_data;
using views::CardPane;

// Filled by the callbacks that SetUp passes to the pane and read by the tests afterwards. copied
// and copiedSecret grow together, so entry i of one belongs to entry i of the other.
struct PaneCalls {
    std::vector<store::Message> messages;
    std::vector<views::CardStoreResult> stored;
    std::vector<QString> names;
    std::vector<std::string> links;
    std::vector<QString> copied;
    std::vector<bool> copiedSecret;
    QString formName;
    int notesFocused = 0;
};

class CardPaneTest : public CardWalletTest {
protected:
    options::FontSet fonts{std::nullopt};
    QWidget window;
    // Owned by window as its parent, so neither this widget nor notesEdit is deleted here.
    QWidget* host = new QWidget(&window);
    QPlainTextEdit* notesEdit = new QPlainTextEdit(&window);
    std::unique_ptr<views::NotesEditor> notes;
    std::unique_ptr<CardPane> pane;
    PaneCalls calls;

    void SetUp() override {
        CardWalletTest::SetUp();
        window.resize(520, 560);
        host->setGeometry(0, 0, 520, 400);
        notesEdit->setGeometry(0, 400, 520, 160);
        notes = std::make_unique<views::NotesEditor>(*notesEdit, fonts, nullptr);
        pane = std::make_unique<CardPane>(*host, views::CardPaneServices{
            *records, forms, fonts, *notes, resourceText,
            [this](const store::Message& message) {
                CardWalletTest::host.show(message);  // fails a message without its text
                calls.messages.push_back(message);
            },
            [this](const QString& name) { calls.formName = name; },
            [this](const views::CardStoreResult& result) { calls.stored.push_back(result); },
            [this](std::uint32_t, const QString& name) { calls.names.push_back(name); },
            nullptr, nullptr,
            [this](const views::CardFieldValue& field) { calls.links.push_back(field.value); },
            [this](const QString& text, bool secret) {
                calls.copied.push_back(text);
                calls.copiedSecret.push_back(secret);
            },
            nullptr, nullptr, [this] { ++calls.notesFocused; }, nullptr, nullptr, nullptr, nullptr});
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The pane goes first because it was given a reference to the notes editor; the widgets both
    // of them work on follow later, with the fixture's members.
    void TearDown() override {
        pane.reset();
        notes.reset();
    }

    // Loads a card and waits until its mode is in force. The request for edit mode has to come
    // before the load that it applies to; without it the card opens in view mode.
    void open(std::uint32_t id, bool forEdit = false) {
        if (forEdit) pane->requestOpenForEdit();
        ASSERT_TRUE(pane->loadCard(id, false));
        QApplication::processEvents();  // the mode is applied once the load has returned
    }

    QTreeView& list() { return *pane->fieldList(); }
    QLineEdit& editor() { return *pane->fieldEditor(); }

    // Copies the data codes out in row order, so that a whole layout can be compared with one
    // expected list and a failure prints both.
    std::vector<std::uint32_t> rowData() {
        std::vector<std::uint32_t> data;
        for (const auto& row : pane->rows().rows()) data.push_back(row.data);
        return data;
    }

    // The result is in viewport coordinates, as visualRect() gives them, so events at this point
    // must go to list().viewport() and not to the list itself.
    QPoint centreOf(int row, int column) { return list().visualRect(list().model()->index(row, column)).center(); }

    // Sends the key to whatever holds the focus instead of naming the editor. A step that loses
    // the focus on its way to the next row therefore shows up in the keys that follow.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(code), modifiers);
    }

    // Loads the card afresh from the records, so the result is what was stored and not what the
    // pane holds in memory. The id must be one that loads, since the card is used without a check.
    std::string storedValue(std::uint32_t id, std::uint32_t item) {
        auto card = views::loadCard(*records, forms, id);
        for (const auto& field : card.card->fields) {
            if (field.id == item) return field.value;
        }
        // Differs from the empty string, so that a field that is not there cannot pass for one
        // that is empty.
        return "?";
    }
};

// The fixture: header fields Bank, PIN (hidden), Branch (empty); below them User, Password
// (hidden), Memo (empty) and a web address.
TEST_F(CardPaneTest, ViewRowsFollowTheCardsLayout) {
    // Row data is the field's index with flag bits added. Password is field 4, so its masked row
    // has 4 plus the hidden bit; PIN is field 1 and has the header bit too. The leading 0 in the
    // lists below is the name row, and a bare kHeader is header field 0, Bank. Indexes 2 and 5 do
    // not occur, because Branch and Memo are empty. Layout 2 puts a label row before each field
    // under the separator, and 7, which is no known layout, gives the rows of layout 0.
    const std::uint32_t hiddenPassword = rows::kHiddenBit + 4;
    const struct {
        std::uint16_t layout;
        int columns;
        std::vector<std::uint32_t> data;
    } cases[] = {
        {0, 1, {0, rows::kHeader, rows::kHeader | rows::kHiddenBit | 1, rows::kSeparator, 3, hiddenPassword, 6}},
        {1, 2, {0, rows::kHeader, rows::kHeader | rows::kHiddenBit | 1, rows::kSeparator, 3, hiddenPassword, 6}},
        {2, 1, {0, rows::kHeader, rows::kHeader | rows::kHiddenBit | 1, rows::kSeparator, rows::kLabel, 3,
                rows::kLabel, hiddenPassword, rows::kLabel, 6}},
        {3, 2, {0, rows::kHeader, rows::kHeader | rows::kHiddenBit | 1, rows::kSeparator, 3, hiddenPassword, 6}},
        {7, 1, {0, rows::kHeader, rows::kHeader | rows::kHiddenBit | 1, rows::kSeparator, 3, hiddenPassword, 6}},
    };
    // The cards are opened one after another in the same pane, so each pass also shows that
    // nothing of the previous layout is left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        open(writeFixtureCard(c.layout));
        EXPECT_TRUE(pane->isViewMode());
        EXPECT_EQ(rowData(), c.data);
        EXPECT_EQ(list().model()->columnCount(), c.columns);
        EXPECT_EQ(calls.formName, "Fixture");
        // Room for the vertical scroll bar is taken off whether or not the bar is showing, so the
        // expected widths do not depend on the number of rows.
        const int usable = list().contentsRect().width() - list().style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (c.layout == 1) {
            // Whole-number arithmetic: a usable width of 503 gives 503 * 65 / 100 = 326, with the
            // fraction dropped. The pane has to round the same way to match.
            EXPECT_EQ(list().columnWidth(0), usable * 65 / 100);
        } else if (c.columns == 1) {
            EXPECT_EQ(list().columnWidth(0), usable);
        }
    }
}

// In layout 3 the rows are name, Bank, PIN, separator, User, Password, Web, so row 2 is the hidden
// header field and row 5 the hidden field below the separator.
TEST_F(CardPaneTest, RevealShowsAndMasksHiddenValuesInTheirColumn) {
    open(writeFixtureCard(3));
    // Read only until the reveal. The later checks ask the pane for its rows again, so they do not
    // rely on the old ones staying in place.
    const auto& shown = pane->rows().rows();
    EXPECT_EQ(shown[2].text, "*****");   // a header row shows its value in column 0
    EXPECT_EQ(shown[5].second, "*****");  // a field row of layout 3 in column 1
    pane->setRevealed(true);
    EXPECT_EQ(pane->rows().rows()[2].text, "1234");
    EXPECT_EQ(pane->rows().rows()[5].second, "s3cret");
    // The reveal is also noted on the open card itself, not just in the rows.
    EXPECT_EQ(pane->card()->hiddenLastShown, 1u);
    pane->toggleRevealed();
    EXPECT_EQ(pane->rows().rows()[5].second, "*****");
}

// What a screen reader hears for each cell: a value with its label, a masked one as hidden and
// never its text, a name for the cells that show nothing; in edit mode the cells' own text.
TEST_F(CardPaneTest, ScreenReadersHearValuesWithTheirLabelsAndMaskedOnesAsHidden) {
    open(writeFixtureCard(3));
    const auto said = [this](int row, int column) {
        return list().model()->index(row, column).data(Qt::AccessibleTextRole).toString();
    };
    EXPECT_EQ(said(1, 0), "Bank: First Bank");
    EXPECT_EQ(said(2, 0), "PIN, hidden");
    EXPECT_EQ(said(3, 0), "Separator");
    EXPECT_EQ(said(4, 1), "User: alice");
    EXPECT_EQ(said(4, 0), "");  // the label cell says its label itself
    EXPECT_EQ(said(5, 1), "Password, hidden");
    pane->setRevealed(true);
    EXPECT_EQ(said(2, 0), "PIN, shown: 1234");
    EXPECT_EQ(said(5, 1), "Password, shown: s3cret");
    pane->setRevealed(false);
    for (int row = 0; row < list().model()->rowCount(); ++row) {
        for (int column = 0; column < list().model()->columnCount(); ++column) {
            EXPECT_FALSE(said(row, column).contains("s3cret")) << row << "," << column;
            EXPECT_FALSE(said(row, column).contains("1234")) << row << "," << column;
        }
    }
    pane->enterEditMode();
    EXPECT_EQ(said(2, 1), "");
}

// Shift+Tab from the tree lands here; the arrow keys move the focused row and the menu key
// opens that row's copy menu, with the unseen copy of a masked value.
TEST_F(CardPaneTest, TheMenuKeyOpensTheFocusedRowsCopyMenu) {
    open(writeFixtureCard(3));
    pane->takeFocus();
    ASSERT_TRUE(list().hasFocus());
    EXPECT_EQ(list().currentIndex().row(), 0);
    for (int i = 0; i < 5; ++i) key(Qt::Key_Down);
    ASSERT_EQ(list().currentIndex().row(), 5);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), list().mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&list(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Copy \"*****\"");
    EXPECT_EQ(menu->actions()[1]->text(), "Copy value");
    menu->close();
}

// Edit mode lists the empty fields too and has no separator, so the row of a field is its index
// plus one: Password, field 4, is in row 5.
TEST_F(CardPaneTest, EditModeShowsEveryFieldInTheClearAndTheKeysMoveTheEditor) {
    open(writeFixtureCard(), true);
    ASSERT_TRUE(pane->isEditMode());
    ASSERT_EQ(list().model()->rowCount(), 8);  // the name and all seven fields
    EXPECT_EQ(pane->rows().rows()[0].text, "Name");
    EXPECT_EQ(pane->rows().rows()[5].text, "Password:");
    EXPECT_EQ(pane->rows().rows()[5].second, "s3cret");
    EXPECT_EQ(pane->editRow(), 0);
    EXPECT_TRUE(editor().isVisible());
    EXPECT_TRUE(editor().hasFocus());
    EXPECT_EQ(editor().text(), "Current account");

    // The walk starts in row 0, the name. Going back from row 0 wraps round to row 7, the last
    // field, and Tab from there wraps to row 0 again; Return and Enter move on just as Tab does.
    // The last step leaves the editor in row 1.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 1},      {Qt::Key_Return, Qt::NoModifier, 2},
        {Qt::Key_Backtab, Qt::ShiftModifier, 1}, {Qt::Key_Backtab, Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 7}, {Qt::Key_Tab, Qt::NoModifier, 0},
        {Qt::Key_Enter, Qt::NoModifier, 1},
    };
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(pane->editRow(), step.row);
        // The editor must have taken over the value of the row it moved to, which the model keeps
        // in column 1.
        EXPECT_EQ(editor().text(), list().model()->index(step.row, 1).data().toString());
    }
    // With Ctrl held, Tab asks for the focus to go to the notes and leaves the edit row where the
    // steps ended.
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(calls.notesFocused, 1);
    EXPECT_EQ(pane->editRow(), 1);
}

TEST_F(CardPaneTest, CtrlEnterStoresTheEditedValuesAndReturnsToViewMode) {
    const auto id = writeFixtureCard();
    open(id, true);
    // From the name in row 0 to Bank in row 1. The second Tab below takes the new Bank text over
    // and moves on to PIN.
    key(Qt::Key_Tab);
    editor().setText("Second Bank");
    key(Qt::Key_Tab);
    // Each é takes two bytes in UTF-8, so the text is 600 bytes long. The limit of 255 would split
    // the 128th character, hence the 254 bytes expected below.
    editor().setText(QString(300, QChar(u'é')));  // cut to 255 bytes on a character boundary
    // The editor is still in the PIN row at this point, so storing has to collect its text as
    // well, although no key has moved it off that row.
    key(Qt::Key_Return, Qt::ControlModifier);

    EXPECT_TRUE(pane->isViewMode());
    ASSERT_EQ(calls.stored.size(), 1u);
    EXPECT_FALSE(calls.stored[0].isNew);
    EXPECT_EQ(storedValue(id, 2001), "Second Bank");
    EXPECT_EQ(storedValue(id, 2002).size(), 254u);  // 127 two-byte characters
    EXPECT_EQ(pane->rows().rows()[2].text, "*****");  // masked again in view mode
}

// Leaving the name row reports the new name at once through a callback, while the record changes
// only when the card is stored. The two are checked apart for that reason.
TEST_F(CardPaneTest, TheNameRowReachesTheTreeWhenItsEditorLetsGo) {
    const auto id = writeFixtureCard();
    open(id, true);
    editor().setText("Savings");
    key(Qt::Key_Tab);
    ASSERT_EQ(calls.names.size(), 1u);
    EXPECT_EQ(calls.names[0], "Savings");
    EXPECT_TRUE(calls.stored.empty());  // nothing is stored before editing ends
    pane->storeCard();
    EXPECT_EQ(records->readCardRecord(id)->name(), u"Savings");
}

TEST_F(CardPaneTest, ClickingAnotherRowMovesTheEditorThereAndAClickOnNoRowHidesIt) {
    open(writeFixtureCard(), true);
    // Row 4 in edit mode is field 3, User. The click lands on the label in column 0, yet the
    // editor opens on the value in column 1.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(4, 0));
    EXPECT_EQ(pane->editRow(), 4);
    EXPECT_EQ(editor().text(), "alice");
    const QRect cell = list().visualRect(list().model()->index(4, 1));
    // In a cell 20 pixels high the editor covers pixel rows 2 to 18. Row 19, the last one, stays
    // free, and that is where edit mode paints the rule under a value.
    EXPECT_EQ(editor().geometry(), QRect(cell.left() + 7, cell.top() + 2, cell.width() - 7, cell.height() - 3));
    // Three pixels above the lower edge of the viewport, which lies below the eight rows. The
    // editor is hidden there, but the pane still remembers row 4.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(20, list().viewport()->height() - 3));
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(pane->editRow(), 4);
}

// Layout 3 keeps label and value in separate columns, so the two can be hit separately. The link
// is clicked first because the click on its label ends view mode.
TEST_F(CardPaneTest, ALinkClickOpensItAndAnyOtherClickStartsEditing) {
    open(writeFixtureCard(3));
    const auto hoverAt = [this](QPoint at) {
        // A move with no button down, sent straight to the viewport. sendEvent() returns after the
        // event was handled, so the cursor shape can be read on the next line.
        QMouseEvent move(QEvent::MouseMove, at, list().viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &move);
        return list().viewport()->cursor().shape();
    };
    EXPECT_EQ(hoverAt(centreOf(6, 1)), Qt::PointingHandCursor);  // over the link
    EXPECT_EQ(hoverAt(centreOf(4, 1)), Qt::ArrowCursor);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(6, 1));  // the web address value
    EXPECT_EQ(calls.links, std::vector<std::string>{"example.org"});
    EXPECT_TRUE(pane->isViewMode());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(6, 0));  // its label
    EXPECT_TRUE(pane->isEditMode());
}

// Field 0 of a form without header fields has the row data of the name row; it is painted and
// clicked as the field it is. Its two fields are links of one value under one label, so their
// rows must look the same.
TEST_F(CardPaneTest, FieldZeroBelowNoHeaderIsAFieldInEveryLayout) {
    // Row 0 is the name and row 1 the separator. Field 0 is then in row 2 and field 1 in row 3,
    // except in layout 2, where labels have rows of their own: 2 and 3 for field 0, 4 and 5 for
    // field 1. Only layout 3 shows the value in column 1.
    const struct {
        std::uint16_t layout;
        int valueColumn;
        std::vector<std::pair<int, int>> alikeRows;  // field 0's rows and field 1's
    } cases[] = {
        {0, 0, {{2, 3}}}, {1, 0, {{2, 3}}}, {2, 0, {{2, 4}, {3, 5}}}, {3, 1, {{2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        store::CardRecord record;
        record.setForm(kTwoLinksForm);
        record.setName(u"Sites");
        record.setU32(card_offset::kBackColour, 0x00FFFFFF);  // black on white
        record.setU16(card_offset::kFieldLayout, c.layout);
        open(writeRaw(record, payloadOf({{3101, "example.org"}, {3102, "example.org"}})));
        ASSERT_EQ(rowData()[1], rows::kSeparator);
        const QImage image = list().viewport()->grab().toImage();
        // Takes the strip across the full width of the viewport, so a second column is compared
        // too; the cell in column 0 supplies only the top and the height.
        const auto rowImage = [&](int row) {
            const QRect rect = list().visualRect(list().model()->index(row, 0));
            return image.copy(0, rect.top(), image.width(), rect.height());
        };
        // One background pixel from the separator row, stretched to a strip. Without the
        // comparison against it, two rows that were not painted at all would count as alike.
        const QImage blank = rowImage(1).copy(0, 0, 1, 1).scaled(image.width(), rowImage(1).height());
        for (const auto& [first, second] : c.alikeRows) {
            EXPECT_EQ(rowImage(first), rowImage(second)) << "rows " << first << " and " << second;
            EXPECT_NE(rowImage(first), blank) << "row " << first;
        }
        // The last pair has the value rows: 3 in layout 2, where row 2 is the label, and 2 in the
        // others.
        const int valueRow = c.alikeRows.back().first;
        // The list of opened links would otherwise still have the entry from the layout before.
        calls.links.clear();
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centreOf(valueRow, c.valueColumn));
        EXPECT_EQ(calls.links, std::vector<std::string>{"example.org"});
        EXPECT_TRUE(pane->isViewMode());
    }
}

TEST_F(CardPaneTest, RightClickOffersToCopyTheValueAsShown) {
    open(writeFixtureCard());
    // A masked value also offers "Copy value", which copies it unseen (see the program's tests).
    const auto copyAt = [this](QPoint at, const QString& entry, int entries = 1) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
        QApplication::sendEvent(list().viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), entries);
        EXPECT_EQ(menu->actions()[0]->text(), entry);
        if (entries == 2) {
            EXPECT_EQ(menu->actions()[1]->text(), "Copy value");
        }
        menu->actions()[0]->trigger();
        menu->close();
    };
    copyAt(centreOf(5, 0), "Copy \"*****\"", 2);  // the masked password
    pane->setRevealed(true);
    copyAt(centreOf(5, 0), "Copy \"s3cret\"");
    copyAt(centreOf(4, 0), "Copy \"alice\"");
    EXPECT_EQ(calls.copied, (std::vector<QString>{"*****", "s3cret", "alice"}));
    EXPECT_EQ(calls.copiedSecret, (std::vector<bool>{false, true, false}));  // a revealed secret stays out of histories
}

TEST_F(CardPaneTest, ViewModePaintsOnTheCardsColoursWithTheSeparatorLine) {
    store::CardRecord record;
    record.setName(u"Coloured");
    // Colours are stored with blue in the high byte and red in the low one: 0x00204080 is red
    // 0x80, green 0x40, blue 0x20, as the expected line colour below spells out.
    record.setU32(card_offset::kTextColour, 0x00204080);
    record.setU32(card_offset::kBackColour, 0x00E0F0FF);
    open(writeRaw(record, payloadOf({{2001, "First Bank"}, {2004, "alice"}})));
    // Bank is the only header field with a value here, so the separator follows directly after the
    // name and Bank.
    ASSERT_EQ(rowData()[2], rows::kSeparator);
    const QImage image = list().viewport()->grab().toImage();
    const QRect separator = list().visualRect(list().model()->index(2, 0));
    const int y = views::separatorLineY(separator.top(), separator.bottom());
    // The line has the card's text colour. Two pixels above it the background must show again,
    // which limits how thick the line may be.
    EXPECT_EQ(image.pixelColor(10, y), QColor(0x80, 0x40, 0x20));
    EXPECT_EQ(image.pixelColor(10, y - 2), QColor(0xFF, 0xF0, 0xE0));
}

// A card's picture lies behind its rows where its placement puts it, in every layout; tiled, it
// covers the whole list.
TEST_F(CardPaneTest, ViewModeDrawsTheCardsPictureBehindTheRowsAtItsPlacement) {
    const QColor magenta(255, 0, 255);
    // A single flat colour, saved without loss as PNG, so that a pixel of the picture can be
    // recognised by equality alone.
    QImage art(60, 30, QImage::Format_RGB888);
    art.fill(magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(art.save(&buffer, "PNG"));
    media::CardPicture picture;
    // The backdrop refers to picture, and the pane to the backdrop. The pane outlives both locals,
    // which is why the backdrop is taken away from it before the test ends.
    views::PictureBackdrop backdrop(picture);
    pane->setBackdrop(&backdrop);

    for (std::uint16_t layout = 0; layout < 4; ++layout) {
        for (int placement = media::kTopLeft; placement <= media::kTiled; ++placement) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << ", placement " << placement);
            store::CardRecord record;
            record.setName(u"Pictured");
            record.setU32(card_offset::kBackColour, 0x00FFFFFF);
            record.setU16(card_offset::kFieldLayout, layout);
            record.setU16(card_offset::kPicturePlacement, static_cast<std::uint16_t>(placement));
            store::PayloadBuffer payload;
            ASSERT_TRUE(payload.addText(2001, "First Bank"));
            ASSERT_TRUE(payload.addText(store::item_id::kPictureName, "art.png"));
            ASSERT_TRUE(payload.addNumber(store::item_id::kPictureFormat, 4));
            ASSERT_TRUE(payload.addBytes(store::item_id::kPictureBytes,
                                         std::span(reinterpret_cast<const std::uint8_t*>(png.data()),
                                                   static_cast<std::size_t>(png.size()))));
            open(writeRaw(record, {payload.data().begin(), payload.data().end()}));

            const QImage image = list().viewport()->grab().toImage();
            // A tiled picture may appear anywhere in the viewport; any other placement is confined
            // to one rectangle of 60 by 30 pixels.
            const QRect where = placement == media::kTiled
                                    ? image.rect()
                                    : QRect(media::pictureOffset(placement, art.size(), image.size()), art.size());
            int inside = 0;
            int outside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) != magenta) continue;
                    ++(where.contains(x, y) ? inside : outside);
                }
            }
            // Text and lines are painted over the picture, so not all of it is visible. More than
            // half must be: for the 60 by 30 picture, over 900 of its 1800 pixels.
            EXPECT_GT(inside, where.width() * where.height() / 2);
            EXPECT_EQ(outside, 0);
        }
    }
    // Clearing the pane has to empty the picture holder as well, or the image would outlive the
    // card it came from.
    pane->clear();
    EXPECT_FALSE(picture.loaded());
    pane->setBackdrop(nullptr);
}

TEST_F(CardPaneTest, EditModePaintsTheNameLabelBlueAndARuleUnderEachValue) {
    open(writeFixtureCard(), true);
    const QImage image = list().viewport()->grab().toImage();
    // Looks for one pixel of exactly this colour, since the edges of letters may be blended with
    // the background. QRect's bottom() and right() are still inside the area, hence the <=.
    const auto hasColour = [&image](QRect area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) == colour) return true;
            }
        }
        return false;
    };
    const QRect nameLabel = list().visualRect(list().model()->index(0, 0));
    const QRect userLabel = list().visualRect(list().model()->index(4, 0));
    EXPECT_TRUE(hasColour(nameLabel, QColor(0, 0, 0xFF)));
    EXPECT_FALSE(hasColour(userLabel, QColor(0, 0, 0xFF)));
    const QRect value = list().visualRect(list().model()->index(4, 1));
    // The rule lies on the last pixel row of the value cell. Row 4 is used because the editor sits
    // in row 0.
    EXPECT_EQ(image.pixelColor(value.left() + 10, value.bottom()), QColor(0x80, 0x80, 0x80));
}

TEST_F(CardPaneTest, AnUnknownFormIsReportedAndNothingIsShown) {
    store::CardRecord record;
    record.setName(u"Orphan");
    // writeRaw fills in the fixture form only where the form is 0, so 4242 reaches the wallet as
    // it is.
    record.setForm(4242);
    const auto id = writeRaw(record, {});
    // Called directly and not through open(), which demands that the load succeeds.
    EXPECT_FALSE(pane->loadCard(id, false));
    ASSERT_EQ(calls.messages.size(), 1u);
    EXPECT_EQ(calls.messages[0].textId, views::card_text::kUnknownForm);
    EXPECT_EQ(CardWalletTest::host.textOf(calls.messages[0]),
              "This card was made with form 4242, which is not available. Check the wallet's custom forms file.");
    EXPECT_FALSE(pane->holdsCard());
    EXPECT_EQ(list().model()->rowCount(), 0);
}

TEST_F(CardPaneTest, StorePendingAndClearWritesTheNotesAndEmptiesThePane) {
    const auto id = writeFixtureCard();
    open(id);
    // Typed into the notes editor that the pane was given; the pane has to fetch the text from
    // there when it stores.
    notes->setText("Ring the branch first");
    pane->storePendingAndClear();
    EXPECT_FALSE(pane->holdsCard());
    EXPECT_EQ(views::loadCard(*records, forms, id).card->notes, "Ring the branch first");
    ASSERT_EQ(calls.stored.size(), 1u);
}

}  // namespace
}  // namespace stashfolio::testing
