// The 43 card forms built into the program, in the order they are offered to the user.
//
// Each row is written in a compact notation and expanded once, on first use:
//   labels  string ids of the field labels, comma separated; "1000-1015" is the run of
//           consecutive ids 1000, 1001, ... 1015
//   kinds   FieldKind codes, comma separated; "0 x12" is twelve fields of kind 0
//   hidden  1-based positions of the fields that hold a secret; "-" when there is none
// The field ids are not written: field i (from 0) of form F has id F + 1 + i. Every row is
// checked at compile time, so a label or kind list that does not match the field count, an
// unknown kind or a stray hidden position stops the build.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/card_forms.h"

namespace stashfolio::forms {
namespace {

// One table row, still in compact notation. `fieldCount` is stated apart from the lists so that
// the checks have a number to hold their expanded lengths against.
struct FormRow {
    std::uint32_t id;
    std::uint32_t nameString;
    // Forms may share an icon, as 506, 535 and 541 do with 57, so it cannot identify a form.
    std::uint32_t icon;
    std::uint32_t fieldCount;
    // May be 0, and may not exceed `fieldCount`.
    std::uint16_t headerFieldCount;
    std::string_view labels;
    std::string_view kinds;
    std::string_view hidden;
};

// clang-format off
constexpr std::array kFormRows = {
    FormRow{500, 10000, 110, 16, 2, "1000-1015", "1, 0 x2, 2, 0 x12", "3"},
    FormRow{501, 10001, 64, 10, 1, "1102, 1103, 1101, 1109, 1110, 1104-1108",
            "1, 0, 1 x3, 0 x5", "6"},
    FormRow{502, 10002, 61, 13, 1, "1200-1208, 1210-1212, 1209",
            "0 x2, 1 x2, 0, 1, 0 x7", "5"},
    FormRow{503, 10003, 30, 33, 3,
            "1300-1303, 1314, 1304-1311, 1313, 1315-1321, 1328, 1312, 1322-1324, 1329, 1331, "
            "1330, 1332, 1325-1327",
            "2 x2, 1, 11, 15, 11 x8, 0, 15 x2, 3, 1 x3, 2, 1, 11, 1 x3, 8, 1, 8, 1 x4", "-"},
    FormRow{504, 10004, 20, 13, 0, "1400-1412", "0 x13", "-"},
    FormRow{505, 10005, 47, 25, 1, "1500-1505, 1521, 1522, 1506-1520, 1523, 1524",
            "1, 0 x3, 1 x4, 0 x17", "-"},
    FormRow{506, 10006, 57, 22, 1, "1600-1607, 1619, 1608-1618, 1620, 1621",
            "1, 15, 0 x6, 3, 0 x13", "4"},
    FormRow{507, 10007, 79, 16, 1,
            "1700-1704, 1713, 1711, 1712, 1709, 1710, 1715, 1705, 1714, 1706-1708",
            "0, 1 x3, 0 x2, 1 x3, 0 x7", "6"},
    FormRow{508, 10008, 86, 17, 5,
            "1800, 1801, 1805, 1808, 1809, 1806, 1807, 1802-1804, 1814-1816, 1810-1813",
            "1, 2, 0, 1, 0 x3, 2 x3, 0 x4, 1 x3", "-"},
    FormRow{509, 10009, 76, 10, 2, "1900-1909", "1, 0 x2, 1 x3, 0 x3, 3", "3"},
    FormRow{510, 10010, 98, 5, 1, "2000-2004", "2, 0, 2, 0, 2", "2"},
    FormRow{512, 10011, 50, 3, 0, "2100-2102", "2, 0 x2", "-"},
    FormRow{513, 10012, 17, 11, 1, "2200-2203, 2210, 2204-2209",
            "3, 0 x4, 1, 2 x3, 0, 15", "3"},
    FormRow{514, 10013, 108, 17, 0, "2300-2316",
            "2 x2, 0, 2, 1, 2, 0 x3, 2, 0, 2, 0, 2, 0 x3", "-"},
    FormRow{515, 10014, 5, 8, 0, "2400, 2401, 2407, 2402-2406", "2, 3, 0 x4, 15, 0", "5"},
    FormRow{516, 10015, 97, 13, 2, "2500-2512", "2 x2, 0, 2, 0, 1, 0, 1, 0 x2, 1, 0 x2", "-"},
    FormRow{517, 10016, 28, 18, 4, "2600, 2606, 2601, 2605, 2602-2604, 2607-2617",
            "1, 2 x7, 0, 2 x3, 0, 1, 0, 1, 0 x2", "-"},
    FormRow{518, 10017, 63, 12, 1, "2700-2704, 2706, 2705, 2707-2709, 2711, 2710",
            "1 x3, 2 x2, 0, 2 x5, 0", "-"},
    FormRow{519, 10018, 18, 8, 1, "2800-2807", "2, 0 x7", "-"},
    FormRow{520, 10019, 62, 3, 2, "2902, 2900, 2901", "1, 0 x2", "-"},
    FormRow{521, 10020, 31, 15, 2, "3000, 3002, 3001, 3003-3014",
            "1, 0 x4, 1, 3, 0 x2, 1, 0 x5", "-"},
    FormRow{522, 10021, 11, 16, 3,
            "3100, 3101, 3115, 3102, 3107, 3103-3106, 3108, 3111-3114, 3109, 3110",
            "1 x4, 0, 3, 0 x10", "9"},
    FormRow{523, 10024, 41, 27, 4, "3200-3215, 3219-3222, 3225, 3226, 3216-3218, 3223, 3224",
            "1 x4, 0 x17, 2 x2, 0 x2, 9, 0", "-"},
    FormRow{524, 10025, 2, 24, 2,
            "3300, 3301, 3306, 3302, 3303, 3323, 3304, 3305, 3317-3319, 3309, 3310, 3320-3322, "
            "3307, 3308, 3311-3316",
            "1, 0, 1, 0 x3, 2, 0, 2 x4, 0, 2 x5, 0 x4, 9, 0", "-"},
    FormRow{529, 10028, 25, 16, 2, "3400-3415", "1, 2, 0, 1 x3, 0 x8, 9, 0", "-"},
    FormRow{525, 10022, 1, 26, 5,
            "3500-3503, 3512, 3510, 3509, 3513, 3524, 3514, 3515, 3525, 3516, 3523, 3504-3508, "
            "3511, 3517-3522",
            "0, 1 x3, 0 x3, 1, 0 x2, 1, 0 x2, 1 x4, 0 x6, 2, 9, 0", "-"},
    // An account header, four groups of eight fields (one internet service each), two more.
    FormRow{526, 10023, 1, 38, 4,
            "3600-3603, "
            "3604-3609, 3608, 3610, "
            "3604-3609, 3608, 3610, "
            "3604-3609, 3608, 3610, "
            "3604-3609, 3608, 3610, "
            "3611, 3612",
            "1, 0, 2, 0, "
            "1, 0 x2, 1, 0 x4, "
            "1, 0 x2, 1, 0 x4, "
            "1, 0 x2, 1, 0 x4, "
            "1, 0 x2, 1, 0 x4, "
            "9, 0",
            "-"},
    FormRow{527, 10026, 42, 15, 0,
            "3700-3702, 3710, 3711, 3705, 3703, 3704, 3706-3709, 3712-3714",
            "1 x2, 2, 0 x3, 1 x2, 0 x5, 9, 0", "-"},
    FormRow{528, 10027, 78, 13, 0, "3800-3812", "1, 2, 0 x2, 2, 0 x3, 1 x3, 0 x2", "-"},
    FormRow{530, 10029, 21, 13, 3, "3900-3912", "0, 1 x2, 0 x2, 2, 1, 0 x4, 1, 0", "-"},
    FormRow{531, 10030, 56, 14, 2, "4009, 4000-4007, 4010, 4008, 4011, 4011, 4011",
            "1, 0, 1 x4, 0 x5, 2 x3", "-"},
    FormRow{532, 10031, 24, 17, 1, "4100-4116", "1, 0, 1 x2, 0 x13", "-"},
    FormRow{533, 10034, 101, 17, 2,
            "4200, 4210, 4209, 4201-4208, 4207, 4208, 4207, 4208, 4207, 4208",
            "1 x2, 0 x3, 3, 1, 0 x2, 2 x8", "-"},
    FormRow{534, 10035, 65, 31, 1, "4300-4330", "0 x31", "3"},
    FormRow{535, 10036, 57, 10, 1, "4401-4404, 4404, 4405, 4405, 4405, 4405, 4405",
            "3, 0 x2, 2 x2, 0 x5", "3"},
    FormRow{536, 10037, 73, 13, 1, "4500-4506, 4511, 4512, 4507-4510",
            "0 x2, 2, 1 x2, 0 x6, 9, 0", "-"},
    FormRow{537, 10038, 29, 27, 1,
            "4600-4604, 4608, 4605-4607, "
            "4609, 4609, 4609, 4609, "
            "4610, 4610, 4610, 4610, 4610, 4610, 4610, "
            "4611, 4611, 4611, 4611, 4611, 4611, 4611",
            "0 x2, 3, 0 x3, 1 x3, 2 x18", "-"},
    FormRow{538, 10039, 100, 29, 1,
            "4700-4704, 4706, 4705, 4707-4711, "
            "4711, 4711, 4711, "
            "4712, 4712, 4712, 4712, 4712, 4712, 4712, "
            "4713, 4713, 4713, 4713, 4713, 4713, 4713",
            "0 x3, 9 x2, 2 x3, 1 x3, 2 x18", "-"},
    FormRow{539, 10040, 48, 15, 2, "4800-4814", "2, 0 x7, 2 x3, 0 x2, 2 x2", "-"},
    FormRow{540, 10041, 67, 23, 0,
            "4900, 4911, 4902, 4903, 4901, 4904-4906, 4909, 4910, 4907, 4908, 4912, 4921, 4914, "
            "4913, 4918, 4915-4917, 4919, 4920, 4922",
            "0 x18, 1, 0 x3, 3", "-"},
    FormRow{511, 10033, 81, 21, 0,
            "5008, 5001, 5018, 5005, 5017, 5003, 5016, 5010, 5009, 5007, 5004, 5020, 5012, 5014, "
            "5002, 5015, 5019, 5000, 5013, 5006, 5011",
            "0 x21", "-"},
    // Five logins of three fields each: address, user, password.
    FormRow{541, 10042, 57, 15, 0,
            "4401-4403, 4401-4403, 4401-4403, 4401-4403, 4401-4403",
            "3, 0 x2, 3, 0 x2, 3, 0 x2, 3, 0 x2, 3, 0 x2",
            "3, 6, 9, 12, 15"},
    // Ten people of four fields each: name, e-mail and two telephone numbers.
    FormRow{542, 10043, 30, 40, 0,
            "1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, "
            "1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, "
            "1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, 1333, 1314, 1303, 1305, "
            "1333, 1314, 1303, 1305",
            "1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2, "
            "1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2, 1, 15, 11 x2",
            "-"},
};
// clang-format on

// ---- Expanding the notation ----

// The numbers of one expanded list. `valid` is false when the notation cannot be read or
// holds more than kMaxFields numbers.
struct NumberList {
    // Fixed storage lets the same expansion run at compile time and at run time. Entries from
    // `count` on are unused zeros.
    std::array<std::uint32_t, kMaxFields> values{};
    std::size_t count = 0;
    // Tells a broken list from an empty one, as both have a `count` of 0.
    bool valid = true;

