#include "cli/card_media.h"

#include <algorithm>

#include "cli/session.h"
#include "forms/card_codec.h"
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

// Bits of the sound flags byte: 1 is a sound that waits, 3 a sound that plays when the card is
// opened. Other bits in the byte are left as they are.
constexpr std::uint8_t kHasSound = 1;
constexpr std::uint8_t kPlayOnOpen = 2;

std::uint8_t soundFlags(const store::CardRecord& record) { return record.data()[card::kSoundFlags]; }
void setSoundFlags(store::CardRecord& record, std::uint8_t flags) { record.data()[card::kSoundFlags] = flags; }

// A picture or sound that its record did not flag lies among the kept items; one that takes
// its place, or its removal, ends it.
void dropKept(CardBody& body, std::initializer_list<std::uint32_t> ids) {
    std::erase_if(body.keptItems, [&](forms::KeptItem& kept) {
        if (std::find(ids.begin(), ids.end(), kept.id) == ids.end()) return false;
        wipeBytes(kept.data);
        return true;
    });
}

void dropPicture(CardBody& body) {
    if (body.picture) wipeBytes(body.picture->bytes);
    body.picture.reset();
    dropKept(body, {item::kPictureName, item::kPictureFormat, item::kPictureBytes});
}

void dropSound(CardBody& body) {
    if (body.sound) wipeBytes(body.sound->bytes);
    body.sound.reset();
    dropKept(body, {item::kSoundName, item::kSoundBytes});
}

}  // namespace

CardMedia readCardMedia(const store::CardRecord& record, const CardBody& body) {
    CardMedia media;
    media.placement = record.u16(card::kPicturePlacement);
    if (body.picture) {
        media.picture = AttachedFile{body.picture->fileName, body.picture->formatCode, body.picture->bytes.size()};
    }
    if (body.sound) {
        media.sound = AttachedFile{body.sound->fileName, 0, body.sound->bytes.size()};
        media.playOnOpen = (soundFlags(record) & kPlayOnOpen) != 0;
    }
    return media;
}

const std::vector<std::uint8_t>* storedMedium(const CardBody& body, Medium medium) {
    if (medium == Medium::Picture) return body.picture ? &body.picture->bytes : nullptr;
    return body.sound ? &body.sound->bytes : nullptr;
}

Result<MediaFile> readMediaFile(Context& context, const std::string& path) {
    auto file = context.files.openShared(path);
    if (!file) return fail(ExitCode::Io, "cannot open " + path + ": " + causeText(context.files.lastError()));
    const auto size = file->size();
    if (!size) return fail(ExitCode::Io, "cannot read " + path + ": " + causeText(file->lastError()));
    if (*size == 0) return fail(ExitCode::Failure, path + " is empty");
    if (*size > forms::kMaxPayloadBytes) return fail(ExitCode::Failure, path + " is larger than a card can hold");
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
    dropPicture(body);
    std::string name(store::cutUtf8(file.name, forms::kPictureNameBytes));
    const std::uint16_t formatCode = store::pictureFormatCode(name, 0);
    body.picture = forms::PictureData{std::move(file.bytes), formatCode, std::move(name)};
    record.setU16(card::kPicturePlacement, placement);
}

void attachSound(CardBody& body, store::CardRecord& record, MediaFile file, bool playOnOpen) {
    dropSound(body);
    body.sound = forms::SoundData{std::move(file.bytes), std::string(store::cutUtf8(file.name, forms::kSoundNameBytes))};
    const auto others = static_cast<std::uint8_t>(soundFlags(record) & ~(kHasSound | kPlayOnOpen));
    setSoundFlags(record, static_cast<std::uint8_t>(others | kHasSound | (playOnOpen ? kPlayOnOpen : 0)));
}

void detachMedium(CardBody& body, store::CardRecord& record, Medium medium) {
    if (medium == Medium::Picture) {
        dropPicture(body);
        record.setU16(card::kPicturePlacement, 0);
        return;
    }
    dropSound(body);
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
