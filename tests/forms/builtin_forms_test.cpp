#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "forms/card_forms.h"
#include "forms/predefined_categories.h"
#include "support/resource_texts.h"

namespace stashfolio::forms {
namespace {

// What the user is offered, form by form, in the order of the list.
struct ListedForm {
    std::uint32_t id;
    std::uint32_t nameString;
    std::uint32_t icon;
    std::size_t fieldCount;
    std::uint16_t headerFieldCount;
    std::vector<std::size_t> hiddenPositions;  // 1-based
};

// The rows are compared by position, so their order is part of what is tested, and a new form must
// be entered at its place in the program's table. {500, 10000, 110, 16, 2, {3}} reads: form 500,
// name text 10000, icon 110, 16 fields, 2 of them header fields, the third field hidden. The list
// is built on the first call and shared afterwards.
const std::vector<ListedForm>& listedForms() {
    static const std::vector<ListedForm> forms = {
        {500, 10000, 110, 16, 2, {3}},  {501, 10001, 64, 10, 1, {6}},
        {502, 10002, 61, 13, 1, {5}},   {503, 10003, 30, 33, 3, {}},
        {504, 10004, 20, 13, 0, {}},    {505, 10005, 47, 25, 1, {}},
        {506, 10006, 57, 22, 1, {4}},   {507, 10007, 79, 16, 1, {6}},
        {508, 10008, 86, 17, 5, {}},    {509, 10009, 76, 10, 2, {3}},
        {510, 10010, 98, 5, 1, {2}},    {512, 10011, 50, 3, 0, {}},
        {513, 10012, 17, 11, 1, {3}},   {514, 10013, 108, 17, 0, {}},
        {515, 10014, 5, 8, 0, {5}},     {516, 10015, 97, 13, 2, {}},
        {517, 10016, 28, 18, 4, {}},    {518, 10017, 63, 12, 1, {}},
        {519, 10018, 18, 8, 1, {}},     {520, 10019, 62, 3, 2, {}},
        {521, 10020, 31, 15, 2, {}},    {522, 10021, 11, 16, 3, {9}},
        {523, 10024, 41, 27, 4, {}},    {524, 10025, 2, 24, 2, {}},
        {529, 10028, 25, 16, 2, {}},    {525, 10022, 1, 26, 5, {}},
        {526, 10023, 1, 38, 4, {}},     {527, 10026, 42, 15, 0, {}},
        {528, 10027, 78, 13, 0, {}},    {530, 10029, 21, 13, 3, {}},
        {531, 10030, 56, 14, 2, {}},    {532, 10031, 24, 17, 1, {}},
        {533, 10034, 101, 17, 2, {}},   {534, 10035, 65, 31, 1, {3}},
        {535, 10036, 57, 10, 1, {3}},   {536, 10037, 73, 13, 1, {}},
        {537, 10038, 29, 27, 1, {}},    {538, 10039, 100, 29, 1, {}},
        {539, 10040, 48, 15, 2, {}},    {540, 10041, 67, 23, 0, {}},
        {511, 10033, 81, 21, 0, {}},    {541, 10042, 57, 15, 0, {3, 6, 9, 12, 15}},
        {542, 10043, 30, 40, 0, {}},
    };
    return forms;
}

// Collects pointers to the entries themselves, not copies. Its callers follow them without a null
// check, as indexes below builtInFormCount() have a form.
std::vector<const CardForm*> allBuiltInForms() {
    std::vector<const CardForm*> forms;
    for (std::size_t i = 0; i < builtInFormCount(); ++i) forms.push_back(builtInFormAt(i));
    return forms;
}

// A missing form gives the largest size_t, which no real place equals. Should two forms compared
// as neighbours both be missing, the test still fails: the largest value plus 1 wraps to 0.
std::size_t listIndexOf(std::uint32_t id) {
    for (std::size_t i = 0; i < builtInFormCount(); ++i) {
        if (builtInFormAt(i)->id == id) return i;
    }
    return std::numeric_limits<std::size_t>::max();
}

// Counts from 1 to match the reference list: in form 500 the field at index 2 is hidden, which
// gives {3}.
std::vector<std::size_t> hiddenPositionsOf(const CardForm& form) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < form.fields.size(); ++i) {
        if (form.fields[i].hidden) positions.push_back(i + 1);
    }
    return positions;
}

