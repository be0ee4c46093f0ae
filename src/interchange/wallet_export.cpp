#include "interchange/wallet_export.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "forms/card_codec.h"
#include "store/name_pool.h"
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
// The round brackets matter: with braces the string would be the two characters numbered 40 and
// '-'.
const std::string kSeparator(40, '-');

// The text of every card, made as the walk meets the card, kept until the walk is over and
// the export writes it in its own order. Blocks never grow once made, so no text is left
// behind in memory that was given back; all of it is wiped at the end.
class CardTexts {
public:
    static constexpr std::size_t kBlock = 1 << 20;

    struct Span {
        std::uint32_t block;
        std::uint32_t start;
        std::uint32_t length;
    };

    CardTexts() = default;
    CardTexts(const CardTexts&) = delete;
    CardTexts& operator=(const CardTexts&) = delete;
    ~CardTexts() {
        for (auto& block : blocks_) store::wipeString(block);
    }

    Span add(std::string_view text) {
        if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
            blocks_.emplace_back().reserve(std::max(kBlock, text.size()));
        }
        std::string& block = blocks_.back();
        const Span span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(block.size()),
                        static_cast<std::uint32_t>(text.size())};
        block.append(text);
        return span;
    }
    std::string_view view(Span span) const { return std::string_view(blocks_[span.block]).substr(span.start, span.length); }

private:
    std::vector<std::string> blocks_;
};

struct MadeCard {
    std::uint32_t category;
    store::NamePool::Span name;
    CardTexts::Span text;
};

// Makes the text of one card: its name, its values and notes, a blank line.
class CardWriter {
public:
    CardWriter(store::WalletFile& wallet, const forms::FormCatalog& forms, const ExportStrings& strings,
               const ExportSink& sink)
        : wallet_(wallet), forms_(forms), strings_(strings), sink_(sink) {
        if (wallet.holdsKey()) cipher_.emplace(wallet.key());
    }

    // The payload is as stored; it is deciphered in place and wiped. A card enciphered while
    // the wallet holds no key shows its name alone.
    bool card(const store::CardRecord& record, std::span<std::uint8_t> payload) {
        if (!line("[" + store::utf16ToUtf8(record.name()) + "]")) return false;
        const bool enciphered = record.enciphered() == 1;
        if (enciphered && !cipher_) return true;
        if (enciphered) cipher_->apply(payload.data(), payload.size());
        const bool written = payload.empty() ? line(strings_(export_text::kCardWithoutValues), true)
                                             : valueLines(record, payload);
        store::secureWipe(payload.data(), payload.size());
        return written && line("", true);
    }

private:
    bool line(std::string_view text, bool blank = false) { return writeLine(sink_, text, blank); }

    bool valueLines(const store::CardRecord& record, std::span<const std::uint8_t> bytes) {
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
    std::optional<store::WalletCipher> cipher_;
};

// Everything the export writes, from one walk of the wallet front to back: the categories,
// and each card's name and text.
struct WalkedExport {
    std::vector<store::CategoryRecord> categories;  // in file order
    std::vector<MadeCard> cards;                    // in file order
    store::NamePool names;
    CardTexts texts;
};

// False when a read failed (the wallet notes its cause).
bool walkForExport(store::WalletFile& wallet, const forms::FormCatalog& forms, const ExportStrings& strings,
                   const std::string& lineEnd, WalkedExport& out) {
    std::string text;
    const ExportSink toText = [&](std::string_view bytes) {
        text.append(bytes);
        return true;
    };
    const ExportSink converted = withLineEnds(lineEnd, toText);
    CardWriter writer(wallet, forms, strings, converted);
    store::RecordWalker walker(*wallet.file());
    std::vector<std::uint8_t> whole;
    while (const auto record = walker.next()) {
        if (record->kind == store::RecordKind::Category) {
            out.categories.push_back(record->category());
            continue;
        }
        whole.clear();
        if (!walker.copyWhole(*record, whole)) break;
        text.clear();
        writer.card(record->card(), std::span(whole).subspan(store::format::kRecordSize));
        out.cards.push_back({record->cardCategory(), out.names.add(record->bytes + store::format::card::kName),
                             out.texts.add(text)});
    }
    store::secureWipe(whole.data(), whole.size());
    store::wipeString(text);
    return wallet.walkSucceeded(walker);
}

// Collects the export in blocks and writes each at the end of the file.
class FileSink {
public:
    static constexpr std::size_t kBlock = 1 << 16;

    explicit FileSink(store::File& file) : file_(file) { block_.reserve(kBlock); }
    // An export that stops early leaves text in the block that no flush has wiped.
    ~FileSink() { store::wipeString(block_); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // A piece is never split: with 65,530 bytes held, 20 more make one write of 65,550. False
    // comes only from a failed write, not from bytes still waiting.
    bool take(std::string_view bytes) {
        block_.append(bytes);
        return block_.size() < kBlock || flush();
    }
    bool flush() {
        const auto* data = reinterpret_cast<const std::uint8_t*>(block_.data());
        if (!file_.writeAt(offset_, {data, block_.size()})) return false;
        offset_ += block_.size();
        // Wiping must come before clear(), which sets the size to 0 but leaves the characters in
        // the reserved memory.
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

// The wallet is read once, front to back, each card's text made as it comes; then the
// categories are written by name, each with its cards by name (equal names in file order).
ExportResult exportWallet(store::WalletFile& wallet, const forms::FormCatalog& forms,
                          const ExportStrings& strings, const ExportHeading& heading, const ExportSink& given) {
    if (!wallet.file()) return ExportResult::NoCategory;
    const ExportSink sink = withLineEnds(heading.lineEnd, given);
    wallet.clearFailure();
    WalkedExport walked;
    if (!walkForExport(wallet, forms, strings, heading.lineEnd, walked)) return ExportResult::ReadFailed;
    if (walked.categories.empty()) return ExportResult::NoCategory;
    std::stable_sort(walked.categories.begin(), walked.categories.end(),
                     [](const store::CategoryRecord& a, const store::CategoryRecord& b) {
                         return store::WalletRecords::compareCategoryNames(a, b) < 0;
                     });
    std::stable_sort(walked.cards.begin(), walked.cards.end(), [&](const MadeCard& a, const MadeCard& b) {
        return a.category != b.category ? a.category < b.category : walked.names.inOrder(a.name, b.name);
    });
    if (!writeLine(sink, store::fillFormat(strings(export_text::kTitle), {heading.title}), false) ||
        !writeLine(sink, heading.date, true)) {
        return ExportResult::WriteFailed;
    }
    for (const store::CategoryRecord& category : walked.categories) {
        const auto [first, last] = std::equal_range(
            walked.cards.begin(), walked.cards.end(), MadeCard{category.id(), {}, {}},
            [](const MadeCard& a, const MadeCard& b) { return a.category < b.category; });
        const auto count = static_cast<std::uint32_t>(last - first);
        const std::string title = store::fillFormat(
            strings(count == 1 ? export_text::kCategoryHeadingOneCard : export_text::kCategoryHeading),
            {store::utf16ToUtf8(category.name()), count});
        if (!writeLine(sink, kSeparator, false) || !writeLine(sink, title, false) || !writeLine(sink, kSeparator, true)) {
            return ExportResult::WriteFailed;
        }
        for (auto card = first; card != last; ++card) {
            if (!given(walked.texts.view(card->text))) return ExportResult::WriteFailed;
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
