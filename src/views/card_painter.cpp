#include "views/card_painter.h"

#include <QPainter>
#include <QTreeView>

#include <algorithm>

#include "options/font_set.h"
#include "views/card_rows.h"
#include "views/card_rows_model.h"

namespace stashfolio::views {
namespace {

namespace font {
constexpr int kBoldValue = 1;
constexpr int kLabel = 2;
constexpr int kValue = 3;
constexpr int kName = 4;
constexpr int kBoldLabel = 7;
constexpr int kLink = 13;
constexpr int kBoldLink = 14;
}  // namespace font

constexpr std::uint32_t kEditTextColour = 0x000000;
constexpr std::uint32_t kNameLabelColour = 0xFF0000;  // blue
constexpr std::uint32_t kRuleColour = 0x808080;
constexpr int kRowPadding = 8;

// The horizontal range of the picture and its vertical extent in the canvas of all rows.
struct PictureExtent {
    int x = 0;
    int width = 0;
    int top = 0;
    int rows = 0;
};

// Placements 1 to 9 count a 3 by 3 grid row by row, and 10 tiles. Placement 6 gives column (6 - 1)
// % 3 = 2, right, and band (6 - 1) / 3 = 1, middle. A picture wider than the list starts at x 0
// and is cut to the list's width.
PictureExtent extentOf(int placement, int clientWidth, int rowsHeight, QSize picture) {
    const bool tiled = placement == kTiledPlacement;
    const int pw = tiled ? clientWidth : picture.width();
    const int ph = tiled ? rowsHeight : picture.height();
    PictureExtent extent;
    const int column = (placement - 1) % 3;  // 0 left, 1 centre, 2 right
    if (!tiled && column > 0 && pw < clientWidth) extent.x = column == 1 ? (clientWidth - pw) / 2 : clientWidth - pw;
    extent.width = std::min(pw, clientWidth);
    const int band = tiled ? 0 : (placement - 1) / 3;  // 0 top, 1 middle, 2 bottom
    if (band == 0) {
        extent.rows = ph;
    } else if (ph < rowsHeight) {
        // With 300 pixels of rows and a picture 100 high, the middle band starts at 100 and the
        // bottom band at 200.
        extent.top = band == 1 ? (rowsHeight - ph) / 2 : rowsHeight - ph;
        extent.rows = ph;
    } else {
        // A picture at least as high as the rows starts at the top in these bands too, and what
        // exceeds the rows is left out.
        extent.rows = rowsHeight;
    }
    return extent;
}

const QTreeView* listOf(const QStyleOptionViewItem& option) { return qobject_cast<const QTreeView*>(option.widget); }

// The whole row: from the list's left edge across every column.
QRect rowRectOf(const QStyleOptionViewItem& option) {
    const QTreeView* list = listOf(option);
    const int right = list ? list->viewport()->width() - 1 : option.rect.right();
    return QRect(QPoint(0, option.rect.top()), QPoint(right, option.rect.bottom()));
}

int firstColumnWidth(const QStyleOptionViewItem& option) {
    const QTreeView* list = listOf(option);
    return list ? list->columnWidth(0) : option.rect.width();
}

QString cellText(const QModelIndex& index, int column) {
    return index.sibling(index.row(), column).data(Qt::DisplayRole).toString();
}

// Draws one line of text between left and right (both inside), shortened to fit.
void drawFitted(QPainter& painter, const QFont& font, const QString& text, int left, int top, int right, int bottom,
                Qt::Alignment alignment) {
    if (right < left || text.isEmpty()) return;
    const int width = right - left + 1;
    const options::FittedText fitted = options::fitText(text, font, width, true);
    painter.setFont(font);
    painter.drawText(QRect(left, top, width, bottom - top + 1),
                     static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
                     fitted.text);
}

}  // namespace

// Intersects the row with the picture, both measured from the top of the first row. For a picture
// at 100 to 199 and a row of height 20 at 90, first is 100 and last is 109, so source rows 0 to 9
// go to rowTop + 10 with height 10.
std::optional<PictureSlice> pictureSliceForRow(int placement, int clientWidth, int rowsHeight, QSize picture,
                                               int rowInCanvas, int rowHeight, int rowTop) {
    if (placement < 1 || placement > kTiledPlacement || rowHeight <= 0) return std::nullopt;
    const PictureExtent extent = extentOf(placement, clientWidth, rowsHeight, picture);
    const int first = std::max(rowInCanvas, extent.top);
    const int last = std::min(rowInCanvas + rowHeight - 1, extent.top + extent.rows - 1);
    if (first > last || extent.width <= 0) return std::nullopt;
    return PictureSlice{extent.x, extent.width, first - extent.top, rowTop + (first - rowInCanvas), last - first + 1};
}

// Takes the middle row, or the upper of the two middle rows when the height is even: top 40 and
// bottom 59 give height 20 and y 49.
int separatorLineY(int top, int bottom) {
    const int height = bottom + 1 - top;  // bottom is inside the row
    return top + (height + 1) / 2 - 1;
}

CardRowDelegate::CardRowDelegate(options::FontSet& fonts, const CardPaintState& state, QObject* parent)
    : QStyledItemDelegate(parent), fonts_(fonts), state_(state) {}

const QFont& CardRowDelegate::font(int number) const {
    // Static because a reference to it is returned; it stands in when the font set has no font of
    // that number.
    static const QFont fallback;
    const QFont* made = fonts_.font(number);
    return made ? *made : fallback;
}

const CardFieldValue* CardRowDelegate::fieldOf(std::uint32_t data) const {
    if (!state_.card) return nullptr;
    // The row data carries more than the field index, so the other bits are masked off first. An
    // index past the card's fields gives null, which paintViewFieldCell draws as a plain value.
    const std::size_t index = data & row_data::kFieldIndexBits;
    return index < state_.card->fields.size() ? &state_.card->fields[index] : nullptr;
}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // option.font is the list's own font, so setting another font on the list changes the row
    // height.
    const QFontMetrics metrics(option.font);
    return {option.rect.width(), metrics.height() + kRowPadding};
}

void CardRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!state_.card) return;
    painter->save();
    painter->setBackgroundMode(Qt::TransparentMode);
    if (state_.editMode) {
        paintEditCell(*painter, option, index);
    } else {
        paintViewCell(*painter, option, index);
        if (option.state.testFlag(QStyle::State_HasFocus)) paintFocus(*painter, option);
    }
    painter->restore();
}

// The row the keyboard is on, dotted in the card's text colour so that it shows on the card's
// own background.
void CardRowDelegate::paintFocus(QPainter& painter, const QStyleOptionViewItem& option) const {
    QPen pen(options::colorFromBgr(state_.card->textColour));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
}

void CardRowDelegate::paintViewCell(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const auto data = index.data(CardRowsModel::kRowDataRole).toUInt();
    const ViewRowKind kind = viewRowKind(index.row(), data);
    painter.setPen(options::colorFromBgr(state_.card->textColour));
    // What spans the row is drawn once, with column 0, before column 1 adds its text; a picture
    // drawn later would cover that text.
    if (index.column() == 0) paintViewRowStage(painter, option, index, kind);
    if (kind == ViewRowKind::Field || kind == ViewRowKind::Label) paintViewFieldCell(painter, option, index, data);
}

// What belongs to the row as a whole: the picture behind it, the name, a header, the separator.
void CardRowDelegate::paintViewRowStage(QPainter& painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, ViewRowKind kind) const {
    if (state_.backdrop && !state_.rowsFit) paintPictureSlice(painter, option);
    const QRect row = rowRectOf(option);
    if (kind == ViewRowKind::Name || kind == ViewRowKind::Header) {
        const int number = kind == ViewRowKind::Header && state_.card->boldValues ? font::kBoldValue : font::kName;
        drawFitted(painter, font(number), cellText(index, 0), row.left() + 4, row.top(), row.right(), row.bottom(),
                   Qt::AlignLeft);
    } else if (kind == ViewRowKind::Separator) {
        const int y = separatorLineY(row.top(), row.bottom());
        // The end lies past the viewport's right edge, where it is clipped, so the line reaches
        // the edge.
        options::drawLine(painter, Qt::SolidLine, 1, state_.card->textColour, 0, y, row.right() + 20, y);
    }
}

