#include "platform/registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/posix_file_system.h"
#include "platform/posix_files.h"

namespace stashfolio::platform {
namespace {

using namespace files;

// ---------------------------------------------------------------------------------------------
// UTF-8 and name folding

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// The character that starts at text[pos]; none when the bytes there are not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::optional<Decoded> decodeUtf8At(std::string_view text, std::size_t pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte is read without a bounds check, so callers must keep pos below text.size().
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) return Decoded{lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. Overlong
    // forms after 0xE0 and 0xF0 are caught by `smallest` further down.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the loop so that a character cut off at the end of the text is refused and
    // not read past its end.
    if (text.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byteAt(pos + i);
        if ((next & 0xC0u) != 0x80u) return std::nullopt;
        // Each following byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // The lead byte alone cannot settle the range: E0 80 80 arrives here as 0, below 0x800, and F4
    // 90 80 80 as 0x110000, past the last code point.
    if (codePoint < smallest || codePoint > 0x10FFFF) return std::nullopt;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return std::nullopt;
    return Decoded{codePoint, length};
}

// The reverse of decodeUtf8At. It checks nothing, so it must get only code points that came from
// decoding or from the case mapping. 0x178 comes out as C5 B8.
void appendUtf8(std::string& out, char32_t c) {
    const auto put = [&](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6)), put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12)), put(0x80 | ((c >> 6) & 0x3F)), put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18)), put(0x80 | ((c >> 12) & 0x3F)), put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

bool isEven(char32_t c) { return c % 2 == 0; }

// Latin Extended-A pairs its letters as upper/lower, starting on an even or an odd code point
// depending on the block.
char32_t upperLatinExtendedA(char32_t c) {
    // Where the capitals are even, an odd letter steps down by one, so 0x101 becomes 0x100; in the
    // odd ranges 0x13A becomes 0x139. Code points in the gaps, such as 0x131, 0x138, 0x149 and
    // 0x17F, have no neighbour to pair with here and stay as they are.
    const bool evenUpper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) ||
                           (c >= 0x14A && c <= 0x177);
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && !isEven(c)) return c - 1;
    if (oddUpper && isEven(c)) return c - 1;
    return c;
}

char32_t upperGreek(char32_t c) {
    // Must come before the range below, which includes 0x3C2 and would turn it into 0x3A2. This
    // way both small sigmas, 0x3C2 and 0x3C3, end up as 0x3A3 and compare equal.
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    // The accented vowels sit at other distances from their capitals than the plain letters do:
    // 0x3AD to 0x3AF go to 0x388 to 0x38A, and 0x3CD and 0x3CE go to 0x38E and 0x38F.
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    return c;
}

char32_t upperCyrillic(char32_t c) {
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    const bool evenUpper = (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) ||
                           (c >= 0x4D0 && c <= 0x52F);
    if (evenUpper && !isEven(c)) return c - 1;
    // In this stretch the capitals are odd, so 0x4C2 becomes 0x4C1. The capital of 0x4CF is 0x4C0,
    // at the other end of the stretch, and needs a line of its own.
    if (c >= 0x4C1 && c <= 0x4CE && isEven(c)) return c - 1;
    if (c == 0x4CF) return 0x4C0;
    return c;
}

// Maps one character to one character and knows only the ranges listed; a letter outside them,
// such as 0xDF, compares as itself. This mapping decides which names mean the same key or value,
// so a change to it can merge or split names in files that already exist.
char32_t upperForComparison(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    // 0xF7 is the division sign in the middle of the small letters and has no capital. 0xFF is
    // handled on its own because its capital, 0x178, lies outside this block.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) return upperLatinExtendedA(c);
    if (c >= 0x386 && c <= 0x3CE) return upperGreek(c);
    if (c >= 0x400 && c <= 0x52F) return upperCyrillic(c);
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;  // fullwidth a-z
    return c;
}

