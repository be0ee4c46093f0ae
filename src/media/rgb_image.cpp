#include "media/rgb_image.h"

#include "media/raster_formats.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>

namespace stashfolio::media {
namespace {

// The library reports its findings on stderr unless told otherwise; the program reports
// what it needs itself.
void ignoreLibraryMessage(FREE_IMAGE_FORMAT, const char*) {}

// The static's initializer runs once, on the first call. imageTypeOf() calls this first and
// loadFromMemory() starts with imageTypeOf(), so the handler is set before any decoding there.
void quietLibrary() {
    static const bool quiet = [] {
        FreeImage_SetOutputMessage(ignoreLibraryMessage);
        return true;
    }();
    (void)quiet;
}

// Searched in both directions, by library format and by type. Wbmp is listed so that it can be
// named, although isDecodable() refuses it.
constexpr std::array<std::pair<FREE_IMAGE_FORMAT, ImageType>, 8> kTypes{{
    {FIF_BMP, ImageType::Bmp},
    {FIF_JPEG, ImageType::Jpeg},
    {FIF_PNG, ImageType::Png},
    {FIF_PCX, ImageType::Pcx},
    {FIF_TIFF, ImageType::Tiff},
    {FIF_PSD, ImageType::Psd},
    {FIF_WBMP, ImageType::Wbmp},
    {FIF_TARGA, ImageType::Tga},
}};

FREE_IMAGE_FORMAT libraryFormatOf(ImageType type) {
    for (const auto& [format, ours] : kTypes) {
        if (ours == type) return format;
    }
    return FIF_UNKNOWN;
}

struct MemoryClose {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryClose>;

struct BitmapUnload {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnload>;

// The library only reads the block; its interface is not const-correct.
Memory openMemory(std::span<const std::uint8_t> bytes) {
    // The stream reads from the caller's bytes in place, so they must outlive it.
    if (bytes.empty()) return nullptr;
    return Memory(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())));
}

// With the default limits 8000 by 5000 just passes at 40,000,000 pixels, while 20000 by 20000
// fails on the count though each side is allowed.
bool withinLimits(unsigned width, unsigned height, const DecodeLimits& limits) {
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide &&
           std::uint64_t{width} * height <= limits.maxPixels;
}

// Reads only the header, for the size: Decoded when the pixels may be decoded. Every one of
// the seven readers can do that.
DecodeResult checkHeader(FREE_IMAGE_FORMAT format, std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    // A reader without header-only loading could decode the whole picture here, before its size
    // was checked.
    if (!FreeImage_FIFSupportsNoPixels(format)) return DecodeResult::NotDecodable;
    const Memory memory = openMemory(bytes);
    if (!memory) return DecodeResult::Damaged;
    const Bitmap header(FreeImage_LoadFromMemory(format, memory.get(), FIF_LOAD_NOPIXELS));
    if (!header) return DecodeResult::Damaged;
    return withinLimits(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()), limits)
               ? DecodeResult::Decoded
               : DecodeResult::TooLarge;
}

}  // namespace

ImageType imageTypeOf(std::span<const std::uint8_t> bytes) {
    quietLibrary();
    const Memory memory = openMemory(bytes);
    if (!memory) return ImageType::None;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    for (const auto& [library, ours] : kTypes) {
        if (library == format) return ours;
    }
    return ImageType::None;
}

bool isDecodable(ImageType type) {
    switch (type) {
        case ImageType::Jpeg:
        case ImageType::Png:
        case ImageType::Bmp:
        case ImageType::Pcx:
        case ImageType::Tiff:
        case ImageType::Tga:
        case ImageType::Psd: return true;
        default: return false;
    }
}

bool RgbImage::adopt(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                     const DecodeLimits& limits) {
    width_ = height_ = 0;
    pixels_ = {};
    // The limits are tested before the byte count. A 2 by 2 picture needs exactly 12 bytes, with
    // no padding between rows.
    if (!withinLimits(width, height, limits) || pixels.size() != std::size_t{width} * height * 3) return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    return true;
}

DecodeResult RgbImage::decodePlanarPcx(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    Raster raster;
    const DecodeResult result = media::decodePlanarPcx(bytes, limits, raster);
    if (result != DecodeResult::Decoded) return result;
    return adopt(raster.width, raster.height, std::move(raster.rgb), limits) ? result : DecodeResult::Damaged;
}

DecodeResult RgbImage::loadFromMemory(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    width_ = height_ = 0;
    pixels_ = {};
    const ImageType type = imageTypeOf(bytes);
    if (!isDecodable(type)) return DecodeResult::NotDecodable;
    if (bytes.size() > limits.maxBytes) return DecodeResult::TooLarge;
    if (type == ImageType::Pcx && isPlanarPcx(bytes)) return decodePlanarPcx(bytes, limits);
    // The library knows only the classic BMP header; the newer ones add colour-space fields.
    const std::vector<std::uint8_t> classicBmp =
        type == ImageType::Bmp ? bmpWithClassicHeader(bytes) : std::vector<std::uint8_t>{};
    if (!classicBmp.empty()) bytes = classicBmp;
    const FREE_IMAGE_FORMAT format = libraryFormatOf(type);
    if (const DecodeResult header = checkHeader(format, bytes, limits); header != DecodeResult::Decoded) {
        return header;
    }

    const Memory memory = openMemory(bytes);
    if (!memory) return DecodeResult::Damaged;
    const Bitmap decoded(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (!decoded || !FreeImage_HasPixels(decoded.get())) return DecodeResult::Damaged;
    const Bitmap rgb(FreeImage_ConvertTo24Bits(decoded.get()));
    if (!rgb) return DecodeResult::Damaged;
    const unsigned width = FreeImage_GetWidth(rgb.get());
    const unsigned height = FreeImage_GetHeight(rgb.get());
    // The header may have promised a smaller picture than the decoder made.
    if (!withinLimits(width, height, limits)) return DecodeResult::TooLarge;

    try {
        pixels_.resize(std::size_t{width} * height * 3);
    } catch (const std::bad_alloc&) {
        pixels_ = {};
        return DecodeResult::TooLarge;
    }
    width_ = width;
    height_ = height;
    // The library's rows run from the bottom up, blue first.
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(rgb.get(), static_cast<int>(height - 1 - y));
        std::uint8_t* to = pixels_.data() + y * rowBytes();
        for (unsigned x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[FI_RGBA_RED];
            to[1] = from[FI_RGBA_GREEN];
            to[2] = from[FI_RGBA_BLUE];
        }
    }
    return DecodeResult::Decoded;
}

}  // namespace stashfolio::media