void CardRowDelegate::paintViewFieldCell(QPainter& painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index, std::uint32_t data) const {
    const OpenCard& card = *state_.card;
    const ViewLayout layout = viewLayoutOf(card.layout);
    const CardFieldValue* field = fieldOf(data);
    const bool link = field && field->isLink();
    const int valueFont = link ? (card.boldValues ? font::kBoldLink : font::kLink)
                               : (card.boldValues ? font::kBoldValue : font::kValue);
    const int labelFont = card.boldLabels ? font::kBoldLabel : font::kLabel;
    const QRect row = rowRectOf(option);
    const int column0 = firstColumnWidth(option);
    const QString text = cellText(index, index.column());

    // The label ends just before the column boundary and the value starts 8 pixels after it, so
    // the colons line up down the card.
    if (layout == ViewLayout::LabelThenValue) {
        if (index.column() == 1) {
            drawFitted(painter, font(valueFont), text, column0 + 8, row.top(), row.right(), row.bottom(),
                       Qt::AlignLeft);
        } else {
            drawFitted(painter, font(labelFont), text + QLatin1Char(':'), row.left(), row.top(), column0 - 1,
                       row.bottom(), Qt::AlignRight);
        }
        return;
    }
    if (index.column() == 1) {  // layout 1: the label after the value
        drawFitted(painter, font(labelFont), text, option.rect.left(), row.top(), option.rect.right() - 3,
                   row.bottom(), Qt::AlignRight);
        return;
    }
    // Only a row whose data is exactly kLabel is a label here; other rows are set in by 10 pixels
    // when the layout puts labels above their values.
    const bool labelRow = data == row_data::kLabel;
    const int indent = layout == ViewLayout::LabelAbove && !labelRow ? 10 : 0;
    drawFitted(painter, font(labelRow ? labelFont : valueFont), text, row.left() + 4 + indent, row.top(),
               column0 - 3, row.bottom(), Qt::AlignLeft);
}

void CardRowDelegate::paintPictureSlice(QPainter& painter, const QStyleOptionViewItem& option) const {
    const QTreeView* list = listOf(option);
    if (!list) return;
    const int width = list->viewport()->width();
    const int canvas = std::max(state_.rowsHeight, list->viewport()->height());
    const QRect row = rowRectOf(option);
    // A scrolled list has a negative firstRowTop: with -40 there and this row at 20, the row lies
    // 60 pixels down the canvas, and its slice moves with it.
    const auto slice = pictureSliceForRow(state_.backdrop->placement(), width, state_.rowsHeight,
                                          state_.backdrop->pictureSize(), std::abs(row.top() - state_.firstRowTop),
                                          row.height(), row.top());
    if (!slice) return;
    const QPixmap surface = state_.backdrop->plainSurface(QSize(width, canvas));
    // The plain surface has the picture at its origin, so the source x is 0 and the slice's target
    // position carries the placement.
    painter.drawPixmap(slice->targetX, slice->targetTop, surface, 0, slice->sourceTop, slice->width, slice->height);
}

void CardRowDelegate::paintEditCell(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Label, value and rule are all placed from this width, which must match column 0 of the list,
    // or they drift from their cells.
    const int labelWidth = state_.labelColumnWidth;
    const QRect cell = option.rect;
    if (index.column() == 1) {
        painter.setPen(options::colorFromBgr(kEditTextColour));
        QString value = cellText(index, 1).left(static_cast<int>(kMaxValueBytes));
        drawFitted(painter, font(font::kValue), value, labelWidth + 7, cell.top() + 2, cell.right(),
                   cell.bottom() - 2, Qt::AlignLeft);
        const int y = cell.bottom();  // the value cell's last row
        options::drawLine(painter, Qt::SolidLine, 1, kRuleColour, labelWidth + 4, y, cell.right() + 1 - 4, y);
        return;
    }
    painter.setPen(options::colorFromBgr(index.row() == 0 ? kNameLabelColour : kEditTextColour));
    drawFitted(painter, font(font::kLabel), cellText(index, 0), cell.left(), cell.top() + 2, labelWidth - 2,
               cell.bottom(), Qt::AlignRight);
}

}  // namespace stashfolio::views