// The length in UTF-16 units, which is how the registry limits names; none for invalid UTF-8
// or, when refuseControls is set, a control character.
std::optional<std::size_t> utf16Length(std::string_view text, bool refuseControls) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto decoded = decodeUtf8At(text, pos);
        if (!decoded) return std::nullopt;
        const char32_t c = decoded->codePoint;
        if (refuseControls && (c < 0x20 || c == 0x7F)) return std::nullopt;
        // A code point from 0x10000 up takes a surrogate pair, so 128 such characters make 256
        // units and are one too many for a key name.
        units += c >= 0x10000 ? 2 : 1;
        pos += decoded->length;
    }
    return units;
}

constexpr std::size_t kMaxKeyNameUnits = 255;
constexpr std::size_t kMaxValueNameUnits = 16383;
// This limit also bounds the recursion of visitBelow and of the comparison of keys.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr char kKeySeparator = '\\';

// Control characters are refused because a key name is written unescaped into its [key] line,
// where a line break would end the line early. Value names are written with escapes and may
// contain them.
bool isValidKeyName(std::string_view name) {
    const auto units = utf16Length(name, true);
    return units && *units >= 1 && *units <= kMaxKeyNameUnits;
}

// ---------------------------------------------------------------------------------------------
// Reading the text form

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Also takes '\r' from both ends, so a file with CRLF line ends reads the same as one with plain
// line feeds.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::optional<unsigned> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Takes exactly two digits. An empty or one-digit piece is refused, which is how readBytes notices
// a doubled or trailing comma.
std::optional<std::uint8_t> hexByte(std::string_view two) {
    if (two.size() != 2) return std::nullopt;
    const auto high = hexDigit(two[0]);
    const auto low = hexDigit(two[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint8_t>((*high << 4) | *low);
}

// Reads a quoted text at the start of `text`; on success `text` is left after the closing quote.
std::optional<std::string> readQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string out;
    // Starts behind the opening quote. `text` is shortened only once the closing quote is found,
    // so after a failure it is still what the caller passed.
    std::size_t pos = 1;
    while (pos < text.size()) {
        const char c = text[pos];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            text.remove_prefix(pos + 1);
            return out;
        }
        // A tab may stand as it is inside the quotes; other control characters are accepted only
        // as escapes.
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return std::nullopt;
        if (c != '\\') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 >= text.size()) return std::nullopt;
        switch (text[pos + 1]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'x': {
                // The check above guarantees that pos + 2 is at most text.size(), so substr cannot
                // throw. Near the end it may give fewer than two characters, which hexByte
                // refuses.
                const auto value = hexByte(text.substr(pos + 2, 2));
                if (!value) return std::nullopt;
                // The byte goes in without a UTF-8 check, so that a text value can carry arbitrary
                // bytes. For value names readValueLine checks the finished string afterwards.
                out.push_back(static_cast<char>(*value));
                pos += 2;
                break;
            }
            default: return std::nullopt;
        }
        // Steps over the backslash and its letter; the two digits of \x were already counted in
        // the case above.
        pos += 2;
    }
    return std::nullopt;  // no closing quote
}

std::optional<std::uint32_t> readDword(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    // Every character is checked before zeros are dropped, so the conversion below can dereference
    // hexDigit without asking again.
    for (char c : digits) {
        if (!hexDigit(c)) return std::nullopt;
    }
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // The length is judged without leading zeros: "0000000001" has ten digits and reads as 1,
    // while "100000000" needs 33 bits and is refused. The loop above leaves one digit, so "0"
    // still reads as 0.
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) value = (value << 4) | *hexDigit(c);
    return value;
}

std::optional<std::vector<std::uint8_t>> readBytes(std::string_view list) {
    std::vector<std::uint8_t> bytes;
    // Nothing after "hex:" is a valid empty value. This is asked only once, before the loop, so an
    // empty rest after a comma is still an error.
    if (list.empty()) return bytes;
    while (true) {
        const std::size_t comma = list.find(',');
        // Blanks around a byte are allowed: "0a, ff" gives the bytes 0x0a and 0xff.
        const auto value = hexByte(trimmed(list.substr(0, comma)));
        if (!value) return std::nullopt;
        bytes.push_back(*value);
        if (comma == std::string_view::npos) return bytes;
        list.remove_prefix(comma + 1);
    }
}

struct ParsedValue {
    std::string name;
    RegistryValue value;
};

