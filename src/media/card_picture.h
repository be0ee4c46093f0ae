#pragma once
// The picture of one card: the unchanged bytes of the picture file the user chose, stored in
// the wallet with the card (payload items 450-452) with its file name, a format code and where
// it sits (the record's placement word). The program keeps two: the open card's and the working
// copy of the card properties sheet.
//
// The bytes are decoded once, when they are loaded, in memory and in the separate decoder
// process. A surface to draw is
// built on request and kept until a request with another key, so repainting copies a ready
// pixmap.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>

#include <cstddef>
#include <deque>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/card_codec.h"
#include "media/rgb_image.h"
#include "store/picture_format.h"

namespace stashfolio::media {

// Where a picture sits in the area it is drawn into: 1-9 the cells of a three-by-three grid
// read row by row, 10 tiled over the whole area.
inline constexpr int kTopLeft = 1;
inline constexpr int kCentre = 5;
inline constexpr int kBottomRight = 9;
inline constexpr int kTiled = 10;

// The format code kept with a picture follows its file name's extension. The decoder never
// uses it: it finds the type from the bytes.
using store::pictureFormatCode;

// The picture's top-left corner in the area for placements 1-9. A picture not smaller than the
// area in a direction is pinned to its top or left edge.
QPoint pictureOffset(int placement, QSize picture, QSize area);

class CardPicture {
public:
    // A file name is kept to this many bytes (cut at a character boundary).
    static constexpr std::size_t kMaxFileNameBytes = forms::kPictureNameBytes;

    // The holder remembers this many decoded pictures, so that going back and forth between
    // cards does not decode again.
    static constexpr std::size_t kRecentPictures = 2;

    explicit CardPicture(DecodeLimits limits = {}) : limits_(limits) {}

    // Not loaded, no data, no name, placement and format code 0, no picture, no surface.
    void reset();
    // Forgets the decoded pictures it remembers too (when the wallet is closed or locked).
    void forgetRecent() { recent_.clear(); }

    // Resets, then holds a copy of data. True whenever there were bytes to hold, also when they
    // cannot be shown: a card keeps its stored picture unchanged.
    bool loadFromMemory(std::uint16_t placement, std::uint16_t formatCode, std::string_view fileName,
                        std::span<const std::uint8_t> data);

    // Reads a picture file; its name becomes the part of path after the last '/' and its format
    // code follows the name's extension. Only a picture that can be shown replaces what the
    // holder has: any other file leaves it as it was, and the result says why.
    enum class FileResult { Loaded, Unreadable, Empty, TooLarge, NotShown, Damaged };
    FileResult loadFromFile(const std::string& path);

    // The surface to draw in an area, or a null pixmap for a placement outside 1-10 or no
    // picture. Plain (1-9): the picture at its own size, whatever the size. Composed (1-9): an
    // area of that size in the background colour with the picture placed on it. Tiled (10,
    // composed or not): the area covered with the picture, the colour unused.
    QPixmap surface(int placement, QSize area, bool composed, QColor background);

    bool loaded() const { return loaded_; }
    std::uint16_t placement() const { return placement_; }
    void setPlacement(std::uint16_t placement) { placement_ = placement; }
    std::uint16_t formatCode() const { return formatCode_; }
    const std::string& fileName() const { return fileName_; }
    std::span<const std::uint8_t> data() const { return data_; }
    // Whether the bytes could be decoded; the size is empty when not.
    bool hasPicture() const { return !picture_.isNull(); }
    QSize pictureSize() const { return picture_.size(); }
    const QImage& picture() const { return picture_; }

private:
    struct SurfaceKey {
        int placement = -1;
        QSize area;
        bool composed = false;
        QRgb background = 0;
        bool operator==(const SurfaceKey&) const = default;
    };

    void decode();
    // The picture of bytes, from the ones remembered or from the decoder.
    DecodeResult decode(std::span<const std::uint8_t> bytes, QImage& picture);
    static SurfaceKey keyOf(int placement, QSize area, bool composed, QColor background);
    QPixmap buildSurface(const SurfaceKey& key) const;

    DecodeLimits limits_;
    bool loaded_ = false;
    std::uint16_t placement_ = 0;
    std::uint16_t formatCode_ = 0;
    std::string fileName_;
    std::vector<std::uint8_t> data_;
    QImage picture_;
    struct Decoded {
        std::vector<std::uint8_t> bytes;
        QImage picture;
    };
    std::deque<Decoded> recent_;  // the newest first
    SurfaceKey surfaceKey_;
    QPixmap surface_;
};

}  // namespace stashfolio::media
