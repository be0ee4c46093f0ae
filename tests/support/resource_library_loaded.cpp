// The resource library's compiled-in menus and artwork register themselves when the library is
// loaded. The program loads it at start-up; test binaries that read them without the program
// add this file, which loads the library once before the tests run.

#include <gtest/gtest.h>

#include "support/resource_texts.h"

namespace stashfolio::testing {
namespace {

class ResourceLibraryLoaded : public ::testing::Environment {
public:
    void SetUp() override { resourceStrings(); }
};

const auto* const kLoaded = ::testing::AddGlobalTestEnvironment(new ResourceLibraryLoaded);

}  // namespace
}  // namespace stashfolio::testing
