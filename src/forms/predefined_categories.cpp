#include "forms/predefined_categories.h"

#include <array>

namespace stashfolio::forms {
namespace {

// Names run from string 11000 on, with 11042 left out; a form is a built-in form id, 0 for none.
constexpr std::array<PredefinedCategory, kPredefinedCategoryCount> kTable{{
    {11000, 87, 0},  {11001, 21, 0},  {11002, 11, 0},  {11003, 22, 0},  {11004, 59, 0},
    {11005, 30, 0},  {11006, 45, 0},  {11007, 45, 0},  {11008, 100, 0}, {11009, 111, 0},
    {11010, 68, 0},  {11011, 73, 0},  {11012, 88, 0},  {11013, 11, 0},  {11014, 48, 0},
    {11015, 88, 0},  {11016, 113, 0}, {11017, 7, 0},   {11018, 67, 0},  {11019, 83, 0},
    {11020, 9, 0},   {11021, 77, 0},  {11022, 96, 0},  {11023, 86, 0},  {11024, 57, 0},
    {11025, 11, 0},  {11026, 100, 0}, {11027, 113, 0}, {11028, 45, 0},  {11029, 4, 0},
    {11030, 11, 0},  {11031, 69, 0},  {11032, 3, 0},   {11033, 50, 0},  {11034, 3, 0},
    {11035, 18, 0},  {11036, 85, 0},  {11037, 81, 0},  {11038, 88, 0},  {11039, 107, 0},
    {11040, 0, 531},  {11041, 112, 0}, {11043, 1, 0},   {11044, 1, 0},   {11045, 113, 0},
    {11046, 22, 0},  {11047, 45, 0},  {11048, 64, 0},  {11049, 1, 0},   {11050, 46, 0},
}};

}  // namespace

const PredefinedCategory* predefinedCategoryAt(std::size_t index) {
    return index < kTable.size() ? &kTable[index] : nullptr;
}

}  // namespace stashfolio::forms
