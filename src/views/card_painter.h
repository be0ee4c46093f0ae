#pragma once
// How the card pane's field list paints its rows. In view mode a row looks like a line of a
// printed card: the name on top in a larger bold font, the header rows, a separator line, then
// labels and values in the card's layout, links underlined, all on the card's colours with its
// picture behind. In edit mode it is a plain form: right-aligned labels, values on white with
// a grey rule under each. The list's own painting (selection, focus) is never used.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

#include <optional>

#include "views/card_rows.h"
#include "views/open_card.h"

namespace stashfolio::options {
class FontSet;
}

namespace stashfolio::views {

// The picture drawn behind a card's rows, from the open card's picture.
class CardBackdrop {
public:
    virtual ~CardBackdrop() = default;
    // The pane shows this card now (none: it shows no card).
    virtual void cardShown(const OpenCard* /*card*/) {}
    // 1-10; any other value draws no picture.
    virtual int placement() const = 0;
    virtual QSize pictureSize() const = 0;
    // A surface of that size with the picture placed on the background colour.
    virtual QPixmap composedSurface(QSize size, QColor background) = 0;
    // A surface of that size with the picture at its own size at the origin (tiled over the
    // whole surface for placement 10).
    virtual QPixmap plainSurface(QSize size) = 0;
};

inline constexpr int kTiledPlacement = 10;

// The part of the picture that lies behind one row when the rows do not all fit and the
// picture scrolls with them: source rows of the plain surface, and where they go.
struct PictureSlice {
    int targetX = 0;
    int width = 0;
    int sourceTop = 0;
    int targetTop = 0;  // in the list's pixels
    int height = 0;
    bool operator==(const PictureSlice&) const = default;
};

// rowsHeight is the height of all rows together, rowInCanvas the row's distance from the top
// of the first row, rowTop its top on screen. None when the row and the picture do not meet.
std::optional<PictureSlice> pictureSliceForRow(int placement, int clientWidth, int rowsHeight, QSize picture,
                                               int rowInCanvas, int rowHeight, int rowTop);

// The y of the separator line in a row from top to bottom (both inside the row).
int separatorLineY(int top, int bottom);

// What the painting reads besides the rows themselves; the pane keeps it up to date.
struct CardPaintState {
    const OpenCard* card = nullptr;
    bool editMode = false;
    int labelColumnWidth = 0;  // edit mode: the label column as the pane sized it
    CardBackdrop* backdrop = nullptr;
    // Set for each paint: whether all rows fit and the picture was drawn whole beneath them.
    bool rowsFit = false;
    int rowsHeight = 0;
    int firstRowTop = 0;
};

class CardRowDelegate : public QStyledItemDelegate {
public:
    CardRowDelegate(options::FontSet& fonts, const CardPaintState& state, QObject* parent = nullptr);

    // Every row is as high as a line of the list's font, with room for the field editor.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintViewCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintViewRowStage(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                           ViewRowKind kind) const;
    void paintViewFieldCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                            std::uint32_t data) const;
    void paintPictureSlice(QPainter& painter, const QStyleOptionViewItem& option) const;
    void paintEditCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintFocus(QPainter& painter, const QStyleOptionViewItem& option) const;
    const QFont& font(int number) const;
    const CardFieldValue* fieldOf(std::uint32_t data) const;

    options::FontSet& fonts_;
    const CardPaintState& state_;
};

}  // namespace stashfolio::views
