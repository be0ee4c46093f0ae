#pragma once
// The reader of custom forms files (".ccd"): line-oriented text written by hand, in UTF-8 or
// in UTF-16LE, that defines card forms of the user's own. The file starts with the magic
// line; each form is a "<MyForm>" line, its name, its id, its header field count, up to 50
// field lines ("<id> <keyword> <label>") and an "<EndForm>" line. Lines end in CR LF; a ";"
// starts a comment; empty lines are skipped.
//
// The reader holds one line (512 bytes) at a time and reads the file twice: once to count the
// forms it will accept, once to fill a block of exactly that many. It never reads past the end
// of the file and holds nothing but the accepted forms, whatever the file contains.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_forms.h"

namespace stashfolio::forms {

enum class CustomFormsResult : std::uint32_t {
    Read = 0,         // every accepted form is held, possibly none
    CannotRead = 1,   // not a readable regular file, empty, or no memory for the forms
    NoMagic = 2,      // the first line does not start with the magic in either encoding
    SyntaxError = 3,  // a name, id, header count or field line is malformed
};

inline constexpr std::string_view kCustomFormsMagic = "<QuollSystemsStashfolioCustomForms.1>";
inline constexpr std::size_t kMaxFormsLineBytes = 512;

struct CustomForms {
    CustomFormsResult result = CustomFormsResult::CannotRead;
    std::vector<CardForm> forms;  // empty unless the result is Read
};

// Where the file's bytes come from, read front to back; the reader starts over for its
// second pass.
class FormsSource {
public:
    virtual ~FormsSource() = default;
    // Goes back to the first byte; false when that fails.
    virtual bool rewind() = 0;
    // Reads up to out.size() bytes; fewer only at the end (0 there); none when the read fails.
    virtual std::optional<std::size_t> read(std::span<std::uint8_t> out) = 0;
};

CustomForms readCustomForms(FormsSource& source);
CustomForms readCustomForms(std::span<const std::uint8_t> bytes);
// Opens the path for reading; anything but a regular file is CannotRead.
CustomForms readCustomFormsFile(const std::string& path);

}  // namespace stashfolio::forms
