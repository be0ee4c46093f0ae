#pragma once
// The plain-text export of a whole wallet. Every line ends the same way, CR LF unless the
// heading says otherwise, also the lines of a card's notes; the text is UTF-8:
//
//   <string 354 with the wallet's title>
//   <today's date in the long format>
//   (blank)
//   for each category, by name:
//     ---------------------------------------- (40 dashes)
//     <string 353 with the category's name and its number of cards, 25407 for one card>
//     ----------------------------------------
//     (blank)
//     for each card of it, by name:
//       [<card name>]
//       <label>: <value>     for each field with a value, in form order
//       <string 999>:        when the card has notes, then the notes as stored
//       (blank)
//
// A card with an empty payload gets string 351 and a blank line instead of its fields; a card
// of a form known nowhere gets no lines; an enciphered card without the wallet's key gets only
// its name line. A read of the wallet that fails ends the export (ReadFailed): none is made
// with a card or a value left out.
// Secret values are written in the clear.
//
// The export streams: it walks the wallet once for a small index (category and offset of each
// card), then reads one category's card records and one payload at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "forms/card_forms.h"
#include "store/file_system.h"
#include "store/wallet_file.h"

namespace stashfolio::interchange {

namespace export_text {
inline constexpr std::uint32_t kCardWithoutValues = 351;
inline constexpr std::uint32_t kAskOpen = 352;
inline constexpr std::uint32_t kCategoryHeading = 353;
inline constexpr std::uint32_t kCategoryHeadingOneCard = 25407;
inline constexpr std::uint32_t kTitle = 354;
inline constexpr std::uint32_t kNotesHeading = 999;
}  // namespace export_text

// Takes the next bytes of the export; false when they could not be written.
using ExportSink = std::function<bool(std::string_view bytes)>;
using ExportStrings = std::function<std::string(std::uint32_t id)>;

// A non-empty text followed by CR LF, and by a second CR LF with blankLine; an empty text
// writes one CR LF with blankLine and nothing without it. False when the sink failed.
bool writeLine(const ExportSink& sink, std::string_view text, bool blankLine);

enum class ExportResult {
    Written,
    NoCategory,   // the wallet has no category: nothing was written
    WriteFailed,  // the sink refused bytes; what it took so far is a part of the export
    ReadFailed,   // a read of the wallet failed (its cause is noted in the wallet); what the
                  // sink took so far is a part of the export
};

struct ExportHeading {
    std::string title;  // the wallet's file name without folder and extension
    std::string date;   // today, in the user's long date format
    std::string lineEnd = "\r\n";
};

// Passes the bytes on to sink with every line break in them (CR LF, a lone LF or a lone CR)
// written as lineEnd; a CR LF split between two calls is one break. Sink must outlive it.
ExportSink withLineEnds(std::string lineEnd, const ExportSink& sink);

ExportResult exportWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                          const ExportStrings& strings, const ExportHeading& heading, const ExportSink& sink);

enum class ExportFileResult {
    Written,
    NoCategory,     // nothing was written
    CannotCreate,   // no file could be made for the target
    WriteFailed,    // writing or syncing failed; the target is as it was
    ReadFailed,     // reading the wallet failed; the target is as it was
    CannotReplace,  // the written file could not take the target's place; the target is as it was
};

// Writes the export into a new file (readable by the user alone), syncs it and puts it in
// target's place, so that target is either as it was or the whole export; a failure leaves
// nothing beside it. The file layer's cause of a failure goes to cause, when given.
ExportFileResult exportWalletToFile(store::FileSystem& files, const std::string& target, store::WalletFile& wallet,
                                    const forms::FormCatalog& forms, const ExportStrings& strings,
                                    const ExportHeading& heading, store::FileError* cause = nullptr);

}  // namespace stashfolio::interchange