// A value line: name, "=", tag, data. Either the value or why the line was skipped.
std::variant<ParsedValue, LineProblem> readValueLine(std::string_view line) {
    std::string name;
    // front() needs a line that is not empty; readLine passes on only lines that start with a
    // quote or '@'. With '@' the name stays empty, the same name that a quoted "" gives.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto quoted = readQuoted(line);
        if (!quoted || !isValidValueName(*quoted)) return LineProblem::BadValueName;
        name = std::move(*quoted);
    }
    line = skipBlanks(line);
    if (line.empty() || line.front() != '=') return LineProblem::UnknownLine;
    line = skipBlanks(line.substr(1));

    // The tag is everything up to the first colon, blanks included, so "sz :" gives the tag "sz "
    // and ends as UnknownType. A value with no colon at all ends the same way.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return LineProblem::UnknownType;
    std::string tag(line.substr(0, colon));
    for (char& c : tag) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view data = skipBlanks(line.substr(colon + 1));

    if (tag == "sz") {
        auto text = readQuoted(data);
        // readQuoted has moved `data` behind the closing quote. Anything still there is stray text
        // and rejects the line; blanks at the end were trimmed before.
        if (!text || !data.empty()) return LineProblem::BadText;
        return ParsedValue{std::move(name), RegistryValue::ofText(std::move(*text))};
    }
    if (tag == "dword") {
        const auto number = readDword(data);
        if (!number) return LineProblem::BadNumber;
        return ParsedValue{std::move(name), RegistryValue::ofDword(*number)};
    }
    if (tag == "hex") {
        auto bytes = readBytes(data);
        if (!bytes) return LineProblem::BadBytes;
        return ParsedValue{std::move(name), RegistryValue::ofBinary(std::move(*bytes))};
    }
    return LineProblem::UnknownType;
}

// Reads the file line by line; `current` is the key that value lines go to.
class TextReader {
public:
    ParsedRegistry read(std::string_view text) {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            // Without this the mark would stick to the first line, and a first line such as "[a]"
            // would be reported as UnknownLine.
            text.remove_prefix(kByteOrderMark.size());
        }
        std::size_t lineNumber = 0;
        while (!text.empty()) {
            ++lineNumber;
            const std::size_t end = text.find('\n');
            const std::string_view line = trimmed(text.substr(0, end));
            // A last line without a line break is reported and not applied, even when it would
            // parse: "dword:12" may be the start of "dword:1234". A file edited by hand therefore
            // needs a line break at its end.
            if (end == std::string_view::npos) {
                if (!line.empty()) skip(lineNumber, LineProblem::CutShort);
                break;
            }
            text.remove_prefix(end + 1);
            // A bad line is noted with its number, counted from 1, and reading goes on with the
            // next one.
            if (const auto problem = readLine(line)) skip(lineNumber, *problem);
        }
        // The result is moved out, so one TextReader serves for one text.
        return std::move(result_);
    }

private:
    std::optional<LineProblem> readLine(std::string_view line) {
        // Empty lines and comments are no problem to report, and they leave the current key as it
        // is.
        if (line.empty() || line.front() == ';' || line.front() == '#') return std::nullopt;
        if (line.front() == '[') return readKeyLine(line);
        if (line.front() == '"' || line.front() == '@') return readValue(line);
        return LineProblem::UnknownLine;
    }

    std::optional<LineProblem> readKeyLine(std::string_view line) {
        // Cleared before anything can fail, so values under a bad key line are reported as
        // ValueWithoutKey and do not land in the key above it.
        current_.reset();
        // Searches for the last bracket because a key name may contain one: "[a]b]" names the key
        // "a]b". Text behind the last bracket makes the line a BadKeyPath.
        const std::size_t close = line.rfind(']');
        if (close == 0 || close == std::string_view::npos || close + 1 != line.size()) {
            return LineProblem::BadKeyPath;
        }
        const std::string_view path = line.substr(1, close - 1);
        // createKey makes missing parents too and accepts a key that is already there, so two
        // sections for one key are merged.
        if (!result_.hive.createKey(path)) return LineProblem::BadKeyPath;
        current_ = std::string(path);
        return std::nullopt;
    }

    std::optional<LineProblem> readValue(std::string_view line) {
        if (!current_) return LineProblem::ValueWithoutKey;
        auto parsed = readValueLine(line);
        if (const auto* problem = std::get_if<LineProblem>(&parsed)) return *problem;
        auto& value = std::get<ParsedValue>(parsed);
        // The result needs no check: the key was created by readKeyLine and the name was checked
        // by readValueLine. When a name comes twice in a key, the later content wins.
        result_.hive.writeValue(*current_, value.name, value.value);
        return std::nullopt;
    }

    void skip(std::size_t line, LineProblem problem) { result_.skipped.push_back({line, problem}); }

    ParsedRegistry result_;
    // Empty until the first good key line and again after each bad one.
    std::optional<std::string> current_;
};

