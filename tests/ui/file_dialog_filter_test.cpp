#include "ui/file_dialog_filter.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace stashfolio::ui {
namespace {

// Spaces around patterns are dropped, a description already ending in its patterns gets no second
// pair of parentheses, and an empty list becomes "*", which matches every file.
TEST(FileDialogFilterTest, JoinsTheDescriptionAndItsPatterns) {
    const struct {
        const char* description;
        const char* patterns;
        const char* filter;
    } cases[] = {
        {"Wallets", "*.stw", "Wallets (*.stw)"},
        {"Pictures", "*.jpg;*.png", "Pictures (*.jpg *.png)"},
        {"Pictures", " *.jpg ; *.png ", "Pictures (*.jpg *.png)"},
        {"Wallets (*.stw)", "*.stw", "Wallets (*.stw)"},
        {"All files", "", "All files (*)"},
        {"", "*.txt", "(*.txt)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileDialogFilter(c.description, c.patterns), c.filter) << c.description;
    }
}

}  // namespace
}  // namespace stashfolio::ui
