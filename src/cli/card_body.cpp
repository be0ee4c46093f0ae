/*
 * Converts between a card's plain payload and a CardBody. Reading yields one value per form field,
 * the notes and the attachments as raw bytes; building writes them back in the same order into a
 * block sized beforehand, then copies out the part used. Buffers owned here that held values are
 * wiped before they are released.
 */
#include "cli/card_body.h"

#include "cli/texts.h"
#include "store/payload_buffer.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

namespace item = store::item_id;

// The order in which a card stores its picture and its sound.
constexpr std::uint32_t kAttachmentOrder[] = {item::kPictureName, item::kPictureFormat, item::kPictureBytes,
                                              item::kSoundName, item::kSoundBytes};

constexpr std::uint32_t kTooLargeText = 508;

// Every item takes its 8 bytes of framing and its data padded to a multiple of 4; kept items
// are added as the bytes they were, and a newly attached file may need the padding.
std::size_t keptSize(const std::vector<KeptItem>& items) {
    std::size_t size = 0;
    // The outer % 4 turns a padding of 4 into 0: 5 bytes take 8 + 5 + 3 = 16, and 8 bytes take 8 +
    // 8 + 0 = 16.
    for (const auto& kept : items) size += 8 + kept.data.size() + (4 - kept.data.size() % 4) % 4;
    return size;
}

}  // namespace

CardBody::~CardBody() {
    for (auto& value : values) store::wipeString(value);
    store::wipeString(notes);
    for (auto& kept : attachments) wipeBytes(kept.data);
}

void wipeBytes(std::vector<std::uint8_t>& bytes) {
    // Must precede clear(), after which size() is 0 and nothing would be overwritten.
    store::secureWipe(bytes.data(), bytes.size());
    bytes.clear();
}

CardBody readCardBody(const forms::CardForm& form, const std::vector<std::uint8_t>& payload) {
    store::PayloadBuffer buffer;
    buffer.attachForReading(payload.data(), payload.size());
    CardBody body;
    for (const auto& field : form.fields) body.values.push_back(buffer.getText(field.id));
    body.notes = buffer.getTextCopy(item::kNotes).value_or(std::string());
    // Items are looked up in the fixed storage order, not in the order the payload has them, and
    // absent ones are skipped.
    for (const std::uint32_t id : kAttachmentOrder) {
        if (const auto data = buffer.find(id)) body.attachments.push_back({id, {data->begin(), data->end()}});
    }
    return body;
}

Result<std::vector<std::uint8_t>> buildPayload(const forms::CardForm& form, const CardBody& body) {
    // Room for the notes is reckoned in UTF-16 units, not in the bytes of the UTF-8 string. The
    // attachments are added through keptSize.
    const std::size_t notesUnits = store::utf8ToUtf16(body.notes).size();
    std::vector<std::uint8_t> block(store::payloadSizeForSave(form.fields.size(), notesUnits, 0, 0) +
                                    keptSize(body.attachments));
    store::PayloadBuffer buffer;
    buffer.attachForWriting(block.data(), block.size());
    bool fits = true;
    for (std::size_t i = 0; i < form.fields.size() && i < body.values.size(); ++i) {
        // The call stands left of &&, so each item is still attempted after an earlier one failed,
        // and one failure keeps fits false.
        fits = buffer.addText(form.fields[i].id, body.values[i]) && fits;
    }
    fits = buffer.addLongText(item::kNotes, body.notes) && fits;
    for (const auto& kept : body.attachments) fits = buffer.addBytes(kept.id, kept.data) && fits;
    std::vector<std::uint8_t> payload(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(buffer.length()));
    wipeBytes(block);
    if (!fits) {
        // A payload that lacks an item is never returned, but it may already hold values, so it is
        // wiped as well.
        wipeBytes(payload);
        return fail(ExitCode::Failure, resourceText(kTooLargeText));
    }
    return payload;
}

}  // namespace stashfolio::cli