// ---------------------------------------------------------------------------------------------
// Writing the text form

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHexByte(std::string& out, std::uint8_t byte) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

// The short escape of a character, or null when it has none.
const char* shortEscape(char c) {
    switch (c) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: return nullptr;
    }
}

// Writes the text so that readQuoted gives back the same bytes, including bytes that are not valid
// UTF-8.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        // Short escapes come first, since a quote or a backslash is also valid UTF-8 and would
        // otherwise be copied as it is, ending or garbling the quoted text.
        if (const char* escape = shortEscape(text[pos])) {
            out += escape;
            ++pos;
            continue;
        }
        const auto decoded = decodeUtf8At(text, pos);
        // Only one byte is written as \x before decoding is tried again at the next, so a stray
        // byte does not take its neighbours with it: FF 41 becomes \xff followed by A.
        if (!decoded || byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            appendHexByte(out, byte);
            ++pos;
            continue;
        }
        out.append(text.substr(pos, decoded->length));
        pos += decoded->length;
    }
    out.push_back('"');
}

void appendValueLine(std::string& out, const RegistryHive::Value& entry) {
    if (entry.name.empty()) {
        out.push_back('@');
    } else {
        appendQuoted(out, entry.name);
    }
    out.push_back('=');
    const RegistryValue& value = entry.value;
    if (const auto* text = value.asText()) {
        out += "sz:";
        appendQuoted(out, *text);
    } else if (const auto number = value.asDword()) {
        out += "dword:";
        // Goes from the high byte down and writes all eight digits: 255 becomes "dword:000000ff".
        for (int shift = 24; shift >= 0; shift -= 8) {
            appendHexByte(out, static_cast<std::uint8_t>(*number >> shift));
        }
    } else if (const auto* bytes = value.asBinary()) {
        out += "hex:";
        // An empty value writes nothing after "hex:", which readBytes takes back as no bytes.
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            if (i > 0) out.push_back(',');
            appendHexByte(out, (*bytes)[i]);
        }
    }
    out.push_back('\n');
}

// ---------------------------------------------------------------------------------------------
// Files

struct FileText {
    // The state keeps an absent file, which change() treats as an empty registry and may create,
    // apart from an unreadable one, which change() must not write over.
    FileRegistry::FileState state = FileRegistry::FileState::Absent;
    std::string text;
};

FileText readFileText(const std::string& path) {
    SmallFile file = readSmallFile(path, FileRegistry::kMaxFileBytes);
    switch (file.state) {
        case SmallFileState::Absent: return {FileRegistry::FileState::Absent, {}};
        case SmallFileState::Unreadable: return {FileRegistry::FileState::Unreadable, {}};
        case SmallFileState::Read: break;
    }
    return {FileRegistry::FileState::Read, std::move(file.text)};
}

// Follows links, so that a change replaces the file a link points to and not the link. canonical
// fails for a file that does not exist yet; the path is then used as given.
std::string resolvedPath(const std::string& path) {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

// An exclusive flock on the lock file, released when this object goes.
class WriterLock {
public:
    static std::optional<WriterLock> acquire(const std::string& lockPath) {
        // The lock sits on a file of its own because replaceFile puts a new file in the target's
        // place: a lock on the target would stay with the old file, and the next writer would lock
        // the new one at the same time.
        UniqueFd fd = openRetrying(lockPath, O_RDWR | O_CREAT | O_NOFOLLOW);
        if (!fd.valid()) return std::nullopt;
        constexpr int kAttempts = 100;
        constexpr timespec kPause{0, 10'000'000};  // 10 ms, so a second in all
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            // LOCK_NB with pauses gives the wait an end; a plain flock would wait for as long as
            // another writer holds the lock.
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return WriterLock(std::move(fd));
            // Only a lock held elsewhere or a signal is worth another attempt; any other error
            // ends the wait at once.
            if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
            ::nanosleep(&kPause, nullptr);
        }
        return std::nullopt;
    }

private:
    explicit WriterLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;  // closing it drops the lock
};

