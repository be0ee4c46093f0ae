#include "cli/card_media.h"

#include <algorithm>
#include <limits>

#include "cli/session.h"
#include "media/isolated_decode.h"
#include "platform/resource_strings.h"
#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/picture_format.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

namespace item = store::item_id;
namespace card = store::format::card;

// The longest file names the program keeps with a picture and with a sound.
constexpr std::size_t kMaxPictureNameBytes = 261;
constexpr std::size_t kMaxSoundNameBytes = 259;
// A card's payload length is a u32, so no file larger than that fits.
constexpr std::uint64_t kLargestFile = std::numeric_limits<std::uint32_t>::max();

constexpr std::uint8_t kHasSound = 1;
constexpr std::uint8_t kPlayOnOpen = 2;

std::uint8_t soundFlags(const store::CardRecord& record) { return record.data()[card::kSoundFlags]; }
void setSoundFlags(store::CardRecord& record, std::uint8_t flags) { record.data()[card::kSoundFlags] = flags; }

std::size_t itemSize(const store::PayloadBuffer& buffer, std::uint32_t id) {
    const auto data = buffer.find(id);
    return data ? data->size() : 0;
}

// The item the store writes for a text, as a card keeps it; none for an empty text.
std::optional<KeptItem> textItem(std::uint32_t id, std::string_view text) {
    store::PayloadBuffer buffer;
    if (!buffer.addText(id, text)) return std::nullopt;
    const auto data = buffer.find(id);
    if (!data) return std::nullopt;
    return KeptItem{id, {data->begin(), data->end()}};
}

KeptItem numberItem(std::uint32_t id, std::uint32_t value) {
    store::PayloadBuffer buffer;
    buffer.addNumber(id, value);
    const auto data = buffer.find(id).value();
    return {id, {data.begin(), data.end()}};
}

void dropItems(CardBody& body, std::initializer_list<std::uint32_t> ids) {
    std::erase_if(body.attachments, [&](KeptItem& kept) {
        if (std::find(ids.begin(), ids.end(), kept.id) == ids.end()) return false;
        wipeBytes(kept.data);
        return true;
    });
}

}  // namespace

CardMedia readCardMedia(const store::CardRecord& record, const std::vector<std::uint8_t>& payload) {
    store::PayloadBuffer buffer;
    buffer.attachForReading(payload.data(), payload.size());
    CardMedia media;
    media.placement = record.u16(card::kPicturePlacement);
    if (media.placement != 0 && buffer.find(item::kPictureBytes)) {
        media.picture = AttachedFile{buffer.getText(item::kPictureName),
                                     static_cast<std::uint16_t>(buffer.getNumber(item::kPictureFormat) & 0xFFFF),
                                     itemSize(buffer, item::kPictureBytes)};
    }
    if ((soundFlags(record) & kHasSound) != 0 && buffer.find(item::kSoundBytes)) {
        media.sound = AttachedFile{buffer.getText(item::kSoundName), 0, itemSize(buffer, item::kSoundBytes)};
        media.playOnOpen = (soundFlags(record) & kPlayOnOpen) != 0;
    }
    return media;
}

std::optional<std::span<const std::uint8_t>> storedMedium(const store::CardRecord& record,
                                                           const std::vector<std::uint8_t>& payload,
                                                           Medium medium) {
    store::PayloadBuffer buffer;
    buffer.attachForReading(payload.data(), payload.size());
    if (medium == Medium::Picture) {
        if (record.u16(card::kPicturePlacement) == 0) return std::nullopt;
        return buffer.find(item::kPictureBytes);
    }
    if ((soundFlags(record) & kHasSound) == 0) return std::nullopt;
    return buffer.find(item::kSoundBytes);
}