std::vector<FieldKind> kindsOf(const CardForm& form) {
    std::vector<FieldKind> kinds;
    for (const FormField& field : form.fields) kinds.push_back(field.kind);
    return kinds;
}

std::vector<std::uint32_t> labelsOf(const CardForm& form) {
    std::vector<std::uint32_t> labels;
    for (const FormField& field : form.fields) labels.push_back(field.labelString);
    return labels;
}

// Appends the group `times` times, so 0 gives an empty list. Calls with a brace list must name T,
// because the compiler cannot deduce it from one.
template <typename T>
std::vector<T> repeated(const std::vector<T>& group, std::size_t times) {
    std::vector<T> all;
    for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Strings the parts together in the order given, so a form with a repeating block can be written
// as head, repeated block and tail.
template <typename T>
std::vector<T> joined(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> all;
    for (const std::vector<T>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- The table ----

TEST(BuiltInForms, AreTheListedFormsInTheListedOrder) {
    const std::vector<ListedForm>& listed = listedForms();
    ASSERT_EQ(builtInFormCount(), listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE("form " + std::to_string(listed[i].id));
        const CardForm* form = builtInFormAt(i);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->id, listed[i].id);
        EXPECT_EQ(form->nameString, listed[i].nameString);
        // Built-in forms are named through `nameString` alone; custom forms carry their text in
        // `name`.
        EXPECT_TRUE(form->name.empty());
        EXPECT_EQ(form->icon, listed[i].icon);
        EXPECT_EQ(form->fields.size(), listed[i].fieldCount);
        EXPECT_EQ(form->headerFieldCount, listed[i].headerFieldCount);
        EXPECT_EQ(hiddenPositionsOf(*form), listed[i].hiddenPositions);
    }
}

// Sorting the table by id would put 511 at index 11 and 529 behind 528. The places to keep are 40
// for 511, right behind 540, and the run 524, 529, 525.
TEST(BuiltInForms, KeepTheirListedPlaceWhereItBreaksIdOrder) {
    EXPECT_EQ(listIndexOf(511), 40u);
    EXPECT_EQ(listIndexOf(511), listIndexOf(540) + 1);
    EXPECT_EQ(listIndexOf(529), listIndexOf(524) + 1);
    EXPECT_EQ(listIndexOf(525), listIndexOf(529) + 1);
    EXPECT_EQ(listIndexOf(542), builtInFormCount() - 1);
}

// Form 500 with its 16 fields uses the field ids 501 to 516, which are also ids of other forms,
// and form 501 starts its own fields at 502. A field id therefore identifies a field only together
// with its form.
TEST(BuiltInForms, NumberTheirFieldsOnFromTheFormId) {
    for (const CardForm* form : allBuiltInForms()) {
        SCOPED_TRACE("form " + std::to_string(form->id));
        for (std::size_t i = 0; i < form->fields.size(); ++i) {
            EXPECT_EQ(form->fields[i].id, form->id + 1 + i);
        }
    }
}

TEST(BuiltInForms, HaveOneToFiftyFieldsAndNoMoreHeaderFieldsThanFields) {
    for (const CardForm* form : allBuiltInForms()) {
        SCOPED_TRACE("form " + std::to_string(form->id));
        EXPECT_GE(form->fields.size(), 1u);
        EXPECT_LE(form->fields.size(), kMaxFields);
        EXPECT_LE(form->headerFieldCount, form->fields.size());
    }
}

// A secret is plain text with the hidden flag; no link or date is ever masked.
TEST(BuiltInForms, HideOnlyPlainTextFields) {
    for (const CardForm* form : allBuiltInForms()) {
        for (const FormField& field : form->fields) {
            if (field.hidden) {
                EXPECT_EQ(field.kind, FieldKind::Text) << "field " << field.id;
            }
        }
    }
}

TEST(BuiltInForms, GiveTheListedKindsFieldByField) {
    // One letter per kind keeps the long lists readable.
    constexpr FieldKind T = FieldKind::Text;
    constexpr FieldKind A = FieldKind::UpperAll;
    constexpr FieldKind F = FieldKind::UpperFirst;
    constexpr FieldKind W = FieldKind::WebAddress;
    constexpr FieldKind D = FieldKind::Date;
    constexpr FieldKind Y = FieldKind::YesNo;
    constexpr FieldKind P = FieldKind::Telephone;
    constexpr FieldKind E = FieldKind::Email;
    struct Case {
        std::uint32_t formId;
        std::vector<FieldKind> kinds;
    };
    // The repeated blocks add up to the field counts in the reference list: form 526 has 4 + 4 * 8
    // + 2 = 38 fields, form 538 has 11 + 18 = 29, form 540 has 18 + 5 = 23 and form 542 has 10 * 4
    // = 40.
    const std::vector<Case> cases = {
        {500, {A, T, T, F, T, T, T, T, T, T, T, T, T, T, T, T}},
        {503, {F, F, A, P, E, P, P, P, P, P, P, P, P, T, E, E, W,
               A, A, A, F, A, P, A, A, A, D, A, D, A, A, A, A}},
        {508, {A, F, T, A, T, T, T, F, F, F, T, T, T, T, A, A, A}},
        {510, {F, T, F, T, F}},
        {513, {W, T, T, T, T, A, F, F, F, T, E}},
        {524, {A, T, A, T, T, T, F, T, F, F, F, F, T, F, F, F, F, F, T, T, T, T, Y, T}},
        {526, joined<FieldKind>({{A, T, F, T}, repeated<FieldKind>({A, T, T, A, T, T, T, T}, 4),
                                 {Y, T}})},
        {538, joined<FieldKind>({{T, T, T, Y, Y, F, F, F, A, A, A},
                                 repeated<FieldKind>({F}, 18)})},
        {540, joined<FieldKind>({repeated<FieldKind>({T}, 18), {A, T, T, T, W}})},
        {542, repeated<FieldKind>({A, E, P, P}, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.formId));
        const CardForm* form = findBuiltInForm(c.formId);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(kindsOf(*form), c.kinds);
    }
}

TEST(BuiltInForms, GiveTheListedLabelsFieldByField) {
    struct Case {
        std::uint32_t formId;
        std::vector<std::uint32_t> labels;
    };
    // Labels may repeat within a form: 531 ends with 4011 three times, and 533 with the pair 4207,
    // 4208 four times. Forms share them too, as 1303, 1305 and 1314 appear in both 503 and 542.
    // Code that has to tell the fields of a form apart must go by id, not by label.
    const std::vector<Case> cases = {
        {501, {1102, 1103, 1101, 1109, 1110, 1104, 1105, 1106, 1107, 1108}},
        {503, {1300, 1301, 1302, 1303, 1314, 1304, 1305, 1306, 1307, 1308, 1309,
               1310, 1311, 1313, 1315, 1316, 1317, 1318, 1319, 1320, 1321, 1328,
               1312, 1322, 1323, 1324, 1329, 1331, 1330, 1332, 1325, 1326, 1327}},
        {526, joined<std::uint32_t>(
                  {{3600, 3601, 3602, 3603},
                   repeated<std::uint32_t>({3604, 3605, 3606, 3607, 3608, 3609, 3608, 3610}, 4),
                   {3611, 3612}})},
        {531, {4009, 4000, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4010, 4008, 4011, 4011,
               4011}},
        {533, {4200, 4210, 4209, 4201, 4202, 4203, 4204, 4205, 4206, 4207, 4208, 4207, 4208,
               4207, 4208, 4207, 4208}},
        {540, {4900, 4911, 4902, 4903, 4901, 4904, 4905, 4906, 4909, 4910, 4907, 4908,
               4912, 4921, 4914, 4913, 4918, 4915, 4916, 4917, 4919, 4920, 4922}},
        {511, {5008, 5001, 5018, 5005, 5017, 5003, 5016, 5010, 5009, 5007, 5004,
               5020, 5012, 5014, 5002, 5015, 5019, 5000, 5013, 5006, 5011}},
        {542, repeated<std::uint32_t>({1333, 1314, 1303, 1305}, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("form " + std::to_string(c.formId));
        const CardForm* form = findBuiltInForm(c.formId);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(labelsOf(*form), c.labels);
    }
}

TEST(BuiltInForms, WebLoginsRepeatAddressUserAndPasswordFiveTimes) {
    const CardForm* form = findBuiltInForm(541);
    ASSERT_NE(form, nullptr);
    // Needed before the indexing below, which reaches up to index 14.
    ASSERT_EQ(form->fields.size(), 15u);
    const std::set<std::uint32_t> firstLogin = {form->fields[0].labelString,
                                                form->fields[1].labelString,
                                                form->fields[2].labelString};
    EXPECT_EQ(firstLogin.size(), 3u);
    for (std::size_t login = 0; login < 5; ++login) {
        SCOPED_TRACE("login " + std::to_string(login + 1));
        // The last login has `login` 4 and covers the indexes 12 to 14. The ids of form 541 start
        // at 542, so its last field has 542 + 12 + 2 = 556, the id checked at the end.
        const FormField* group = &form->fields[3 * login];
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(group[i].id, 542 + 3 * login + i);
            EXPECT_EQ(group[i].labelString, form->fields[i].labelString);
        }
        EXPECT_EQ(group[0].kind, FieldKind::WebAddress);
        EXPECT_FALSE(group[0].hidden);
        EXPECT_FALSE(group[1].hidden);
        EXPECT_TRUE(group[2].hidden);
    }
    EXPECT_EQ(form->fields.back().id, 556u);
}

// ---- Lookup ----

TEST(BuiltInForms, AreFoundByIdAsTheFormAtTheirPlace) {
    // Comparing pointers shows that the lookup hands out the table's own entry. It also catches a
    // duplicate id, since one lookup cannot give both forms.
    for (std::size_t i = 0; i < builtInFormCount(); ++i) {
        const CardForm* form = builtInFormAt(i);
        EXPECT_EQ(findBuiltInForm(form->id), form) << "form " << form->id;
    }
}

TEST(BuiltInForms, GiveNothingOutsideTheTable) {
    // 499 and 543 lie just outside the ids in use, 10000 is the name text of form 500, and 1000 is
    // an id that custom forms have. Lookup by id and by index both answer null here.
    for (const std::uint32_t id : {0u, 1u, 499u, 543u, 999u, 1000u, 10000u,
                                   std::numeric_limits<std::uint32_t>::max()}) {
        EXPECT_EQ(findBuiltInForm(id), nullptr) << "id " << id;
    }
    EXPECT_EQ(builtInFormAt(builtInFormCount()), nullptr);
    EXPECT_EQ(builtInFormAt(std::numeric_limits<std::size_t>::max()), nullptr);
}

// A ready-made category hands its form to every new card made in it: it must be one there is.
TEST(PredefinedCategories, EachOffersABuiltInFormOrNone) {
    std::size_t withForm = 0;
    for (std::size_t i = 0; i < kPredefinedCategoryCount; ++i) {
        const PredefinedCategory* entry = predefinedCategoryAt(i);
        ASSERT_NE(entry, nullptr) << "entry " << i;
        if (entry->defaultForm == 0) continue;
        ++withForm;
        EXPECT_NE(findBuiltInForm(entry->defaultForm), nullptr) << "entry " << i << ", form " << entry->defaultForm;
    }
    EXPECT_GT(withForm, 0u);  // the table has at least one, which the check above reached
    EXPECT_EQ(predefinedCategoryAt(kPredefinedCategoryCount), nullptr);
}

// ---- Their texts in the resource library ----

// Texts that the program copies into fixed 64-byte buffers must fit them.
void expectShortText(std::uint32_t stringId) {
    // size() counts bytes, so 63 leaves one for the closing zero of a 64-byte buffer. The checks
    // do not stop the test, so one run reports each string that is empty or too long.
    const std::string text = testing::resourceText(stringId);
    EXPECT_GT(text.size(), 0u) << "string " << stringId;
    EXPECT_LE(text.size(), 63u) << "string " << stringId;
}

TEST(BuiltInFormTexts, EveryNameAndLabelIsAShortNonEmptyString) {
    for (const CardForm* form : allBuiltInForms()) {
        expectShortText(form->nameString);
        for (const FormField& field : form->fields) expectShortText(field.labelString);
    }
}

TEST(BuiltInFormTexts, NoTwoFormsShareAName) {
    std::set<std::string> names;
    for (const CardForm* form : allBuiltInForms()) {
        // Texts are compared rather than string numbers, because two numbers could carry the same
        // text. An empty text stops the test first, or two of them would be reported as a shared
        // name.
        const std::string name = testing::resourceText(form->nameString);
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(names.insert(name).second) << "name \"" << name << "\" given twice";
    }
}

// ---- The catalog of a wallet's forms ----

CardForm customForm(std::uint32_t id, const std::string& name) {
    // A minimal form, told apart by id and name. Its one field has id 1, which, unlike in a
    // built-in form, has no tie to the form id.
    CardForm form;
    form.id = id;
    form.name = name;
    form.icon = kCustomFormIcon;
    FormField field;
    field.id = 1;
    field.label = "Label";
    form.fields.push_back(field);
    return form;
}

TEST(FormCatalog, HoldsNoCustomFormsAtFirst) {
    const FormCatalog catalog;
    EXPECT_EQ(catalog.customFormCount(), 0u);
    EXPECT_EQ(catalog.customFormAt(0), nullptr);
    EXPECT_EQ(catalog.findCustomForm(1000), nullptr);
    EXPECT_EQ(catalog.formsForChoice().size(), builtInFormCount());
}

TEST(FormCatalog, KeepsCustomFormsInFileOrder) {
    FormCatalog catalog;
    // The ids 1002, 1000, 1001 come out in just this order, so the catalog does not sort by id.
    catalog.setCustomForms({customForm(1002, "Boat"), customForm(1000, "Bicycle"),
                            customForm(1001, "Garden")});
    ASSERT_EQ(catalog.customFormCount(), 3u);
    EXPECT_EQ(catalog.customFormAt(0)->name, "Boat");
    EXPECT_EQ(catalog.customFormAt(1)->name, "Bicycle");
    EXPECT_EQ(catalog.customFormAt(2)->name, "Garden");
    EXPECT_EQ(catalog.customFormAt(3), nullptr);
}

TEST(FormCatalog, FindsTheFirstCustomFormWithAnId) {
    FormCatalog catalog;
    catalog.setCustomForms(
        {customForm(1000, "First"), customForm(1001, "Second"), customForm(1001, "Again")});
    ASSERT_NE(catalog.findCustomForm(1001), nullptr);
    EXPECT_EQ(catalog.findCustomForm(1001)->name, "Second");
    EXPECT_EQ(catalog.findCustomForm(1002), nullptr);
}

TEST(FormCatalog, LooksForBuiltInFormsBeforeCustomOnes) {
    FormCatalog catalog;
    catalog.setCustomForms({customForm(500, "Shadow"), customForm(1000, "Own")});
    // A custom form may have a built-in id, but asking for 500 still gives the built-in one. An id
    // that the table lacks, like 1000, goes on to the custom forms.
    EXPECT_EQ(catalog.findForm(500), findBuiltInForm(500));
    ASSERT_NE(catalog.findForm(1000), nullptr);
    EXPECT_EQ(catalog.findForm(1000)->name, "Own");
    EXPECT_EQ(catalog.findForm(1001), nullptr);
}

TEST(FormCatalog, ReplacesAndReleasesCustomFormsAsAWhole) {
    FormCatalog catalog;
    catalog.setCustomForms({customForm(1000, "Old"), customForm(1001, "Older")});
    // The second call drops the two old forms: the count is 1, not 3. The test looks forms up
    // again after each change and keeps no pointer across it.
    catalog.setCustomForms({customForm(1002, "New")});
    EXPECT_EQ(catalog.customFormCount(), 1u);
    EXPECT_EQ(catalog.findCustomForm(1000), nullptr);
    EXPECT_NE(catalog.findCustomForm(1002), nullptr);

    catalog.releaseCustomForms();
    EXPECT_EQ(catalog.customFormCount(), 0u);
    EXPECT_EQ(catalog.findForm(1002), nullptr);
    EXPECT_EQ(catalog.findForm(500), findBuiltInForm(500));
}

TEST(FormCatalog, OffersBuiltInFormsInTableOrderThenCustomFormsInFileOrder) {
    FormCatalog catalog;
    catalog.setCustomForms({customForm(1005, "Later id first"), customForm(1000, "Earlier id")});
    const std::vector<const CardForm*> choice = catalog.formsForChoice();
    // Built-in forms fill the indexes below builtInFormCount(), so the first custom form sits at
    // exactly that index. 1005 stays ahead of 1000 because ids do not matter here.
    ASSERT_EQ(choice.size(), builtInFormCount() + 2);
    for (std::size_t i = 0; i < builtInFormCount(); ++i) EXPECT_EQ(choice[i], builtInFormAt(i));
    EXPECT_EQ(choice[builtInFormCount()], catalog.customFormAt(0));
    EXPECT_EQ(choice[builtInFormCount() + 1], catalog.customFormAt(1));
}

}  // namespace
}  // namespace stashfolio::forms
