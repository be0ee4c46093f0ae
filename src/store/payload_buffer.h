#pragma once
// Builds and reads the body of a card: a run of items, each an item id (u32), a length
// (u32, a multiple of 4, padding included) and that many data bytes. Texts are stored as
// UTF-16LE with their terminating 0 unit; the program hands them in and out as UTF-8.
//
// A buffer works in one of two modes. Growable (the default) owns its block and enlarges it
// as items are added. Fixed borrows a block from the caller: for writing, with the block's
// size as a hard capacity, or for reading a payload that is already complete.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stashfolio::store {

// The item ids a card uses besides its form's field ids. A custom form must not give a
// field one of these.
namespace item_id {
inline constexpr std::uint32_t kNotes = 400;          // the card's notes, text
inline constexpr std::uint32_t kPictureBytes = 450;   // the picture file's bytes, unchanged
inline constexpr std::uint32_t kPictureFormat = 451;  // u32, the format code in the low 16 bits
inline constexpr std::uint32_t kPictureName = 452;    // the picture file's name, text
inline constexpr std::uint32_t kSoundBytes = 460;     // the sound file's bytes, unchanged
inline constexpr std::uint32_t kSoundName = 461;      // the sound file's name, text
}  // namespace item_id

class PayloadBuffer {
public:
    // The first block a growable buffer allocates, and the least it grows by.
    static constexpr std::size_t kGrowStep = 20480;
    // addText keeps at most this many UTF-16 code units, cut at a character boundary.
    // Field values and file names are far shorter; the notes go through addLongText.
    static constexpr std::size_t kMaxShortTextUnits = 1023;
    // getText returns at most this many bytes of UTF-8, cut at a character boundary.
    static constexpr std::size_t kMaxTextBytes = 2047;

    // Growable and empty.
    PayloadBuffer() = default;
    ~PayloadBuffer();
    PayloadBuffer(const PayloadBuffer&) = delete;
    PayloadBuffer& operator=(const PayloadBuffer&) = delete;
    PayloadBuffer(PayloadBuffer&& other) noexcept;
    PayloadBuffer& operator=(PayloadBuffer&& other) noexcept;

    // Fixed mode on the caller's block, empty, with capacity size.
    void attachForWriting(std::uint8_t* block, std::size_t size);
    // Fixed mode on a complete payload of size bytes; every add fails.
    void attachForReading(const std::uint8_t* block, std::size_t size);

    // The bytes in use: the payload length.
    std::size_t length() const { return used_; }
    // The size of the block: the caller's in fixed mode, the owned one in growable mode.
    std::size_t capacity() const { return capacity_; }
    std::span<const std::uint8_t> data() const { return {block(), used_}; }

    // Every add returns false and writes nothing when the item does not fit (fixed mode),
    // cannot be allocated, or would make the payload longer than a u32 can say. An empty
    // text or an empty byte run adds nothing and succeeds.
    bool addText(std::uint32_t id, std::string_view utf8);
    // As addText, without the length limit; used for the notes.
    bool addLongText(std::uint32_t id, std::string_view utf8);
    bool addNumber(std::uint32_t id, std::uint32_t value);
    bool addBytes(std::uint32_t id, std::span<const std::uint8_t> bytes);

    // The data of the first item with the id. An item of length 0, or one whose data would
    // run past the bytes in use, counts as missing. Never reads outside the bytes in use,
    // whatever they hold.
    std::optional<std::span<const std::uint8_t>> find(std::uint32_t id) const;
    // The item's first 4 bytes; 0 when it is missing or shorter.
    std::uint32_t getNumber(std::uint32_t id) const;
    // The item's text up to its terminator (or the end of its data), cut to kMaxTextBytes;
    // empty when the item is missing.
    std::string getText(std::uint32_t id) const;
    // The whole text; none when the item is missing or its text is empty.
    std::optional<std::string> getTextCopy(std::uint32_t id) const;

    // Growable mode: wipes and frees the block. Fixed mode: the caller's block stays
    // attached and untouched. Either way the buffer is empty afterwards.
    void release();

private:
    const std::uint8_t* block() const;
    bool addUnits(std::uint32_t id, std::u16string_view units);
    // Makes room for an item with dataLength bytes of data, writes its id and padded
    // length, zeroes its data and padding, and returns where the data goes; nullptr when
    // the item cannot be added.
    std::uint8_t* appendItem(std::uint32_t id, std::size_t dataLength);
    bool makeRoom(std::size_t itemSize);
    bool growOwnedBlock(std::size_t newSize);
    void freeOwnedBlock();
    void takeFrom(PayloadBuffer& other);

    std::vector<std::uint8_t> owned_;            // growable mode only
    std::uint8_t* fixedWritable_ = nullptr;      // fixed mode, attached for writing
    const std::uint8_t* fixedBlock_ = nullptr;   // fixed mode, either way
    bool fixed_ = false;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

// The text an item's data holds: UTF-16LE up to its first 0 unit or the end of the data, as
// UTF-8, whole. An odd last byte is ignored.
std::string itemText(std::span<const std::uint8_t> data);

// The block size that always holds a saved card: fieldCount field values of up to 255
// UTF-16 units each, notes of notesChars units, and a picture of pictureBytes and a sound
// of soundBytes bytes (0 when the card has none) with their file names. The picture's share
// covers a name of up to 249 units, the sound's one of up to 253.
//
// notesChars counts the UTF-16 code units of the notes as they will be stored, that is
// utf8ToUtf16(notes).size(), not characters: a character outside the Basic Multilingual
// Plane takes two units, and counting it once could leave the block too small.
std::size_t payloadSizeForSave(std::size_t fieldCount, std::size_t notesChars,
                               std::size_t pictureBytes, std::size_t soundBytes);

}  // namespace stashfolio::store