    constexpr bool contains(std::uint32_t value) const {
        // The search stops at `count`; going through the whole array would find 0 in the unused
        // tail of a list that does not hold it.
        return std::find(values.begin(), values.begin() + count, value) != values.begin() + count;
    }
};

// Reads a decimal number of at most six digits, which every id here fits, so no value can
// overflow.
constexpr bool readNumber(std::string_view text, std::size_t& pos, std::uint32_t& value) {
    // `pos` moves past the digits even when the result is false, so callers give up on failure and
    // do not try another reading from there.
    const std::size_t start = pos;
    value = 0;
    // The length test comes first, so `text[pos]` is not read past the end. The last test stops
    // after six digits, which keeps the value at 999999 or less.
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 6) {
        value = value * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        ++pos;
    }
    // Needs at least one digit and no further digit behind it. "1234567" stops at 123456 with "7"
    // next and is refused, where it would otherwise pass as a shorter number.
    return pos > start && (pos == text.size() || text[pos] < '0' || text[pos] > '9');
}

constexpr bool skipToken(std::string_view text, std::size_t& pos, std::string_view token) {
    // `pos` moves only on a match, so a caller can try one token after another. It never passes
    // the end of the text, which `substr` requires.
    if (text.substr(pos).starts_with(token)) {
        pos += token.size();
        return true;
    }
    return false;
}

constexpr NumberList invalidList() {
    NumberList list;
    list.valid = false;
    return list;
}

// Items are "N", "N-M" (N up to M) or "N xC" (N, C times), separated by ", "; "-" alone is
// the empty list.
constexpr NumberList expandNotation(std::string_view notation) {
    NumberList list;
    // Tested on the whole text, since elsewhere "-" joins the two ends of a run. An empty text is
    // not an empty list: it fails at the first `readNumber`.
    if (notation == "-") return list;
    std::size_t pos = 0;
    while (true) {
        std::uint32_t first = 0;
        if (!readNumber(notation, pos, first)) return invalidList();
        // A plain "N" is handled as the run N to N taken once, so one loop below serves all three
        // forms of item.
        std::uint32_t last = first;
        std::uint32_t times = 1;
        // A run and a repeat exclude each other. In "1-3 x2" the run is read, then " x2" stands
        // where ", " is expected and the list is invalid.
        if (skipToken(notation, pos, "-")) {
            if (!readNumber(notation, pos, last) || last < first) return invalidList();
        } else if (skipToken(notation, pos, " x")) {
            if (!readNumber(notation, pos, times) || times == 0) return invalidList();
        }
        // Worked out in 64 bits: "0-999999" has 1000000 values, and a repeat may reach 999999,
        // beyond what 32 bits could hold if the two were ever combined.
        const std::uint64_t added = std::uint64_t{last - first + 1} * times;
        // Checked before anything is stored, so the array cannot overrun. `count` never exceeds
        // `kMaxFields`, so the subtraction cannot wrap.
        if (added > kMaxFields - list.count) return invalidList();
        // "1, 0 x2, 2, 0 x12" adds 1, 2, 1 and 12 numbers, which makes the 16 fields of form 500.
        for (std::uint32_t value = first; value <= last; ++value) {
            for (std::uint32_t i = 0; i < times; ++i) list.values[list.count++] = value;
        }
        if (pos == notation.size()) return list;
        // After a separator another number must follow, so a list ending in ", " fails in the next
        // round.
        if (!skipToken(notation, pos, ", ")) return invalidList();
    }
}

// ---- Compile-time checks of the table ----

constexpr bool isKnownKind(std::uint32_t code) {
    // The known kinds are listed because their codes have gaps: there are ten kinds, yet the rows
    // use codes up to 15. A new kind must be added here before a row can use it.
    constexpr std::array kKnown = {FieldKind::Text,      FieldKind::UpperAll, FieldKind::UpperFirst,
                                   FieldKind::WebAddress, FieldKind::Date,    FieldKind::YesNo,
                                   FieldKind::Telephone,  FieldKind::Email,   FieldKind::FileLink,
                                   FieldKind::Time};
    return std::find(kKnown.begin(), kKnown.end(), static_cast<FieldKind>(code)) != kKnown.end();
}

constexpr bool labelsFit(const FormRow& row) {
    const NumberList labels = expandNotation(row.labels);
    // Repeated labels are allowed, as form 542 uses the same four for each of its ten people. Only
    // their number and range are checked.
    if (!labels.valid || labels.count != row.fieldCount) return false;
    return std::all_of(labels.values.begin(), labels.values.begin() + labels.count,
                       [](std::uint32_t id) { return id >= 1000 && id <= 5020; });
}

constexpr bool kindsFit(const FormRow& row) {
    const NumberList kinds = expandNotation(row.kinds);
    return kinds.valid && kinds.count == row.fieldCount &&
           std::all_of(kinds.values.begin(), kinds.values.begin() + kinds.count, isKnownKind);
}

// Hidden positions ascend strictly and name existing fields.
constexpr bool hiddenFit(const FormRow& row) {
    // An empty list is legal here, so `valid` alone separates "-" from notation that cannot be
    // read.
    const NumberList hidden = expandNotation(row.hidden);
    if (!hidden.valid) return false;
    // Starting at 0 also refuses position 0, as positions count from 1. With 15 fields "3, 6, 9,
    // 12, 15" passes, while "3, 3" and "16" fail.
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < hidden.count; ++i) {
        if (hidden.values[i] <= previous || hidden.values[i] > row.fieldCount) return false;
        previous = hidden.values[i];
    }
    return true;
}

