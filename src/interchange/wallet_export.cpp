#include "interchange/wallet_export.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "forms/card_codec.h"
#include "store/record_walk.h"
#include "store/text.h"
#include "store/wallet_host.h"
#include "store/wallet_key.h"
#include "store/wallet_records.h"
#include "store/file_replacement.h"
#include "store/wipe.h"

namespace stashfolio::interchange {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
const std::string kSeparator(40, '-');

struct CardSpot {
    std::uint32_t category;
    std::uint64_t offset;  // of the card's record
};

struct PlacedCard {
    store::CardRecord record;
    std::uint64_t offset;
};

struct WalletIndex {
    std::vector<store::CategoryRecord> categories;  // in file order
    std::vector<CardSpot> cards;                    // grouped by category id, file order within
};

// None when a read failed (the wallet notes its cause).
std::optional<WalletIndex> indexOf(store::WalletFile& wallet) {
    WalletIndex index;
    store::RecordWalker walker(*wallet.file());
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Category) {
            index.categories.push_back(record->category());
        } else {
            index.cards.push_back({record->cardCategory(), record->offset});
        }
    }
    std::stable_sort(index.cards.begin(), index.cards.end(),
                     [](const CardSpot& a, const CardSpot& b) { return a.category < b.category; });
    if (!wallet.walkSucceeded(walker)) return std::nullopt;
    return index;
}

class Exporter {
public:
    Exporter(store::WalletFile& wallet, const forms::FormCatalog& forms, const ExportStrings& strings,
             const ExportSink& sink)
        : wallet_(wallet), forms_(forms), strings_(strings), sink_(sink) {}

    bool category(const store::CategoryRecord& category, std::span<const CardSpot> spots) {
        std::vector<PlacedCard> cards;
        cards.reserve(spots.size());
        for (const CardSpot& spot : spots) {
            PlacedCard& card = cards.emplace_back(PlacedCard{{}, spot.offset});
            if (!readFully(spot.offset, card.record.bytes())) return false;
        }
        std::stable_sort(cards.begin(), cards.end(), [](const PlacedCard& a, const PlacedCard& b) {
            return store::WalletRecords::compareCardNames(a.record, b.record) < 0;
        });
        const bool one = cards.size() == 1;
        const std::string heading = store::fillFormat(
            strings_(one ? export_text::kCategoryHeadingOneCard : export_text::kCategoryHeading),
            {store::utf16ToUtf8(category.name()), static_cast<std::uint32_t>(cards.size())});
        if (!line(kSeparator) || !line(heading) || !line(kSeparator, true)) return false;
        for (const PlacedCard& card : cards) {
            if (!this->card(card)) return false;
        }
        return true;
    }

    // Whether the export stopped at a read of the wallet rather than at the sink.
    bool readFailed() const { return readFailed_; }

private:
    bool line(std::string_view text, bool blank = false) { return writeLine(sink_, text, blank); }

    // A record or payload the walk found must be read whole: one that is not would leave a
    // card out of the export, or its values, without a word.
    bool readFully(std::uint64_t offset, std::span<std::uint8_t> out) {
        const auto got = wallet_.file()->readAt(offset, out);
        if (got && *got == out.size()) return true;
        const store::FileError cause = wallet_.file()->lastError();
        wallet_.noteFailure(cause == store::FileError::None ? store::FileError::Io : cause);
        readFailed_ = true;
        return false;
    }

    // The payload, deciphered; none without the key, and none (readFailed_) when a read fails.
    std::optional<std::vector<std::uint8_t>> payloadOf(const PlacedCard& card) {
        const bool enciphered = card.record.enciphered() == 1;
        if (enciphered && !wallet_.holdsKey()) return std::nullopt;
        std::vector<std::uint8_t> payload(card.record.payloadLength());
        if (!readFully(card.offset + store::format::kRecordSize, payload)) return std::nullopt;
        if (enciphered) store::applyWalletCipher(wallet_.key(), payload.data(), payload.size());
        return payload;
    }

    bool card(const PlacedCard& card) {
        if (!line("[" + store::utf16ToUtf8(card.record.name()) + "]")) return false;
        auto payload = payloadOf(card);
        if (!payload) return !readFailed_;
        const bool written = payload->empty() ? line(strings_(export_text::kCardWithoutValues), true)
                                              : valueLines(card.record, *payload);
        store::secureWipe(payload->data(), payload->size());
        return written && line("", true);
    }

    bool valueLines(const store::CardRecord& record, const std::vector<std::uint8_t>& bytes) {
        const forms::CardForm* form = forms_.findForm(record.form());
        if (!form) return true;
        const forms::DecodedCard decoded = forms::decodeCard(*form, bytes);
        for (const forms::DecodedField& field : decoded.fields) {
            if (field.value.empty()) continue;
            if (!line(forms::shownLabel(*field.field, strings_) + ": " + field.value)) return false;
        }
        if (decoded.notes.empty()) return true;
        return line(strings_(export_text::kNotesHeading) + ":") && line(decoded.notes);
    }