// change() writes the file only for Changed. Unchanged is a success without a write, Refused a
// failure without one.
enum class Outcome { Refused, Unchanged, Changed };

FileRegistry::Contents contentsOf(FileText file) {
    FileRegistry::Contents contents;
    contents.state = file.state;
    // The text must be parsed before the next line moves it away.
    contents.parsed = parseRegistryText(file.text);
    contents.text = std::move(file.text);
    return contents;
}

// ---------------------------------------------------------------------------------------------
// Where the files are

std::optional<std::string> variable(const char* name) {
    // An unset variable gives none and an empty one an empty string; isAbsoluteFolder turns down
    // both.
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeFromPasswordDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no suggestion, hence the fixed size as a fallback.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with `found` null when the user has no entry, so both must be asked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    // pw_dir points into `buffer`, so the text is copied out before the buffer goes.
    return std::string(found->pw_dir);
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RegistryValue

RegistryValue RegistryValue::ofText(std::string text) { return RegistryValue(std::move(text)); }
RegistryValue RegistryValue::ofDword(std::uint32_t number) { return RegistryValue(number); }
RegistryValue RegistryValue::ofBinary(std::vector<std::uint8_t> bytes) {
    return RegistryValue(std::move(bytes));
}

// Whatever is neither text nor a number counts as Binary, so a further content type would need its
// own test here.
ValueType RegistryValue::type() const {
    if (std::holds_alternative<std::string>(content_)) return ValueType::Text;
    if (std::holds_alternative<std::uint32_t>(content_)) return ValueType::Dword;
    return ValueType::Binary;
}

// Null for a value of another type. The pointer leads into this value and must not be used after
// the value is destroyed or assigned to.
const std::string* RegistryValue::asText() const { return std::get_if<std::string>(&content_); }

std::optional<std::uint32_t> RegistryValue::asDword() const {
    if (const auto* number = std::get_if<std::uint32_t>(&content_)) return *number;
    return std::nullopt;
}

const std::vector<std::uint8_t>* RegistryValue::asBinary() const {
    return std::get_if<std::vector<std::uint8_t>>(&content_);
}

// ---------------------------------------------------------------------------------------------
// Names

bool isValidKeyPath(std::string_view keyPath) {
    // Takes one name per round. A path of 512 names returns true in the last round; with one more
    // the loop runs out and the path is invalid.
    for (std::size_t depth = 1; depth <= kMaxKeyDepth; ++depth) {
        const std::size_t separator = keyPath.find(kKeySeparator);
        // A name needs at least one unit, so an empty path, a doubled separator and a separator at
        // either end are all invalid.
        if (!isValidKeyName(keyPath.substr(0, separator))) return false;
        if (separator == std::string_view::npos) return true;
        keyPath.remove_prefix(separator + 1);
    }
    return false;
}

bool isValidValueName(std::string_view name) {
    const auto units = utf16Length(name, false);
    // There is no lower limit as there is for keys: the empty name is valid and is the one written
    // as '@'.
    return units && *units <= kMaxValueNameUnits;
}

std::string foldNameCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const auto decoded = decodeUtf8At(name, pos);
        if (!decoded) {
            // A byte that does not decode is kept as it is, so names that differ in such bytes
            // stay different.
            folded.push_back(name[pos++]);
            continue;
        }
        // The result serves for lookup and comparison only; the hive stores the name as it was
        // spelled beside it.
        appendUtf8(folded, upperForComparison(decoded->codePoint));
        pos += decoded->length;
    }
    return folded;
}

// ---------------------------------------------------------------------------------------------
// RegistryHive

