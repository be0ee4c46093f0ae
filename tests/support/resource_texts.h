#pragma once
// The string table of the resource library beside the test binary, loaded at run time as the
// programs load it: tests compare what the program shows with the table's real texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/resource_strings.h"

namespace stashfolio::testing {

inline const platform::ResourceStrings& resourceStrings() {
    static const std::unique_ptr<const platform::ResourceStrings> strings = platform::ResourceStrings::load();
    if (!strings) {
        std::cerr << "no " << platform::kResourceLibraryFileName << " beside the test binary\n";
        std::abort();
    }
    return *strings;
}

// The table's text of id; empty when it has none.
inline std::string resourceText(std::uint32_t id) { return resourceStrings().text(id); }

}  // namespace stashfolio::testing
