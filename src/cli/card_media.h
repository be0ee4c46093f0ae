#pragma once
// A card's picture and sound as the tool lists, replaces and writes them out. Their names and
// bytes (and the picture's format code) are items of the card's payload; the picture's
// placement and the sound's flags are in the card's record. A card has a picture while its
// placement is not 0, and a sound while bit 0 of its sound flags is set.
//
// The wallet keeps an item's length rounded up to a multiple of 4, with zero bytes after the
// data, and no other length: the bytes a card gives back are the file's bytes followed by
// those 0-3 zero bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/card_body.h"
#include "cli/context.h"
#include "cli/status.h"
#include "store/records.h"

namespace stashfolio::cli {

enum class Medium { Picture, Sound };

// Placements of a picture: 1-9 the cells of a three-by-three grid row by row, 10 tiled.
inline constexpr std::uint16_t kFirstPlacement = 1;
inline constexpr std::uint16_t kLastPlacement = 10;
// Where a newly chosen picture sits unless told otherwise: top right, as in the program.
inline constexpr std::uint16_t kNewPicturePlacement = 3;

struct AttachedFile {
    std::string name;
    std::uint16_t formatCode = 0;  // pictures only
    std::size_t storedSize = 0;    // padding included
};

struct CardMedia {
    std::optional<AttachedFile> picture;
    std::uint16_t placement = 0;
    std::optional<AttachedFile> sound;
    bool playOnOpen = false;
};

// The card's picture and sound as the body holds them (read with the record's flags).
CardMedia readCardMedia(const store::CardRecord& record, const CardBody& body);

// The stored bytes of the card's picture or sound; none when the card has none.
const std::vector<std::uint8_t>* storedMedium(const CardBody& body, Medium medium);

// A picture or sound file the user names, read whole. An empty file, one a card cannot hold,
// and anything but a regular file are refused.
struct MediaFile {
    std::string name;  // after the last '/'
    std::vector<std::uint8_t> bytes;
};
Result<MediaFile> readMediaFile(Context& context, const std::string& path);
// Refuses a file that the desktop program could not show as a picture, as the separate
// picture decoder beside the tool reads it.
Status checkPicture(const MediaFile& file);

// Gives the card the picture (its format code from the file name) at the placement, or the
// sound, in place of the one it had.
void attachPicture(CardBody& body, store::CardRecord& record, MediaFile file, std::uint16_t placement);
void attachSound(CardBody& body, store::CardRecord& record, MediaFile file, bool playOnOpen);
void detachMedium(CardBody& body, store::CardRecord& record, Medium medium);

// "JPEG" and so on for a format code; "other" for 0 or a code the program does not know.
std::string_view pictureFormatName(std::uint16_t code);

}  // namespace stashfolio::cli
