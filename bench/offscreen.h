#pragma once
// The benchmarks that need a QApplication run on the offscreen platform unless one is named.

#include <cstdlib>

namespace stashfolio::bench {

inline void useOffscreenPlatformUnlessNamed() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace stashfolio::bench
