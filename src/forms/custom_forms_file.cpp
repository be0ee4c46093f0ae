/*
 * Turns the bytes of a forms file into CardForm values in two passes that share one routine,
 * runPass. A pass finds the encoding from the first bytes, rewinds, and then hands LineReader's
 * lines, stripped by contentOf, to FormsParser one at a time. The first pass only counts what the
 * parser accepts; the second stores forms up to that count. A source must therefore be able to
 * rewind, twice in each pass. A read failure or a malformed line in either pass discards
 * everything, while a form with an unusable id or no fields is dropped without an error.
 */
#include "forms/custom_forms_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "store/text.h"

namespace stashfolio::forms {
namespace {

enum class Encoding { Utf8, Utf16 };

constexpr std::size_t kMaxTextUnits = 63;
// Ten characters are enough for 4294967295, the largest id, and they keep numberOf far from
// overflow.
constexpr std::size_t kMaxIdChars = 10;
constexpr std::size_t kMaxHeaderCountChars = 2;

// The keywords in the order they are looked for; the first one found in a field line decides.
struct Keyword {
    std::u16string_view text;
    FieldKind kind;
    bool hidden;
};
// The order matters when a line holds two keywords: "7 SFF_TIME SFF_DATE" becomes a Date field,
// because SFF_DATE is tried first. Unlike the form markers, keywords match in upper case only.
constexpr std::array<Keyword, 11> kKeywords = {{
    {u"SFF_DEFAULT", FieldKind::Text, false},
    {u"SFF_PIN", FieldKind::Text, true},
    {u"SFF_UPPERALL", FieldKind::UpperAll, false},
    {u"SFF_UPPERFIRST", FieldKind::UpperFirst, false},
    {u"SFF_URL", FieldKind::WebAddress, false},
    {u"SFF_EMAIL", FieldKind::Email, false},
    {u"SFF_TEL", FieldKind::Telephone, false},
    {u"SFF_LINK", FieldKind::FileLink, false},
    {u"SFF_DATE", FieldKind::Date, false},
    {u"SFF_TIME", FieldKind::Time, false},
    {u"SFF_YESNO", FieldKind::YesNo, false},
}};

// Reads from memory it does not own, so the bytes must outlive the source. position_ never passes
// the size, which keeps the subtraction in read from wrapping.
class SpanSource final : public FormsSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool rewind() override {
        position_ = 0;
        return true;
    }
    std::optional<std::size_t> read(std::span<std::uint8_t> out) override {
        const std::size_t n = std::min(out.size(), bytes_.size() - position_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
        position_ += n;
        return n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns the open file and closes it on destruction.
class FileSource final : public FormsSource {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    bool rewind() override { return std::fseek(file_.get(), 0, SEEK_SET) == 0; }
    std::optional<std::size_t> read(std::span<std::uint8_t> out) override {
        const std::size_t n = std::fread(out.data(), 1, out.size(), file_.get());
        // A short count alone may just be the end of the file; only the error flag tells a failed
        // read apart.
        if (n < out.size() && std::ferror(file_.get())) return std::nullopt;
        return n;
    }

private:
    std::unique_ptr<std::FILE, FileCloser> file_;
};

struct RawLine {
    std::u16string text;
    bool endOfFile = false;  // the file ended inside this line, before any CR LF
};

// Cuts the file into lines: each ends at CR LF or after 512 bytes, whichever comes first.
class LineReader {
public:
    // Keeps a reference to the source, which must stand at its first byte and outlive the reader.
    LineReader(FormsSource& source, Encoding encoding) : source_(source), encoding_(encoding) {}

    // The next line; none when a read fails.
    std::optional<RawLine> next() {
        if (!fill()) return std::nullopt;
        const std::size_t unit = encoding_ == Encoding::Utf16 ? 2 : 1;
        // In UTF-16 an odd last byte is no whole unit and stays out of the text.
        const std::size_t usable = filled_ - filled_ % unit;
        RawLine line;
        std::size_t length = usable;
        std::size_t consumed = usable;
        if (const auto end = findLineEnd(usable, unit)) {
            length = *end;
            // Skips CR and LF as well: for "ab" in UTF-16 the end is at byte 4 and 8 bytes are
            // consumed.
            consumed = *end + 2 * unit;
        } else {
            line.endOfFile = atEnd_;
            // Drops an odd last byte too; nothing can follow to complete it.
            if (atEnd_) consumed = filled_;
        }
        line.text = decode(length);
        // The bytes after this line move to the front, where the next fill appends to them. The
        // ranges may overlap, which a forward copy to a lower address allows.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(consumed),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
        filled_ -= consumed;
        return line;
    }

private:
    // Tops the buffer up until it is full or the source gives 0 bytes. The span asked for is never
    // empty, so 0 can only mean the end.
    bool fill() {
        while (!atEnd_ && filled_ < buffer_.size()) {
            const auto n = source_.read(std::span(buffer_).subspan(filled_));
            if (!n) return false;
            if (*n == 0) atEnd_ = true;
            filled_ += *n;
        }
        return true;
    }

    std::uint16_t unitAt(std::size_t offset, std::size_t unit) const {
        if (unit == 1) return buffer_[offset];
        return static_cast<std::uint16_t>(buffer_[offset] | (buffer_[offset + 1] << 8));
    }

    // The byte offset of the CR. Stepping by whole units keeps a UTF-16 match aligned, so the high
    // byte of one unit is never paired with the low byte of the next.
    std::optional<std::size_t> findLineEnd(std::size_t usable, std::size_t unit) const {
        for (std::size_t at = 0; at + 2 * unit <= usable; at += unit) {
            if (unitAt(at, unit) == u'\r' && unitAt(at + unit, unit) == u'\n') return at;
        }
        return std::nullopt;
    }

    std::u16string decode(std::size_t length) const {
        if (encoding_ == Encoding::Utf8) {
            return store::utf8ToUtf16({reinterpret_cast<const char*>(buffer_.data()), length});
        }
        std::u16string text(length / 2, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(unitAt(2 * i, 2));
        return text;
    }

    FormsSource& source_;
    Encoding encoding_;
    std::array<std::uint8_t, kMaxFormsLineBytes> buffer_{};
    std::size_t filled_ = 0;
    bool atEnd_ = false;
};

// The comment cut off and trailing spaces removed; leading spaces stay.
std::u16string contentOf(std::u16string text) {
    // There is no escape for a semicolon, so a name or label ends at its first one.
    if (const auto comment = text.find(u';'); comment != std::u16string::npos) text.resize(comment);
    const auto last = text.find_last_not_of(u' ');
    text.resize(last == std::u16string::npos ? 0 : last + 1);
    return text;
}

// Folds only ASCII letters. The whole content must equal the marker, so a leading space or extra
// text makes the line an ordinary one.
bool equalsIgnoringCase(std::u16string_view text, std::u16string_view marker) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return text.size() == marker.size() &&
           std::equal(text.begin(), text.end(), marker.begin(),
                      [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

bool isWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// A decimal number: leading white space and one sign skipped, digits up to the first other
// character; 0 without digits. Callers pass at most ten characters, so nothing overflows.
std::int64_t numberOf(std::u16string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isWhiteSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) value = value * 10 + (text[at] - u'0');
    return negative ? -value : value;
}

// Clamps instead of wrapping: -5 gives 0 and 9999999999 gives 4294967295.
std::uint32_t nonNegative(std::int64_t value) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
}

std::string cutText(std::u16string_view text) {
    return store::utf16ToUtf8(store::cutUtf16(text, kMaxTextUnits));
}

// "<id> <word> <label>", the kind taken from the first keyword found anywhere in the line.
std::optional<FormField> fieldOf(std::u16string_view line) {
    // For "12 SFF_PIN Card PIN" the first word ends at 2, the second spans 3 to 10 and the label
    // starts at 11: id 12, hidden Text, label "Card PIN".
    const auto firstEnd = line.find(u' ');
    if (firstEnd == std::u16string_view::npos || firstEnd > kMaxIdChars) return std::nullopt;
    const auto secondStart = line.find_first_not_of(u' ', firstEnd);
    const auto secondEnd = line.find(u' ', secondStart);
    if (secondEnd == std::u16string_view::npos) return std::nullopt;
    const auto labelStart = line.find_first_not_of(u' ', secondEnd);
    const auto keyword = std::find_if(kKeywords.begin(), kKeywords.end(), [&](const Keyword& k) {
        return line.find(k.text) != std::u16string_view::npos;
    });
    if (keyword == kKeywords.end() || labelStart == std::u16string_view::npos) return std::nullopt;
    FormField field;
    field.id = nonNegative(numberOf(line.substr(0, firstEnd)));
    field.label = cutText(line.substr(labelStart));
    field.kind = keyword->kind;
    field.hidden = keyword->hidden;
    return field;
}

// The state machine over the content lines of one pass.
class FormsParser {
public:
    // Null while counting.
    explicit FormsParser(std::vector<CardForm>* accepted, std::size_t capacity)
        : accepted_(accepted), capacity_(capacity) {}

    // False on a syntax error.
    bool take(std::u16string_view line) {
        // The markers are tested before the state, so they work at any point and cannot serve as a
        // form's name. A new start marker inside an unfinished form discards what was gathered so
        // far.
        if (equalsIgnoringCase(line, u"<myform>")) {
            form_ = CardForm{};
            form_.icon = kCustomFormIcon;
            expect_ = Expect::Name;
            return true;
        }
        if (equalsIgnoringCase(line, u"<endform>")) {
            // An end marker before any field line is no syntax error; endForm drops the form
            // because it has no fields.
            if (expect_ != Expect::Outside) endForm();
            return true;
        }
        switch (expect_) {
        case Expect::Outside:
            return true;
        case Expect::Name:
            form_.name = cutText(line);
            expect_ = Expect::Id;
            return true;
        case Expect::Id:
            if (line.size() > kMaxIdChars) return false;
            // Kept in 64 bits until endForm checks the range; narrowed here, 4294968296 would wrap
            // to the valid id 1000.
            id_ = numberOf(line);
            expect_ = Expect::HeaderCount;
            return true;
        case Expect::HeaderCount:
            if (line.size() > kMaxHeaderCountChars) return false;
            // Two characters at most, so 0 to 99 always fits 16 bits. The count is not compared
            // with the number of fields.
            form_.headerFieldCount = static_cast<std::uint16_t>(nonNegative(numberOf(line)));
            expect_ = Expect::Fields;
            return true;
        case Expect::Fields:
            return takeField(line);
        }
        return true;
    }

    std::size_t acceptedCount() const { return count_; }

private:
    enum class Expect { Outside, Name, Id, HeaderCount, Fields };

    bool takeField(std::u16string_view line) {
        // Lines past the fiftieth field are skipped unparsed, so even a malformed one raises no
        // error here.
        if (form_.fields.size() == kMaxFields) return true;
        auto field = fieldOf(line);
        if (!field) return false;
        form_.fields.push_back(std::move(*field));
        return true;
    }

    void endForm() {
        expect_ = Expect::Outside;
        // Ids below 1000 are refused along with forms without fields; repeated ids are not looked
        // for.
        if (form_.fields.empty() || id_ < kFirstCustomFormId || id_ > UINT32_MAX) return;
        // The file may have changed since the counting pass: never hold more than was counted.
        if (accepted_ && accepted_->size() < capacity_) {
            form_.id = static_cast<std::uint32_t>(id_);
            accepted_->push_back(std::move(form_));
        }
        // Counts in both passes by the same test, which is what makes the first pass's number fit
        // the second.
        ++count_;
    }

    std::vector<CardForm>* accepted_;
    std::size_t capacity_;
    Expect expect_ = Expect::Outside;
    CardForm form_;
    std::int64_t id_ = 0;
    std::size_t count_ = 0;
};

// The magic must begin at byte 0, so a byte order mark before it means no encoding is found. It
// takes 37 bytes in UTF-8 and 74 in UTF-16, well within the first 512.
std::optional<Encoding> encodingOf(std::span<const std::uint8_t> start) {
    const auto& magic = kCustomFormsMagic;
    if (start.size() >= magic.size() && std::equal(magic.begin(), magic.end(), start.begin())) {
        return Encoding::Utf8;
    }
    if (start.size() < 2 * magic.size()) return std::nullopt;
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (start[2 * i] != static_cast<std::uint8_t>(magic[i]) || start[2 * i + 1] != 0) return std::nullopt;
    }
    return Encoding::Utf16;
}

struct PassResult {
    CustomFormsResult result;
    std::size_t accepted = 0;
};

PassResult runPass(FormsSource& source, std::vector<CardForm>* accepted, std::size_t capacity) {
    if (!source.rewind()) return {CustomFormsResult::CannotRead};
    std::array<std::uint8_t, kMaxFormsLineBytes> start{};
    std::size_t got = 0;
    // A source may deliver the start in pieces, so reading goes on until the block is full or the
    // end comes.
    while (got < start.size()) {
        const auto n = source.read(std::span(start).subspan(got));
        if (!n) return {CustomFormsResult::CannotRead};
        if (*n == 0) break;
        got += *n;
    }
    if (got == 0) return {CustomFormsResult::CannotRead};
    const auto encoding = encodingOf(std::span(start).first(got));
    // The start was consumed to find the encoding; LineReader has to see it again from the first
    // byte.
    if (!encoding || !source.rewind()) {
        return {encoding ? CustomFormsResult::CannotRead : CustomFormsResult::NoMagic};
    }

    LineReader lines(source, *encoding);
    FormsParser parser(accepted, capacity);
    auto line = lines.next();  // the magic line: the rest of it is ignored
    bool ended = line && line->endOfFile;
    while (line && !ended) {
        line = lines.next();
        if (!line) break;
        ended = line->endOfFile;
        const std::u16string content = contentOf(std::move(line->text));
        // A line that the end of the file cut short is not interpreted.
        if (ended || content.empty()) continue;
        if (!parser.take(content)) return {CustomFormsResult::SyntaxError};
    }
    // The loop also stops when a read fails, and forms taken before that must not pass as a full
    // result.
    if (!line) return {CustomFormsResult::CannotRead};
    return {CustomFormsResult::Read, parser.acceptedCount()};
}

}  // namespace

CustomForms readCustomForms(FormsSource& source) {
    try {
        // With no list to fill, this pass checks the syntax and counts, so a malformed file is
        // turned away before space for forms is reserved.
        const PassResult counted = runPass(source, nullptr, 0);
        if (counted.result != CustomFormsResult::Read) return {counted.result, {}};
        CustomForms read;
        read.forms.reserve(counted.accepted);
        const PassResult filled = runPass(source, &read.forms, counted.accepted);
        // Returns an empty list rather than the forms stored before the failure.
        if (filled.result != CustomFormsResult::Read) return {filled.result, {}};
        read.result = CustomFormsResult::Read;
        return read;
    } catch (const std::bad_alloc&) {
        return {CustomFormsResult::CannotRead, {}};
    }
}

CustomForms readCustomForms(std::span<const std::uint8_t> bytes) {
    SpanSource source(bytes);
    return readCustomForms(source);
}

CustomForms readCustomFormsFile(const std::string& path) {
    // A FIFO or a device would block or never end; a folder has no lines.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {CustomFormsResult::CannotRead, {}};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {CustomFormsResult::CannotRead, {}};
    // Takes over the file at once, so it is closed on every way out.
    FileSource source(file);
    return readCustomForms(source);
}

}  // namespace stashfolio::forms