constexpr bool rowIsWellFormed(const FormRow& row) {
    // The limits on ids and name strings are those of the present table. A form outside them needs
    // them widened along with its row.
    return row.id >= 500 && row.id <= 542 && row.nameString >= 10000 && row.nameString <= 10043 &&
           row.fieldCount >= 1 && row.fieldCount <= kMaxFields &&
           row.headerFieldCount <= row.fieldCount && labelsFit(row) && kindsFit(row) &&
           hiddenFit(row);
}

// Compares each pair once, 903 pairs for 43 rows. `key` picks the member to compare, and must be
// usable at compile time.
template <typename Key>
constexpr bool allDistinct(Key key) {
    for (std::size_t i = 0; i < kFormRows.size(); ++i) {
        for (std::size_t j = i + 1; j < kFormRows.size(); ++j) {
            if (key(kFormRows[i]) == key(kFormRows[j])) return false;
        }
    }
    return true;
}

// 43 distinct ids within 500 to 542 use up that whole range. Another row therefore needs both this
// number and the id limit in `rowIsWellFormed` raised.
static_assert(kFormRows.size() == 43);
static_assert(std::all_of(kFormRows.begin(), kFormRows.end(), rowIsWellFormed),
              "a built-in form row does not match its field count or holds an unknown value");