    store::WalletFile& wallet_;
    const forms::FormCatalog& forms_;
    const ExportStrings& strings_;
    const ExportSink& sink_;
    bool readFailed_ = false;
};

// Collects the export in blocks and writes each at the end of the file.
class FileSink {
public:
    static constexpr std::size_t kBlock = 1 << 16;

    explicit FileSink(store::File& file) : file_(file) { block_.reserve(kBlock); }
    ~FileSink() { store::wipeString(block_); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool take(std::string_view bytes) {
        block_.append(bytes);
        return block_.size() < kBlock || flush();
    }
    bool flush() {
        const auto* data = reinterpret_cast<const std::uint8_t*>(block_.data());
        if (!file_.writeAt(offset_, {data, block_.size()})) return false;
        offset_ += block_.size();
        store::secureWipe(block_.data(), block_.size());
        block_.clear();
        return true;
    }

private:
    store::File& file_;
    std::string block_;
    std::uint64_t offset_ = 0;
};

}  // namespace

bool writeLine(const ExportSink& sink, std::string_view text, bool blankLine) {
    if (!text.empty() && !(sink(text) && sink(kLineEnd))) return false;
    return !blankLine || sink(kLineEnd);
}

ExportSink withLineEnds(std::string lineEnd, const ExportSink& sink) {
    return [lineEnd = std::move(lineEnd), &sink, afterCr = false](std::string_view bytes) mutable {
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n') {
                afterCr = false;
                continue;
            }
            if (i > start && !sink(bytes.substr(start, i - start))) return false;
            start = i + 1;
            const bool endOfCrLf = c == '\n' && afterCr;
            afterCr = c == '\r';
            if (!endOfCrLf && !sink(lineEnd)) return false;
        }
        return start >= bytes.size() || sink(bytes.substr(start));
    };
}

ExportResult exportWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                          const ExportStrings& strings, const ExportHeading& heading, const ExportSink& given) {
    if (!wallet.file()) return ExportResult::NoCategory;
    const ExportSink sink = withLineEnds(heading.lineEnd, given);
    wallet.clearFailure();
    auto indexed = indexOf(wallet);
    if (!indexed) return ExportResult::ReadFailed;
    WalletIndex& index = *indexed;
    if (index.categories.empty()) return ExportResult::NoCategory;
    std::stable_sort(index.categories.begin(), index.categories.end(),
                     [](const store::CategoryRecord& a, const store::CategoryRecord& b) {
                         return store::WalletRecords::compareCategoryNames(a, b) < 0;
                     });
    if (!writeLine(sink, store::fillFormat(strings(export_text::kTitle), {heading.title}), false) ||
        !writeLine(sink, heading.date, true)) {
        return ExportResult::WriteFailed;
    }
    Exporter exporter(wallet, forms, strings, sink);
    for (const store::CategoryRecord& category : index.categories) {
        const auto [first, last] = std::equal_range(
            index.cards.begin(), index.cards.end(), CardSpot{category.id(), 0},
            [](const CardSpot& a, const CardSpot& b) { return a.category < b.category; });
        if (!exporter.category(category, {first, last})) {
            return exporter.readFailed() ? ExportResult::ReadFailed : ExportResult::WriteFailed;
        }
    }
    return ExportResult::Written;
}

ExportFileResult exportWalletToFile(store::FileSystem& files, const std::string& target, store::WalletFile& wallet,
                                    const forms::FormCatalog& forms, const ExportStrings& strings,
                                    const ExportHeading& heading, store::FileError* cause) {
    ExportResult result = ExportResult::Written;
    const auto written = store::writePrivateFile(files, target, [&](store::File& file) {
        FileSink sink(file);
        result = exportWallet(wallet, forms, strings, heading, [&](std::string_view bytes) { return sink.take(bytes); });
        return result == ExportResult::Written && sink.flush();
    }, cause);
    using Written = store::PrivateFileResult;
    ExportFileResult outcome = ExportFileResult::Written;
    if (written == Written::CannotCreate) {
        outcome = ExportFileResult::CannotCreate;
    } else if (result == ExportResult::NoCategory) {
        outcome = ExportFileResult::NoCategory;
    } else if (result == ExportResult::ReadFailed) {
        outcome = ExportFileResult::ReadFailed;
    } else if (written == Written::FillFailed) {
        outcome = ExportFileResult::WriteFailed;
    } else if (written == Written::CannotReplace) {
        outcome = ExportFileResult::CannotReplace;
    }
    return outcome;
}

}  // namespace stashfolio::interchange
