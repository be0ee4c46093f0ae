#pragma once
// The rows the card pane's field list shows for the open card, in view mode by the card's
// layout and in edit mode as one label and value per field, and the widths of the list's
// columns. Text widths come from a measuring function, so the rules hold without any font.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/string_lookup.h"
#include "views/open_card.h"

namespace stashfolio::views {

// The data word of a row. Bit 31 marks a row whose value is masked while hidden fields are
// not revealed; bits 0-27 give the field index.
namespace row_data {
inline constexpr std::uint32_t kName = 0;
inline constexpr std::uint32_t kHeader = 0x10000000;
inline constexpr std::uint32_t kSeparator = 0x20000000;
inline constexpr std::uint32_t kLabel = 0x40000000;
inline constexpr std::uint32_t kHiddenBit = 0x80000000;
inline constexpr std::uint32_t kFieldIndexBits = 0x0FFFFFFF;
}  // namespace row_data

// What a view row shows. Row 0 is always the name; its data, 0, is also the data of field 0's
// row when the form has no header fields, so the row's place decides, not its data.
enum class ViewRowKind { Name, Header, Separator, Label, Field };
ViewRowKind viewRowKind(int row, std::uint32_t data);

inline constexpr std::string_view kMaskedValue = "*****";

// Strings and fonts the rows use.
inline constexpr std::uint32_t kEditNameLabelString = 900;
inline constexpr int kViewFont = 6;
inline constexpr int kEditFont = 5;
inline constexpr int kPlainLabelFont = 2;
inline constexpr int kBoldLabelFont = 7;

enum class ViewLayout : std::uint16_t {
    ValueOnly = 0,       // one column: the value
    ValueThenLabel = 1,  // value left, label right-aligned
    LabelAbove = 2,      // a label row, then a value row
    LabelThenValue = 3,  // label right-aligned, then the value
};
// A stored layout above 3 shows as layout 0.
ViewLayout viewLayoutOf(std::uint16_t stored);

struct CardRow {
    std::uint32_t data = 0;
    std::string text;    // column 0
    std::string second;  // column 1; empty in one-column layouts
    bool operator==(const CardRow&) const = default;
};

using ui::StringLookup;

std::string fieldLabel(const CardFieldValue& field, const StringLookup& strings);

// Row 0 names the card; header fields with a value follow, then the separator (when the form
// has fields below its header), then the fields below the header that have a value.
std::vector<CardRow> buildViewRows(const OpenCard& card, bool revealed, const StringLookup& strings);
// Row 0 is the name under string 900; row i + 1 is field i, with or without a value, in the
// clear.
std::vector<CardRow> buildEditRows(const OpenCard& card, const StringLookup& strings);

// The column that shows a view row's value: column 1 for the field rows of layout 3.
int valueColumnOf(ViewLayout layout, std::uint32_t data);
// Masks or unmasks, in place, every row marked hidden.
void applyReveal(std::vector<CardRow>& rows, const OpenCard& card, bool revealed);

// Takes the edit rows back into the card: row 0's second cell is the name, row r's the value of
// field r - 1.
void commitEditRows(OpenCard& card, const std::vector<CardRow>& rows);

struct ColumnWidths {
    int first = 0;
    int second = 0;  // 0 for a one-column layout
    bool operator==(const ColumnWidths&) const = default;
};
using TextWidth = std::function<int(std::string_view text)>;

// Widths on entering edit mode, before the first resize.
ColumnWidths initialEditColumns(int usableWidth);
// The label column fits the widest text of column 0 (measured in font 2).
ColumnWidths editColumns(const std::vector<CardRow>& rows, int usableWidth, const TextWidth& width);
// In layout 3 the label column fits the widest label below the name row, measured in the font
// viewLabelFont gives.
ColumnWidths viewColumns(ViewLayout layout, const std::vector<CardRow>& rows, int usableWidth,
                         const TextWidth& width);
int viewLabelFont(const OpenCard& card);

}  // namespace stashfolio::views