// `findBuiltInForm` returns the first match, so a second form with the same id could never be
// found by it.
static_assert(allDistinct([](const FormRow& row) { return row.id; }), "form id given twice");
static_assert(allDistinct([](const FormRow& row) { return row.nameString; }),
              "form name string given twice");

// ---- Building the forms ----

CardForm buildForm(const FormRow& row) {
    // `valid` is not looked at again, because the assertions above have proved it for the rows of
    // `kFormRows`. A row from anywhere else would need `rowIsWellFormed` first.
    const NumberList labels = expandNotation(row.labels);
    const NumberList kinds = expandNotation(row.kinds);
    const NumberList hidden = expandNotation(row.hidden);

    CardForm form;
    form.id = row.id;
    form.nameString = row.nameString;
    form.icon = row.icon;
    form.headerFieldCount = row.headerFieldCount;
    form.fields.reserve(row.fieldCount);
    for (std::uint32_t i = 0; i < row.fieldCount; ++i) {
        FormField field;
        // Unique within its form only: form 500 has fields 501 to 516 and form 501 has 502 to 511,
        // so a field id means something only together with its form.
        field.id = row.id + 1 + i;
        field.labelString = labels.values[i];
        field.kind = static_cast<FieldKind>(kinds.values[i]);
        // `i` counts from 0 and the hidden positions from 1. In form 500 the "3" marks index 2,
        // the field with id 503 and label 1002.
        field.hidden = hidden.contains(i + 1);
        form.fields.push_back(std::move(field));
    }
    return form;
}

