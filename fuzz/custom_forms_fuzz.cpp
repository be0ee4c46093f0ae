// Reads arbitrary bytes as a custom forms file. The result is one of the four codes; forms are
// held only when the file was read, and each of them is one the reader may accept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "forms/custom_forms_file.h"
#include "store/text.h"

namespace {

using namespace stashfolio;

void require(bool condition) {
    if (!condition) std::abort();
}

bool fits(const std::string& text) { return store::utf8ToUtf16(text).size() <= 63; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const forms::CustomForms read = forms::readCustomForms(std::span<const std::uint8_t>(data, size));
    require(static_cast<std::uint32_t>(read.result) <= 3);
    require(read.result == forms::CustomFormsResult::Read || read.forms.empty());
    // Every accepted form takes at least its five lines.
    require(read.forms.size() <= size / 10 + 1);
    for (const auto& form : read.forms) {
        require(form.id >= forms::kFirstCustomFormId);
        require(!form.fields.empty() && form.fields.size() <= forms::kMaxFields);
        require(form.icon == forms::kCustomFormIcon && fits(form.name));
        for (const auto& field : form.fields) require(fits(field.label));
    }
    return 0;
}
