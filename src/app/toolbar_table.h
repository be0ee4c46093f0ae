#pragma once
// The toolbar's entries, left to right: the command of each button and its image in the
// toolbar strip (bitmap 100), or a separator.

#include <array>

namespace stashfolio::app {

struct ToolbarEntry {
    enum class Style { Separator, Push, Check, DropDown };
    Style style;
    int image;    // index into the strip; -1 for a separator
    int command;  // 0 for a separator
};

inline constexpr int kToolbarImageCount = 18;
inline constexpr int kToolbarImageSize = 16;
// The lock button shows this image while the wallet is locked, its own otherwise.
inline constexpr int kLockedImage = 3;

inline constexpr std::array<ToolbarEntry, 23> kToolbarEntries = {{
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 0, 40502},   // new wallet
    {ToolbarEntry::Style::Push, 1, 40302},   // open wallet
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 2, 40020},   // lock or unlock
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 4, 40501},   // new category
    {ToolbarEntry::Style::Push, 5, 40500},   // new card
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 6, 40002},   // find
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 8, 57635},   // cut
    {ToolbarEntry::Style::Push, 9, 57634},   // copy
    {ToolbarEntry::Style::Push, 10, 57637},  // paste
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 7, 40200},   // delete
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Push, 11, 40402},  // properties
    {ToolbarEntry::Style::Check, 12, 40021}, // card edit mode
    {ToolbarEntry::Style::Separator, -1, 0},
    {ToolbarEntry::Style::Check, 13, 40005}, // show hidden field values
    {ToolbarEntry::Style::Push, 14, 40004},  // play the card's sound
    {ToolbarEntry::Style::DropDown, 15, 40007},  // card menu
}};

}  // namespace stashfolio::app