const std::vector<CardForm>& builtInForms() {
    // A local static is built by the first call, even when several threads arrive together, and
    // later calls share it. The vector never changes afterwards, so pointers to its forms stay
    // good while the program runs.
    static const std::vector<CardForm> forms = [] {
        std::vector<CardForm> built;
        built.reserve(kFormRows.size());
        for (const FormRow& row : kFormRows) built.push_back(buildForm(row));
        return built;
    }();
    return forms;
}

}  // namespace

std::size_t builtInFormCount() {
    // Taken from the table, so counting does not build the forms. It equals the size of the built
    // vector, which has one form per row.
    return kFormRows.size();
}

const CardForm* builtInFormAt(std::size_t index) {
    const std::vector<CardForm>& forms = builtInForms();
    // The index follows the table, not the ids: index 40 is form 511, which stands after form 540.
    // An index past the end gives null.
    return index < forms.size() ? &forms[index] : nullptr;
}

const CardForm* findBuiltInForm(std::uint32_t id) {
    const std::vector<CardForm>& forms = builtInForms();
    // Searched, as `id - 500` would not be the index: 529 stands before 525, for example. An id
    // that is not built in gives null, which lets `FormCatalog::findForm` go on to the custom
    // forms.
    const auto it = std::find_if(forms.begin(), forms.end(),
                                 [id](const CardForm& form) { return form.id == id; });
    return it != forms.end() ? &*it : nullptr;
}

}  // namespace stashfolio::forms