Result<MediaFile> readMediaFile(Context& context, const std::string& path) {
    auto file = context.files.openShared(path);
    if (!file) return fail(ExitCode::Io, "cannot open " + path + ": " + causeText(context.files.lastError()));
    const auto size = file->size();
    if (!size) return fail(ExitCode::Io, "cannot read " + path + ": " + causeText(file->lastError()));
    if (*size == 0) return fail(ExitCode::Failure, path + " is empty");
    if (*size > kLargestFile) return fail(ExitCode::Failure, path + " is larger than a card can hold");
    MediaFile read;
    read.bytes.resize(static_cast<std::size_t>(*size));
    const auto got = file->readAt(0, read.bytes);
    if (!got || *got != read.bytes.size()) {
        return fail(ExitCode::Io, "cannot read " + path + ": " + causeText(file->lastError()));
    }
    const std::size_t slash = path.rfind('/');
    read.name = slash == std::string::npos ? path : path.substr(slash + 1);
    return read;
}

Status checkPicture(const MediaFile& file) {
    const auto decoder = media::findPictureDecoder(platform::runningProgramFolder());
    if (!decoder) {
        return fail(ExitCode::Failure, std::string("cannot check the picture: ") + media::kPictureDecoderName +
                                           " is missing beside " + kProgramName + "; --unchecked stores it as it is");
    }
    media::RgbImage image;
    const std::string why = [&] {
        switch (media::decodeIsolated(*decoder, file.bytes, {}, image)) {
            case media::DecodeResult::Decoded: return "";
            case media::DecodeResult::NotDecodable: return "is not a JPEG, PNG, BMP, PCX, TIFF, TGA or PSD picture";
            case media::DecodeResult::TooLarge: return "is too large a picture to be shown";
            case media::DecodeResult::Damaged: break;
        }
        return "is a damaged picture";
    }();
    if (why.empty()) return {};
    return fail(ExitCode::Failure, "'" + file.name + "' " + why + "; --unchecked stores it as it is");
}

void attachPicture(CardBody& body, store::CardRecord& record, MediaFile file, std::uint16_t placement) {
    dropItems(body, {item::kPictureName, item::kPictureFormat, item::kPictureBytes});
    const std::string name(store::cutUtf8(file.name, kMaxPictureNameBytes));
    std::vector<KeptItem> picture;
    if (auto named = textItem(item::kPictureName, name)) picture.push_back(std::move(*named));
    picture.push_back(numberItem(item::kPictureFormat, store::pictureFormatCode(name, 0)));
    picture.push_back({item::kPictureBytes, std::move(file.bytes)});
    // The picture's items come first among a card's attachments.
    body.attachments.insert(body.attachments.begin(), std::make_move_iterator(picture.begin()),
                            std::make_move_iterator(picture.end()));
    record.setU16(card::kPicturePlacement, placement);
}

void attachSound(CardBody& body, store::CardRecord& record, MediaFile file, bool playOnOpen) {
    dropItems(body, {item::kSoundName, item::kSoundBytes});
    const std::string name(store::cutUtf8(file.name, kMaxSoundNameBytes));
    if (auto named = textItem(item::kSoundName, name)) body.attachments.push_back(std::move(*named));
    body.attachments.push_back({item::kSoundBytes, std::move(file.bytes)});
    const auto others = static_cast<std::uint8_t>(soundFlags(record) & ~(kHasSound | kPlayOnOpen));
    setSoundFlags(record, static_cast<std::uint8_t>(others | kHasSound | (playOnOpen ? kPlayOnOpen : 0)));
}

void detachMedium(CardBody& body, store::CardRecord& record, Medium medium) {
    if (medium == Medium::Picture) {
        dropItems(body, {item::kPictureName, item::kPictureFormat, item::kPictureBytes});
        record.setU16(card::kPicturePlacement, 0);
        return;
    }
    dropItems(body, {item::kSoundName, item::kSoundBytes});
    setSoundFlags(record, static_cast<std::uint8_t>(soundFlags(record) & ~(kHasSound | kPlayOnOpen)));
}

std::string_view pictureFormatName(std::uint16_t code) {
    switch (code) {
        case 1: return "BMP";
        case 2: return "GIF";
        case 3: return "JPEG";
        case 4: return "PNG";
        default: return "other";
    }
}

}  // namespace stashfolio::cli
