#include "interchange/card_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "interchange/card_data.h"
#include "interchange/clipboard_expiry.h"
#include "interchange/card_text.h"
#include "interchange/unique_card_name.h"
#include "store/text.h"
#include "store/wipe.h"

namespace stashfolio::interchange {
namespace {

constexpr auto kMode = QClipboard::Clipboard;

// Copies the bytes, so the vector can be wiped as soon as this returns.
QByteArray byteArrayOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The span only borrows from data, which has to outlive it.
std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

void markSecret(QMimeData& data) { data.setData(kPasswordManagerHintType, QByteArrayLiteral("secret")); }

// Deciphered card bodies do not linger in freed memory.
void wipe(std::vector<std::uint8_t>& bytes) { store::secureWipe(bytes.data(), bytes.size()); }

// The card in the private format, marked so that clipboard managers keep no copy of it.
void setCardBlock(QMimeData& data, const store::CardContent& card) {
    std::vector<std::uint8_t> block = encodeClipboardCard(card.record, card.payload);
    data.setData(kCardMimeType, byteArrayOf(block));
    wipe(block);
    markSecret(data);
}

}  // namespace

CardClipboard::CardClipboard(QClipboard& clipboard, const forms::FormCatalog& forms, ui::StringLookup strings)
    : clipboard_(clipboard), forms_(forms), strings_(std::move(strings)) {}

bool CardClipboard::hasCardOnClipboard() const {
    const QMimeData* data = clipboard_.mimeData(kMode);
    return data != nullptr && data->hasFormat(kCardMimeType);
}

bool CardClipboard::copyCard(store::WalletRecords& records, std::uint32_t cardId) {
    return placeCard(records, cardId, {}).value_or(false);
}

bool CardClipboard::cutCard(store::WalletRecords& records, std::uint32_t cardId) {
    const QByteArray token = QUuid::createUuid().toRfc4122();
    if (!placeCard(records, cardId, token)) return false;
    cutId_ = cardId;
    cutToken_ = token;
    return true;
}

std::optional<bool> CardClipboard::placeCard(store::WalletRecords& records, std::uint32_t cardId,
                                             const QByteArray& cutToken) {
    endCut();
    clipboard_.clear(kMode);
    auto card = records.readCard(cardId);
    if (!card) return std::nullopt;

    auto data = std::make_unique<QMimeData>();
    setCardBlock(*data, *card);
    if (!cutToken.isEmpty()) data->setData(kCutTokenMimeType, cutToken);
    std::optional<std::string> text = textOf(*card);
    wipe(card->payload);
    if (text) data->setText(QString::fromStdString(*text));
    place(std::move(data));
    return text.has_value();
}

std::uint32_t CardClipboard::cutCardId() const {
    if (cutToken_.isEmpty()) return 0;
    const QMimeData* data = clipboard_.mimeData(kMode);
    const bool held = data != nullptr && data->hasFormat(kCardMimeType) && data->data(kCutTokenMimeType) == cutToken_;
    return held ? cutId_ : 0;
}

bool CardClipboard::cutCardUnchanged(store::WalletRecords& records) const {
    if (cutCardId() == 0) return false;
    auto card = records.readCard(cutId_);
    if (!card) return false;
    std::vector<std::uint8_t> block = encodeClipboardCard(card->record, card->payload);
    wipe(card->payload);
    const QByteArray onClipboard = clipboard_.mimeData(kMode)->data(kCardMimeType);
    const std::span<const std::uint8_t> held = bytesOf(onClipboard);
    const bool same = std::equal(block.begin(), block.end(), held.begin(), held.end());
    wipe(block);
    return same;
}

void CardClipboard::endCut() {
    cutId_ = 0;
    cutToken_.clear();
}

std::optional<std::string> CardClipboard::textOf(const store::CardContent& card) const {
    const forms::CardForm* form = forms_.findForm(card.record.form());
    if (!form) return std::nullopt;
    return cardText(card.record, forms::decodeCard(*form, card.payload), strings_);
}

std::optional<PastedCard> CardClipboard::pasteCard(store::WalletRecords& records, std::uint32_t categoryId) {
    if (!hasCardOnClipboard()) return std::nullopt;
    // Kept in a local because bytesOf only points into it while the block is decoded.
    const QByteArray data = clipboard_.mimeData(kMode)->data(kCardMimeType);
    auto card = decodeClipboardCard(bytesOf(data));
    // Asked first, since a write would use up a record id before it finds no category.
    if (!card || !records.readCategory(categoryId)) return std::nullopt;

    store::CardRecord& record = card->record;
    record.setId(0);
    record.setCategory(categoryId);
    // The listing is taken before the write, so the card cannot clash with itself. A "Visa" pasted
    // beside its original finds the name taken and is stored as "Visa 2".
    record.setName(uniqueCardName(record.name(), records.listCardRecords(categoryId)));
    const std::uint32_t id = records.writeCard(record, card->payload);
    // Wiped before the id is checked, so a failed write does not leave the plain payload behind
    // either.
    wipe(card->payload);
    if (id == 0) return std::nullopt;
    return PastedCard{id, record.icon(), store::utf16ToUtf8(record.name())};
}

bool CardClipboard::copyText(const QString& text, TextPrivacy privacy) {
    if (text.isEmpty()) return false;
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    if (privacy == TextPrivacy::Secret) markSecret(*data);
    place(std::move(data));
    return true;
}

bool CardClipboard::copySecret(const QString& value, const std::string& fieldLabel) {
    if (value.isEmpty()) return false;
    auto data = std::make_unique<QMimeData>();
    data->setText(value);
    markSecret(*data);
    place(std::move(data), fieldLabel);
    return true;
}

void CardClipboard::place(std::unique_ptr<QMimeData> data, std::string what) {
    if (expiry_) expiry_->stamp(*data, std::move(what));
    clipboard_.setMimeData(data.release(), kMode);
    if (expiry_) expiry_->placed();
}

void CardClipboard::clearCardFromClipboard() {
    // The check is on the format, not the origin, so a card copied by another running copy is
    // cleared too.
    if (hasCardOnClipboard()) clipboard_.clear(kMode);
}

}  // namespace stashfolio::interchange