namespace {

// Calls visit(name) for each key name of a valid path, in order.
template <typename Visit>
void forEachName(std::string_view keyPath, Visit&& visit) {
    // Expects a path that passed isValidKeyPath. An empty one would still give one visit with an
    // empty name.
    while (true) {
        const std::size_t separator = keyPath.find(kKeySeparator);
        visit(keyPath.substr(0, separator));
        if (separator == std::string_view::npos) return;
        keyPath.remove_prefix(separator + 1);
    }
}

// The key under `root` (const or not) by path; null for an invalid or missing path.
template <typename Key>
Key* keyUnder(Key& root, std::string_view keyPath) {
    // The empty path is invalid, so the root itself cannot be reached by path.
    if (!isValidKeyPath(keyPath)) return nullptr;
    Key* key = &root;
    forEachName(keyPath, [&](std::string_view name) {
        // forEachName cannot stop early, so once a name is missing the remaining ones pass through
        // here without effect.
        if (key == nullptr) return;
        const auto found = key->subkeys.find(foldNameCase(name));
        key = found == key->subkeys.end() ? nullptr : found->second.get();
    });
    return key;
}

using KeyVisitor = std::function<void(std::string_view, const RegistryHive::Key&)>;

// Depth-first below `key`; `path` holds the key's own path and is restored on return. The
// depth is bounded by the longest valid path.
void visitBelow(const RegistryHive::Key& key, std::string& path, const KeyVisitor& visit) {
    for (const auto& [folded, subkey] : key.subkeys) {
        const std::size_t length = path.size();
        if (!path.empty()) path.push_back(kKeySeparator);
        path += subkey->name;
        // A key is visited before its subkeys. The visitor gets a view into the shared `path`
        // buffer, which changes after the call, so it must copy what it wants to keep.
        visit(path, *subkey);
        visitBelow(*subkey, path, visit);
        path.resize(length);
    }
}

}  // namespace

bool RegistryHive::Key::operator==(const Key& other) const {
    // Spelling counts here, unlike in lookups: keys whose names differ only in case are not equal.
    // The sizes must be compared first because std::equal below gets no end for the second range.
    if (name != other.name || values != other.values || subkeys.size() != other.subkeys.size()) {
        return false;
    }
    const auto sameSubkey = [](const auto& a, const auto& b) {
        // Compares the keys behind the pointers; comparing the pointers themselves would make
        // equal trees differ.
        return a.first == b.first && *a.second == *b.second;
    };
    return std::equal(subkeys.begin(), subkeys.end(), other.subkeys.begin(), sameSubkey);
}

RegistryHive::Key* RegistryHive::findKey(std::string_view keyPath) {
    return keyUnder(root_, keyPath);
}

const RegistryHive::Key* RegistryHive::findKey(std::string_view keyPath) const {
    return keyUnder(root_, keyPath);
}

bool RegistryHive::keyExists(std::string_view keyPath) const { return findKey(keyPath) != nullptr; }

bool RegistryHive::createKey(std::string_view keyPath) {
    // The whole path is checked before anything is added, so an invalid path leaves no half of its
    // keys behind.
    if (!isValidKeyPath(keyPath)) return false;
    Key* key = &root_;
    forEachName(keyPath, [&](std::string_view name) {
        // operator[] adds an empty slot for an unknown name; the branch below must fill it before
        // `key` moves on to it.
        auto& subkey = key->subkeys[foldNameCase(name)];
        if (!subkey) {
            subkey = std::make_unique<Key>();
            subkey->name = std::string(name);  // an existing key keeps the case it has
        }
        key = subkey.get();
    });
    return true;
}

std::optional<RegistryValue> RegistryHive::readValue(std::string_view keyPath,
                                                     std::string_view name) const {
    const Key* key = findKey(keyPath);
    // An invalid name gives the same answer as a missing value; the caller cannot tell them apart.
    if (key == nullptr || !isValidValueName(name)) return std::nullopt;
    const auto found = key->values.find(foldNameCase(name));
    if (found == key->values.end()) return std::nullopt;
    return found->second.value;
}

