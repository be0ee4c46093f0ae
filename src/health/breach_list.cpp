#include "health/breach_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <string>

namespace stashfolio::health {
namespace {

constexpr std::size_t kHexDigits = 40;
constexpr std::size_t kMaxCountDigits = 20;
constexpr std::size_t kMaxLine = kHexDigits + 1 + kMaxCountDigits + 2;  // with "\r\n"
// Below this span a lookup reads the lines left in one go instead of probing on.
constexpr std::uint64_t kScanSpan = 4096;
// Lists up to this size are checked line by line when opened.
constexpr std::uint64_t kCheckWhole = 1 << 20;
// Lines checked between the first and the last of a larger list.
constexpr std::uint64_t kSamples = 64;

struct Line {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // where the next line starts
    Sha1 hash{};
    std::uint64_t count = 0;
};

// A line found, none (the end of the list), or a problem.
struct Probe {
    std::optional<Line> line;
    std::optional<BreachListProblem> problem;
};

Probe problemAt(BreachListFault fault, std::uint64_t offset, int errorNumber = 0) {
    return {std::nullopt, BreachListProblem{fault, offset, errorNumber}};
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length of the line at the front of bytes, 0 when it is not "HEX:COUNT" and a line end.
// The last line of the list may lack its line end.
std::size_t parseLine(std::string_view bytes, bool bytesEndList, Line& line) {
    if (bytes.size() < kHexDigits + 2) return 0;
    for (std::size_t i = 0; i < kHexDigits; i += 2) {
        const int high = hexValue(bytes[i]);
        const int low = hexValue(bytes[i + 1]);
        if (high < 0 || low < 0) return 0;
        line.hash[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    if (bytes[kHexDigits] != ':') return 0;
    std::size_t pos = kHexDigits + 1;
    std::uint64_t count = 0;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
        const auto digit = static_cast<std::uint64_t>(bytes[pos] - '0');
        if (pos - kHexDigits > kMaxCountDigits || count > (UINT64_MAX - digit) / 10) return 0;
        count = count * 10 + digit;
        ++pos;
    }
    if (pos == kHexDigits + 1) return 0;
    line.count = count;
    if (pos == bytes.size()) return bytesEndList ? pos : 0;
    if (bytes[pos] == '\n') return pos + 1;
    if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') return pos + 2;
    return 0;
}

class ListReader {
public:
    ListReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    // Reads the bytes from offset on, as many as there are up to length.
    std::optional<BreachListProblem> read(std::uint64_t offset, std::uint64_t length, std::string& bytes) const {
        bytes.resize(static_cast<std::size_t>(std::min(length, size_ - std::min(offset, size_))));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return BreachListProblem{BreachListFault::ReadFailed, offset, errno};
            // The list shrank under us: what it held is no longer what was checked.
            if (got == 0) return BreachListProblem{BreachListFault::ReadFailed, offset + done, 0};
            done += static_cast<std::size_t>(got);
        }
        return std::nullopt;
    }

    // The first line that starts at offset or after it.
    Probe lineFrom(std::uint64_t offset) const {
        // From the byte before, so that a line starting at offset itself is found.
        const std::uint64_t from = offset == 0 ? 0 : offset - 1;
        std::string bytes;
        if (auto problem = read(from, 2 * kMaxLine + 1, bytes)) return {std::nullopt, problem};
        std::size_t start = 0;
        if (offset != 0) {
            const std::size_t newline = bytes.find('\n');
            if (newline == std::string::npos || newline > kMaxLine) {
                if (from + bytes.size() == size_ && newline == std::string::npos) return {};
                return problemAt(BreachListFault::NotInForm, offset);
            }
            start = newline + 1;
        }
        if (from + start == size_) return {};
        Line line;
        line.start = from + start;
        const std::size_t length = parseLine(std::string_view(bytes).substr(start), from + bytes.size() == size_, line);
        if (length == 0) return problemAt(BreachListFault::NotInForm, line.start);
        line.end = line.start + length;
        return {line, std::nullopt};
    }

    // The line that ends the list.
    Probe lastLine() const {
        const std::uint64_t from = size_ - std::min<std::uint64_t>(size_, 2 * kMaxLine);
        std::string bytes;
        if (auto problem = read(from, size_ - from, bytes)) return {std::nullopt, problem};
        std::string_view body(bytes);
        if (body.ends_with('\n')) body.remove_suffix(1);
        if (body.ends_with('\r')) body.remove_suffix(1);
        const std::size_t newline = body.rfind('\n');
        if (newline == std::string_view::npos && from != 0) return problemAt(BreachListFault::NotInForm, from);
        return lineFrom(newline == std::string_view::npos ? 0 : from + newline + 1);
    }

    std::uint64_t size() const { return size_; }

private:
    int fd_;
    std::uint64_t size_;
};

// The bounds a line must lie strictly between: the lines on either side of the part of the
// list still searched (none at the list's ends).
struct Bounds {
    std::optional<Sha1> below;
    std::optional<Sha1> above;

    bool holds(const Sha1& hash) const { return (!below || *below < hash) && (!above || hash < *above); }
};

// Reads every line of [lo, hi), each after the one before and within the bounds; the count
// of target when one of them is it.
BreachAnswer scanLines(const ListReader& reader, std::uint64_t lo, std::uint64_t hi, Bounds bounds,
                       const std::optional<Sha1>& target) {
    std::string bytes;
    if (auto problem = reader.read(lo, hi - lo, bytes)) return {0, problem};
    std::size_t pos = 0;
    BreachAnswer answer;
    while (pos < bytes.size()) {
        Line line;
        const std::string_view rest = std::string_view(bytes).substr(pos);
        const std::size_t length = parseLine(rest.substr(0, std::min(rest.size(), kMaxLine)),
                                             lo + bytes.size() == reader.size() && rest.size() <= kMaxLine, line);
        if (length == 0) return {0, BreachListProblem{BreachListFault::NotInForm, lo + pos, 0}};
        if (!bounds.holds(line.hash)) return {0, BreachListProblem{BreachListFault::NotSorted, lo + pos, 0}};
        if (target && line.hash == *target) answer.count = line.count;
        bounds.below = line.hash;
        pos += length;
    }
    return answer;
}

std::optional<BreachListProblem> checkSpread(const ListReader& reader) {
    const Probe first = reader.lineFrom(0);
    if (!first.line) return first.problem;
    const Probe last = reader.lastLine();
    if (!last.line) return last.problem;
    Line previous = *first.line;
    for (std::uint64_t i = 1; i <= kSamples; ++i) {
        const Probe probe = i == kSamples ? last : reader.lineFrom(reader.size() / kSamples * i);
        if (!probe.line) return probe.problem;
        if (probe.line->start == previous.start) continue;
        if (!(previous.hash < probe.line->hash)) return BreachListProblem{BreachListFault::NotSorted, probe.line->start, 0};
        previous = *probe.line;
    }
    return std::nullopt;
}

}  // namespace

Sha1 sha1Of(std::string_view text) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    const QByteArrayView result = hash.resultView();
    Sha1 digest{};
    std::memcpy(digest.data(), result.data(), digest.size());
    return digest;
}

BreachList::Opened BreachList::open(const std::string& path) {
    // Without blocking, so that a FIFO does not wait for a writer before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {std::nullopt, {BreachListFault::CannotOpen, 0, errno}};
    BreachList list(fd, 0);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {std::nullopt, {BreachListFault::ReadFailed, 0, errno}};
    if (!S_ISREG(info.st_mode)) return {std::nullopt, {BreachListFault::NotRegularFile, 0, 0}};
    if (info.st_size == 0) return {std::nullopt, {BreachListFault::Empty, 0, 0}};
    list.size_ = static_cast<std::uint64_t>(info.st_size);
    const ListReader reader(fd, list.size_);
    std::optional<BreachListProblem> problem;
    if (list.size_ <= kCheckWhole) {
        problem = scanLines(reader, 0, list.size_, {}, std::nullopt).problem;
    } else {
        problem = checkSpread(reader);
    }
    if (problem) return {std::nullopt, *problem};
    return {std::move(list), {}};
}

BreachList::BreachList(BreachList&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

BreachList& BreachList::operator=(BreachList&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

BreachList::~BreachList() {
    if (fd_ >= 0) ::close(fd_);
}

BreachAnswer BreachList::lookup(const Sha1& hash) const {
    const ListReader reader(fd_, size_);
    std::uint64_t lo = 0;
    std::uint64_t hi = size_;
    Bounds bounds;
    while (hi - lo > kScanSpan) {
        const Probe probe = reader.lineFrom(lo + (hi - lo) / 2);
        if (!probe.line) return {0, probe.problem ? probe.problem : BreachListProblem{BreachListFault::NotInForm, lo, 0}};
        const Line& line = *probe.line;
        if (line.end > hi) return {0, BreachListProblem{BreachListFault::NotInForm, line.start, 0}};
        if (!bounds.holds(line.hash)) return {0, BreachListProblem{BreachListFault::NotSorted, line.start, 0}};
        if (line.hash == hash) return {line.count, std::nullopt};
        if (line.hash < hash) {
            lo = line.end;
            bounds.below = line.hash;
        } else {
            hi = line.start;
            bounds.above = line.hash;
        }
    }
    return scanLines(reader, lo, hi, bounds, hash);
}

}  // namespace stashfolio::health
