#pragma once
// Texts of the resource library's string table and how the tool renders wallet values
// (form names and labels, field kinds, colours, date-times) for the user.

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/card_forms.h"
#include "store/datetime.h"

namespace stashfolio::cli {

// Whether the resource library, whose string table gives the texts below, could be loaded.
bool resourceTextsAvailable();
// The string table's text of the id; empty when the table has none or the library is missing.
std::string resourceText(std::uint32_t id);

std::string formName(const forms::CardForm& form);
std::string fieldLabel(const forms::FormField& field);
// "text", "url", "email", ...: the kind as the forms list shows it.
std::string_view fieldKindName(forms::FieldKind kind);

// "YYYY-MM-DD HH:MM:SS".
std::string formatDateTime(const store::DateTime& time);
// A 0x00BBGGRR colour as "#RRGGBB".
std::string formatColour(std::uint32_t colour);

// Text from a wallet made safe for a terminal: control characters (which could move the
// cursor or change colours) and invisible format characters (which could reorder the line or
// hide what a name holds) become "?"; newlines and tabs stay when keepLines is set. Bytes
// that are not UTF-8 become U+FFFD.
std::string printable(std::string_view text, bool keepLines = false);

// Characters, not bytes, of UTF-8 text: for lining up columns.
std::size_t displayWidth(std::string_view text);

}  // namespace stashfolio::cli