bool RegistryHive::writeValue(std::string_view keyPath, std::string_view name,
                              const RegistryValue& value) {
    // A missing key is not made here: createKey must come first, or the write is refused.
    Key* key = findKey(keyPath);
    if (key == nullptr || !isValidValueName(name)) return false;
    const auto [entry, inserted] =
        key->values.try_emplace(foldNameCase(name), Value{std::string(name), value});
    if (!inserted) entry->second.value = value;  // the name keeps the case it was first given
    return true;
}

bool RegistryHive::deleteValue(std::string_view keyPath, std::string_view name) {
    Key* key = findKey(keyPath);
    if (key == nullptr || !isValidValueName(name)) return false;
    // False when there was nothing to erase, which FileRegistry::deleteValue relies on to leave
    // the file alone.
    return key->values.erase(foldNameCase(name)) > 0;
}

void RegistryHive::forEachKey(const KeyVisitor& visit) const {
    std::string path;
    // Starts below the root, so the root is not visited and paths begin with the name of a top
    // key.
    visitBelow(root_, path, visit);
}

std::size_t RegistryHive::valueCount() const {
    std::size_t count = 0;
    forEachKey([&](std::string_view, const Key& key) { count += key.values.size(); });
    return count;
}

// ---------------------------------------------------------------------------------------------
// Text form

ParsedRegistry parseRegistryText(std::string_view text) { return TextReader().read(text); }

