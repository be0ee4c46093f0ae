/*
 * Turns an open card into the rows of its field list and works out the column widths, holding no
 * state of its own. View rows leave out fields without a value and may mask hidden ones, while
 * edit rows hold every field in order. A view row's data word carries its field's index, so
 * applyReveal can later rewrite single cells without a rebuild. commitEditRows goes the other way
 * and relies purely on row order, so the rows it gets must still stand as buildEditRows made them.
 */
#include "views/card_rows.h"

#include <algorithm>

namespace stashfolio::views {
namespace {

constexpr int kMinLabelWidth = 50;
constexpr int kEditLabelMargin = 5;
constexpr int kViewLabelMargin = 10;
constexpr int kValueShareOfLayout1 = 65;  // percent
constexpr int kLabelShareOfEdit = 35;     // percent

std::uint32_t indexData(std::size_t index) { return static_cast<std::uint32_t>(index); }

// The mask has a fixed length, so it does not give away how long the hidden value is.
std::string shownValue(const CardFieldValue& field, bool revealed) {
    return field.hidden && !revealed ? std::string(kMaskedValue) : field.value;
}

// Header rows put the value in column 0 and show no label, whatever the layout. Hidden field 2
// gives 0x90000002.
CardRow headerRow(const CardFieldValue& field, std::size_t index, bool revealed) {
    const std::uint32_t data = row_data::kHeader | indexData(index) | (field.hidden ? row_data::kHiddenBit : 0);
    return {data, shownValue(field, revealed), {}};
}

void addFieldRows(std::vector<CardRow>& rows, ViewLayout layout, const CardFieldValue& field,
                  std::size_t index, bool revealed, const StringLookup& strings) {
    const std::uint32_t data = indexData(index) | (field.hidden ? row_data::kHiddenBit : 0);
    const std::string value = shownValue(field, revealed);
    switch (layout) {
        case ViewLayout::ValueOnly: rows.push_back({data, value, {}}); break;
        case ViewLayout::ValueThenLabel: rows.push_back({data, value, fieldLabel(field, strings)}); break;
        case ViewLayout::LabelAbove:
            // The label row carries neither an index nor the hidden bit, so applyReveal passes
            // over it and changes just the value row below.
            rows.push_back({row_data::kLabel, fieldLabel(field, strings), {}});
            rows.push_back({data, value, {}});
            break;
        case ViewLayout::LabelThenValue: rows.push_back({data, fieldLabel(field, strings), value}); break;
    }
}

// Widest text of column 0 over rows [from, end), and never below the least label width.
int widestFirstCell(const std::vector<CardRow>& rows, std::size_t from, const TextWidth& width) {
    int widest = kMinLabelWidth;
    for (std::size_t r = from; r < rows.size(); ++r) widest = std::max(widest, width(rows[r].text));
    return widest;
}

// The second column takes the whole remainder, so the two widths add up to usableWidth despite
// rounding in the first.
ColumnWidths splitAfterFirst(int first, int usableWidth) { return {first, usableWidth - first}; }

}  // namespace

// Separator and label words are compared whole because they carry no index. The header bit is
// tested alone, since index and hidden bits may accompany it: 0x90000002 is a header, 0x80000002 a
// field.
ViewRowKind viewRowKind(int row, std::uint32_t data) {
    if (row == 0) return ViewRowKind::Name;
    if (data == row_data::kSeparator) return ViewRowKind::Separator;
    if (data == row_data::kLabel) return ViewRowKind::Label;
    return (data & row_data::kHeader) != 0 ? ViewRowKind::Header : ViewRowKind::Field;
}

ViewLayout viewLayoutOf(std::uint16_t stored) {
    return stored <= 3 ? static_cast<ViewLayout>(stored) : ViewLayout::ValueOnly;
}

// A nonzero string id takes precedence over the label text held in the field.
std::string fieldLabel(const CardFieldValue& field, const StringLookup& strings) {
    return field.labelString != 0 ? strings(field.labelString) : field.label;
}

// The index stored in a row is the place in card.fields, not the row number, so skipped empty
// fields do not shift it. With one header field, an empty field 1 and a hidden field 2 in layout
// 2, the rows are the name, 0x10000000, the separator, a label row and 0x80000002.
std::vector<CardRow> buildViewRows(const OpenCard& card, bool revealed, const StringLookup& strings) {
    const ViewLayout layout = viewLayoutOf(card.layout);
    std::vector<CardRow> rows{{row_data::kName, card.name, {}}};
    for (std::size_t i = 0; i < card.fields.size(); ++i) {
        const CardFieldValue& field = card.fields[i];
        if (i < card.headerFieldCount) {
            if (field.hasValue()) rows.push_back(headerRow(field, i, revealed));
            continue;
        }
        // The separator stands under the header even when the first field below it is empty.
        if (i == card.headerFieldCount) rows.push_back({row_data::kSeparator, {}, {}});
        if (field.hasValue()) addFieldRows(rows, layout, field, i, revealed, strings);
    }
    return rows;
}

std::vector<CardRow> buildEditRows(const OpenCard& card, const StringLookup& strings) {
    std::vector<CardRow> rows{{row_data::kName, strings(kEditNameLabelString), card.name}};
    for (const CardFieldValue& field : card.fields) {
        // The data word here is the field's id, not its index and flags as in view rows.
        rows.push_back({field.id, fieldLabel(field, strings) + ":", field.value});
    }
    return rows;
}

int valueColumnOf(ViewLayout layout, std::uint32_t data) {
    const bool headerRow = (data & row_data::kHeader) != 0;
    return layout == ViewLayout::LabelThenValue && !headerRow ? 1 : 0;
}

void applyReveal(std::vector<CardRow>& rows, const OpenCard& card, bool revealed) {
    const ViewLayout layout = viewLayoutOf(card.layout);
    for (CardRow& row : rows) {
        // The name, separator and label rows lack this bit and keep their text.
        if ((row.data & row_data::kHiddenBit) == 0) continue;
        const std::size_t index = row.data & row_data::kFieldIndexBits;
        // Guards the lookup below against rows that were built for a card with more fields.
        if (index >= card.fields.size()) continue;
        std::string& cell = valueColumnOf(layout, row.data) == 1 ? row.second : row.text;
        cell = shownValue(card.fields[index], revealed);
    }
}

// An empty list leaves the card untouched. Otherwise the values go over in row order, one fewer
// than there are rows.
void commitEditRows(OpenCard& card, const std::vector<CardRow>& rows) {
    if (rows.empty()) return;
    std::vector<std::string> values;
    for (std::size_t r = 1; r < rows.size(); ++r) values.push_back(rows[r].second);
    commitEditedTexts(card, rows.front().second, values);
}

ColumnWidths initialEditColumns(int usableWidth) {
    // A usable width of 333 gives 116 and 217, as the division rounds down.
    return splitAfterFirst(usableWidth * kLabelShareOfEdit / 100, usableWidth);
}

ColumnWidths editColumns(const std::vector<CardRow>& rows, int usableWidth, const TextWidth& width) {
    // Row 0 counts here because its first cell is the name's label. In viewColumns that cell is
    // the card's name, so measuring starts at row 1.
    return splitAfterFirst(widestFirstCell(rows, 0, width) + kEditLabelMargin, usableWidth);
}

ColumnWidths viewColumns(ViewLayout layout, const std::vector<CardRow>& rows, int usableWidth,
                         const TextWidth& width) {
    switch (layout) {
        // A usable width of 400 gives 260 for the value and 140 for the label.
        case ViewLayout::ValueThenLabel: return splitAfterFirst(usableWidth * kValueShareOfLayout1 / 100, usableWidth);
        case ViewLayout::LabelThenValue:
            return splitAfterFirst(widestFirstCell(rows, 1, width) + kViewLabelMargin, usableWidth);
        case ViewLayout::ValueOnly:
        case ViewLayout::LabelAbove: break;
    }
    return {usableWidth, 0};
}

int viewLabelFont(const OpenCard& card) { return card.boldLabels ? kBoldLabelFont : kPlainLabelFont; }

}  // namespace stashfolio::views
