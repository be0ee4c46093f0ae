#include "media/card_picture.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "media/isolated_decode.h"
#include "media/whole_file.h"
#include "store/text.h"

namespace stashfolio::media {
namespace {

// One step of the grid: the start, the centre or the end of the room left, never before 0.
int offsetAlong(int step, int picture, int area) {
    // Without this a picture too large for the area would get a negative offset. For a picture of
    // 40 in an area of 100 the steps give 0, 30 and 60.
    if (picture >= area) return 0;
    switch (step) {
        case 1: return (area - picture) / 2;
        case 2: return area - picture;
        default: return 0;
    }
}

QImage imageOf(const RgbImage& decoded) {
    QImage image(static_cast<int>(decoded.width()), static_cast<int>(decoded.height()), QImage::Format_RGB888);
    if (image.isNull()) return {};
    const std::size_t row = decoded.rowBytes();
    for (int y = 0; y < image.height(); ++y) {
        // Copied row by row because QImage pads rows to a multiple of four bytes: 5 pixels take 15
        // bytes but a row of 16.
        std::copy_n(decoded.pixels().data() + static_cast<std::size_t>(y) * row, row, image.scanLine(y));
    }
    return image;
}

}  // namespace

QPoint pictureOffset(int placement, QSize picture, QSize area) {
    // Placement 6 is cell 5: column 2 and row 1, so the right edge at middle height.
    const int cell = placement - 1;
    return {offsetAlong(cell % 3, picture.width(), area.width()),
            offsetAlong(cell / 3, picture.height(), area.height())};
}

// recent_ is kept, so loading the same bytes again needs no decoding.
void CardPicture::reset() {
    loaded_ = false;
    placement_ = 0;
    formatCode_ = 0;
    fileName_.clear();
    data_ = {};
    picture_ = {};
    surfaceKey_ = {};
    surface_ = {};
}

bool CardPicture::loadFromMemory(std::uint16_t placement, std::uint16_t formatCode, std::string_view fileName,
                                 std::span<const std::uint8_t> data) {
    // This empties the holder first, so fileName and data must not be views of its own members.
    reset();
    if (!copied(data_, data)) return false;
    loaded_ = true;
    fileName_ = store::cutUtf8(fileName, kMaxFileNameBytes);
    placement_ = placement;
    formatCode_ = formatCode;
    decode();
    return true;
}

CardPicture::FileResult CardPicture::loadFromFile(const std::string& path) {
    const OpenFile file(path);
    const std::int64_t size = file.regularFileSize();
    if (size < 0) return FileResult::Unreadable;
    if (size == 0) return FileResult::Empty;
    if (static_cast<std::uint64_t>(size) > limits_.maxBytes) return FileResult::TooLarge;
    std::vector<std::uint8_t> bytes;
    if (!allocated(bytes, static_cast<std::size_t>(size))) return FileResult::TooLarge;
    if (!file.readAll(bytes)) return FileResult::Unreadable;
    QImage decoded;
    switch (decode(bytes, decoded)) {
        case DecodeResult::Decoded: break;
        case DecodeResult::NotDecodable: return FileResult::NotShown;
        case DecodeResult::TooLarge: return FileResult::TooLarge;
        case DecodeResult::Damaged: return FileResult::Damaged;
    }
    data_ = std::move(bytes);
    picture_ = std::move(decoded);
    surfaceKey_ = {};
    surface_ = {};
    fileName_ = store::cutUtf8(nameAfterLastSlash(path), kMaxFileNameBytes);
    formatCode_ = pictureFormatCode(fileName_, 0);
    loaded_ = true;
    return FileResult::Loaded;
}

void CardPicture::decode() {
    QImage decoded;
    decode(data_, decoded);
    picture_ = std::move(decoded);
}

// The decoder runs in a process of its own: a fault of the decoding library on a hostile
// picture ends that process, not the program. Without the decoder no picture is shown.
DecodeResult CardPicture::decode(std::span<const std::uint8_t> bytes, QImage& picture) {
    for (const Decoded& known : recent_) {
        if (std::ranges::equal(known.bytes, bytes)) {
            picture = known.picture;
            return DecodeResult::Decoded;
        }
    }
    const auto decoder = findPictureDecoder(QCoreApplication::applicationDirPath().toStdString());
    if (!decoder) return DecodeResult::NotDecodable;
    RgbImage decoded;
    const DecodeResult result = decodeIsolated(*decoder, bytes, limits_, decoded);
    if (result != DecodeResult::Decoded) return result;
    picture = imageOf(decoded);
    if (picture.isNull()) return DecodeResult::TooLarge;
    recent_.push_front({{bytes.begin(), bytes.end()}, picture});
    if (recent_.size() > kRecentPictures) recent_.pop_back();
    return DecodeResult::Decoded;
}

CardPicture::SurfaceKey CardPicture::keyOf(int placement, QSize area, bool composed, QColor background) {
    // A tiled surface is the same whether composed or not, and has no background.
    if (placement == kTiled) return {placement, area, false, 0};
    // A plain surface is the picture alone, whatever the area.
    if (!composed) return {placement, {}, false, 0};
    // rgb() drops the alpha value, so backgrounds that differ only in alpha share one surface.
    return {placement, area, true, background.rgb()};
}

QPixmap CardPicture::surface(int placement, QSize area, bool composed, QColor background) {
    if (placement < kTopLeft || placement > kTiled || !hasPicture()) return {};
    const SurfaceKey key = keyOf(placement, area, composed, background);
    // A null surface does not count as a hit, so a request that gave none is built again.
    if (key == surfaceKey_ && !surface_.isNull()) return surface_;
    surfaceKey_ = key;
    surface_ = buildSurface(key);
    return surface_;
}

QPixmap CardPicture::buildSurface(const SurfaceKey& key) const {
    if (key.placement != kTiled && !key.composed) return QPixmap::fromImage(picture_);
    if (key.area.isEmpty()) return {};
    QPixmap surface(key.area);
    QPainter painter(&surface);
    if (key.placement == kTiled) {
        painter.fillRect(QRect(QPoint(0, 0), key.area), QBrush(QPixmap::fromImage(picture_)));
    } else {
        painter.fillRect(QRect(QPoint(0, 0), key.area), QColor(key.background));
        // A picture larger than the area starts at its top left corner and is cut off at the right
        // and bottom.
        painter.drawImage(pictureOffset(key.placement, picture_.size(), key.area), picture_);
    }
    return surface;
}

}  // namespace stashfolio::media
