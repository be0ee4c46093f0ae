#pragma once
// A wallet with one category and a custom card form whose fields cover what the card pane
// treats differently: header fields, hidden fields, empty values and a web address.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/card_forms.h"
#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/wallet_fixture.h"
#include "store/wallet_records.h"
#include "support/resource_texts.h"

namespace stashfolio::testing {

namespace card_offset = store::format::card;

inline constexpr std::uint32_t kFixtureForm = 1000;
inline constexpr std::uint32_t kPlainForm = 1001;

// Fields 0-2 are header fields; 1 and 4 are secret; 2 and 5 are left empty by fixtureValues.
inline forms::CardForm fixtureForm() {
    using forms::FieldKind;
    forms::CardForm form{kFixtureForm, 0, "Fixture", forms::kCustomFormIcon, 3, {}};
    form.fields = {
        {2001, 0, "Bank", FieldKind::Text, false},
        {2002, 0, "PIN", FieldKind::Text, true},
        {2003, 0, "Branch", FieldKind::Text, false},
        {2004, 0, "User", FieldKind::Text, false},
        {2005, 0, "Password", FieldKind::Text, true},
        {2006, 0, "Memo", FieldKind::Text, false},
        {2007, 0, "Web", FieldKind::WebAddress, false},
    };
    return form;
}

inline forms::CardForm plainForm() {
    forms::CardForm form{kPlainForm, 0, "Plain", forms::kCustomFormIcon, 0, {}};
    form.fields = {{3001, 0, "Title", forms::FieldKind::Text, false},
                   {3002, 0, "Body", forms::FieldKind::Text, false}};
    return form;
}

// No header fields, so field 0 is the first row under the separator; both fields are web
// addresses under the same label, so their rows look alike.
inline constexpr std::uint32_t kTwoLinksForm = 1002;
inline forms::CardForm twoLinksForm() {
    forms::CardForm form{kTwoLinksForm, 0, "Links", forms::kCustomFormIcon, 0, {}};
    form.fields = {{3101, 0, "Site", forms::FieldKind::WebAddress, false},
                   {3102, 0, "Site", forms::FieldKind::WebAddress, false}};
    return form;
}

inline const std::vector<std::string> fixtureValues = {"First Bank", "1234", "", "alice", "s3cret", "", "example.org"};

inline std::string noStrings(std::uint32_t id) { return "#" + std::to_string(id); }

inline std::vector<std::uint8_t> payloadOf(const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
    store::PayloadBuffer payload;
    for (const auto& [id, text] : texts) EXPECT_TRUE(payload.addText(id, text));
    return {payload.data().begin(), payload.data().end()};
}

class CardWalletTest : public WalletTest {
protected:
    forms::FormCatalog forms;
    std::unique_ptr<store::WalletRecords> records;
    std::uint32_t category = 0;

    void SetUp() override {
        WalletTest::SetUp();
        host.texts[102] = "New card";
        createWallet();
        forms.setCustomForms({fixtureForm(), plainForm(), twoLinksForm()});
        records = std::make_unique<store::WalletRecords>(*wallet, forms);
        category = records->addCategory("Banking", kFixtureForm, 0, 3);
    }

    std::uint32_t writeRaw(store::CardRecord record, const std::vector<std::uint8_t>& payload) {
        record.setCategory(category);
        if (record.form() == 0) record.setForm(kFixtureForm);
        record.setPayloadLength(static_cast<std::uint32_t>(payload.size()));
        return records->writeCard(record, payload);
    }

    // The fixture card with its values, stored with the given layout.
    std::uint32_t writeFixtureCard(std::uint16_t layout = 0) {
        store::CardRecord record;
        record.setName(u"Current account");
        record.setU16(card_offset::kFieldLayout, layout);
        std::vector<std::pair<std::uint32_t, std::string>> items;
        const auto form = fixtureForm();
        for (std::size_t i = 0; i < form.fields.size(); ++i) items.emplace_back(form.fields[i].id, fixtureValues[i]);
        return writeRaw(record, payloadOf(items));
    }
};

}  // namespace stashfolio::testing
