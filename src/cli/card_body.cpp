#include "cli/card_body.h"

#include "cli/texts.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

constexpr std::uint32_t kTooLargeText = 508;

std::string refusal(const CardBody& body, const forms::EncodeResult& result) {
    switch (result.problem) {
        case forms::EncodeProblem::ValueTooLong:
            return "the value of field '" + fieldLabel(*body.fields[result.fieldIndex].field) + "' is longer than " +
                   std::to_string(forms::kMaxValueBytes) + " bytes";
        case forms::EncodeProblem::FileNameTooLong:
            return "a file name of the card is longer than " + std::to_string(forms::kMaxFileNameUnits) +
                   " characters";
        case forms::EncodeProblem::TooManyFields:
        case forms::EncodeProblem::NoFormField:
        case forms::EncodeProblem::PayloadTooLarge:
        case forms::EncodeProblem::None: break;
    }
    return resourceText(kTooLargeText);
}

}  // namespace

void wipeBytes(std::vector<std::uint8_t>& bytes) {
    // Must precede clear(), after which size() is 0 and nothing would be overwritten.
    store::secureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

CardBody readCardBody(const forms::CardForm& form, const store::CardRecord& record,
                      const std::vector<std::uint8_t>& payload) {
    return forms::decodeCard(form, payload, forms::mediaFlagsOf(record));
}

CardBody emptyCardBody(const forms::CardForm& form) { return forms::decodeCard(form, {}); }

Result<std::vector<std::uint8_t>> buildPayload(const CardBody& body) {
    forms::EncodeResult encoded = forms::encodeCard(body);
    if (!encoded.ok()) return fail(ExitCode::Failure, refusal(body, encoded));
    return std::move(encoded.payload);
}

}  // namespace stashfolio::cli