std::string formatRegistryText(const RegistryHive& hive) {
    // The leading ';' makes the reader skip this line as a comment.
    std::string out = "; Stashfolio Pro registry. Each [key] line is followed by its values.\n";
    hive.forEachKey([&](std::string_view path, const RegistryHive::Key& key) {
        // A parent is made again by its subkeys' lines; it needs its own only for its values.
        if (key.values.empty() && !key.subkeys.empty()) return;
        // A key with neither values nor subkeys gets here as well; without a line of its own it
        // would be gone after the next read. The path can be written as it is because key names
        // hold no control characters.
        out += "\n[";
        out += path;
        out += "]\n";
        for (const auto& [folded, entry] : key.values) appendValueLine(out, entry);
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// FileRegistry

FileRegistry::FileRegistry(std::string path, Access access)
    : path_(std::move(path)), access_(access) {}

// Takes no lock: replaceFile swaps the file in one step, so a reader gets the old text or the new
// one. Two calls in a row may see different contents.
FileRegistry::Contents FileRegistry::read() const { return contentsOf(readFileText(path_)); }

bool FileRegistry::keyExists(std::string_view keyPath) const {
    // An absent or unreadable file looks like an empty registry here; only read() tells the state.
    return read().parsed.hive.keyExists(keyPath);
}

std::optional<RegistryValue> FileRegistry::readValue(std::string_view keyPath,
                                                     std::string_view name) const {
    return read().parsed.hive.readValue(keyPath, name);
}

// Reads the file under the writers' lock, applies the change and writes the file anew when the
// hive changed. The change returns whether it was refused, changed nothing or changed the hive.
template <typename Change>
bool FileRegistry::change(Change&& apply) {
    // Comes first so that a read-only registry creates neither a folder nor a lock file.
    if (access_ == Access::ReadOnly) return false;
    // The lock file lives in this folder too, so it must exist before the lock is taken.
    if (!ensureFolder(parentFolder(path_))) return false;
    // Resolved before locking, so that writers who reach one file through different links take the
    // same lock.
    const std::string target = resolvedPath(path_);
    // Held until the function returns, past replaceFile. Letting it go sooner would allow another
    // writer to start from the old text.
    const auto lock = WriterLock::acquire(target + ".lock");
    if (!lock) return false;
    // Reads only once the lock is held; otherwise two writers could start from the same text and
    // the later one would undo the other's change.
    Contents contents = contentsOf(readFileText(target));
    if (contents.state == FileState::Unreadable) return false;
    const Outcome outcome = apply(contents.parsed.hive);
    // True for Unchanged, as the file already says what was asked for, and false for Refused.
    if (outcome != Outcome::Changed) return outcome == Outcome::Unchanged;
    const std::string text = formatRegistryText(contents.parsed.hive);
    // A file longer than a reader reads would lose its tail: refuse to grow that far.
    if (text.size() > kMaxFileBytes) return false;
    return replaceFile(target, text);
}

bool FileRegistry::createKey(std::string_view keyPath) {
    return change([&](RegistryHive& hive) {
        // Asked first because the hive's createKey also returns true for a key that is already
        // there, which would rewrite the file for nothing.
        if (hive.keyExists(keyPath)) return Outcome::Unchanged;
        return hive.createKey(keyPath) ? Outcome::Changed : Outcome::Refused;
    });
}

bool FileRegistry::writeValue(std::string_view keyPath, std::string_view name,
                              const RegistryValue& value) {
    return change([&](RegistryHive& hive) {
        // The same content again costs no write. A missing value reads as none, which is not equal
        // to `value`, so it goes on to be written.
        if (hive.keyExists(keyPath) && hive.readValue(keyPath, name) == value) {
            return Outcome::Unchanged;
        }
        return hive.writeValue(keyPath, name, value) ? Outcome::Changed : Outcome::Refused;
    });
}

bool FileRegistry::deleteValue(std::string_view keyPath, std::string_view name) {
    return change([&](RegistryHive& hive) {
        // Deleting a value that is not there is Refused and so returns false, the same answer as
        // for a failed write.
        return hive.deleteValue(keyPath, name) ? Outcome::Changed : Outcome::Refused;
    });
}

// ---------------------------------------------------------------------------------------------
// Locations

XdgEnvironment XdgEnvironment::ofProcess() {
    XdgEnvironment environment{variable("XDG_CONFIG_HOME"), variable("XDG_CONFIG_DIRS"),
                               variable("HOME"),           variable("XDG_DATA_HOME"),
                               variable("XDG_RUNTIME_DIR"), variable("DBUS_SESSION_BUS_ADDRESS")};
    environment.stateHome = variable("XDG_STATE_HOME");
    if (!isAbsoluteFolder(environment.home)) environment.home = homeFromPasswordDatabase();
    return environment;
}

std::optional<std::string> userRegistryPath(const XdgEnvironment& environment) {
    if (isAbsoluteFolder(environment.configHome)) {
        return joinPath(*environment.configHome, kRegistryFileName);
    }
    // Also reached when XDG_CONFIG_HOME is set but relative, which counts as not set.
    if (isAbsoluteFolder(environment.home)) {
        return joinPath(joinPath(*environment.home, ".config"), kRegistryFileName);
    }
    return std::nullopt;
}

std::vector<std::string> machineRegistryPaths(const XdgEnvironment& environment) {
    std::vector<std::string> paths;
    // `folders` only views this string, so the string needs a name that outlives the loop.
    const std::string list = environment.configDirs.value_or("");
    std::string_view folders = list;
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // Empty and relative entries are passed over: "/a::b:/c" gives the files in /a and /c, in
        // that order.
        if (folder.starts_with('/')) {
            paths.push_back(joinPath(std::string(folder), kRegistryFileName));
        }
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    // Keeps the result from being empty, which openMachineRegistry needs for its front().
    if (paths.empty()) paths.push_back(joinPath("/etc/xdg", kRegistryFileName));
    return paths;
}

std::unique_ptr<Registry> openUserRegistry(const XdgEnvironment& environment) {
    const auto path = userRegistryPath(environment);
    // With no usable folder there is no path for a file; the caller still gets a registry to work
    // with and not null.
    if (!path) return std::make_unique<MemoryRegistry>();
    return std::make_unique<FileRegistry>(*path, FileRegistry::Access::ReadWrite);
}

std::unique_ptr<Registry> openMachineRegistry(const XdgEnvironment& environment) {
    const auto candidates = machineRegistryPaths(environment);
    for (const auto& candidate : candidates) {
        // The first file that exists is used alone; files in later folders are not merged into it.
        if (fileExists(candidate)) {
            return std::make_unique<FileRegistry>(candidate, FileRegistry::Access::ReadOnly);
        }
    }
    // No file exists yet, so this registry reads as empty. As it opens its path anew on each read,
    // it picks up a file that appears there later.
    return std::make_unique<FileRegistry>(candidates.front(), FileRegistry::Access::ReadOnly);
}

}  // namespace stashfolio::platform
