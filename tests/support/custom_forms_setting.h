#pragma once
// A wallet's custom-forms setting that turns custom forms on and names a forms file.

#include <string_view>

#include "store/settings_blocks.h"

namespace stashfolio::testing {

inline store::CustomFormsSetting customFormsNaming(std::u16string_view name) {
    store::CustomFormsSetting setting{};
    setting[store::customforms::kUse] = 1;
    for (std::size_t i = 0; i < name.size(); ++i) {
        setting[1 + i / 2] |= static_cast<std::uint32_t>(name[i]) << (16 * (i % 2));
    }
    return setting;
}

}  // namespace stashfolio::testing
