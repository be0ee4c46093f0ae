#include "cli/foreign_export.h"

#include <QFile>

#include <algorithm>
#include <set>

#include "cli/keepass_xml.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

Failure refuse(const std::string& path, const std::string& why) {
    return fail(ExitCode::Damaged, "cannot import " + path + ": " + why);
}

// The file's bytes a block at a time, each block wiped once it is used up: an export holds
// passwords in the clear.
class ByteSource {
public:
    static constexpr qint64 kBlockSize = 1 << 20;

    explicit ByteSource(QIODevice& device) : device_(device) {}
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    ~ByteSource() { store::secureWipe(block_.data(), block_.size()); }

    bool atEnd() { return !fill(); }
    char peek() { return fill() ? block_[at_] : '\0'; }
    char get() { return fill() ? block_[at_++] : '\0'; }
    // A read of the file failed, rather than the file ending.
    bool failed() const { return failed_; }

private:
    bool fill() {
        if (at_ < block_.size()) return true;
        if (failed_) return false;
        store::secureWipe(block_.data(), block_.size());
        block_.resize(static_cast<std::size_t>(kBlockSize));
        const qint64 got = device_.read(block_.data(), kBlockSize);
        failed_ = got < 0;
        block_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        at_ = 0;
        return !block_.empty();
    }

    QIODevice& device_;
    std::vector<char> block_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// Comma-separated fields; a quoted field may hold commas, newlines and doubled quotes.
class CsvRows {
public:
    explicit CsvRows(ByteSource& bytes) : bytes_(bytes) {}

    // False at the end of the text; a row otherwise (which may be cut short by it).
    bool next(std::vector<std::string>& row) {
        row.clear();
        if (bytes_.atEnd()) return false;
        for (;;) {
            row.push_back(field());
            if (bytes_.atEnd()) return true;
            const char c = bytes_.get();
            if (c == '\r' && bytes_.peek() == '\n') bytes_.get();
            if (c == '\n' || c == '\r') return true;
        }
    }
    bool unclosedQuote() const { return unclosed_; }
    bool tooLong() const { return tooLong_; }

private:
    std::string field() {
        std::string value;
        if (bytes_.peek() == '"') {
            bytes_.get();
            for (;;) {
                if (bytes_.atEnd()) {
                    unclosed_ = true;
                    return value;
                }
                const char c = bytes_.get();
                if (c != '"') keep(value, c);
                else if (bytes_.peek() == '"') keep(value, bytes_.get());
                else break;
            }
        }
        while (!bytes_.atEnd() && bytes_.peek() != ',' && bytes_.peek() != '\n' && bytes_.peek() != '\r') {
            keep(value, bytes_.get());
        }
        return value;
    }

    // A field is held whole, so its length is bounded as an XML text is.
    void keep(std::string& value, char c) {
        if (value.size() < kMaxTextBytes) value += c;
        else tooLong_ = true;
    }

    ByteSource& bytes_;
    bool unclosed_ = false;
    bool tooLong_ = false;
};

// The export's group column holds the whole path, the top group first.
std::string groupBelowTop(const std::string& path) {
    // Root/Banking/Cards becomes Banking/Cards; a path without a slash is the top group itself and
    // keeps its name.
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Columns that are times and icon numbers of the other program have no meaning here.
bool isIgnoredColumn(const std::string& name) {
    return name == "Group" || name == "Icon" || name == "Last Modified" || name == "Created";
}

// Unknown columns, such as TOTP, are kept under their header name unless the value is empty. The
// group is ignored here because readCsv has already taken it from the row.
void fillEntry(ForeignEntry& entry, const std::string& column, std::string value) {
    if (column == "Title") entry.title = std::move(value);
    else if (column == "Username") entry.userName = std::move(value);
    else if (column == "Password") entry.password = std::move(value);
    else if (column == "URL") entry.url = std::move(value);
    else if (column == "Notes") entry.notes = std::move(value);
    else if (!isIgnoredColumn(column) && !value.empty()) entry.others.emplace_back(column, std::move(value));
}

Failure refuseRow(const std::string& path, std::size_t line, std::vector<std::string>& row, std::size_t columns) {
    const std::size_t fields = row.size();
    for (auto& field : row) store::wipeString(field);
    return refuse(path, "row " + std::to_string(line) + " has " + std::to_string(fields) +
                            " fields where the header has " + std::to_string(columns));
}

Result<ForeignExportEnd> readCsv(QIODevice& device, const std::string& path, const ForeignExportHandler& handler) {
    if (device.peek(3) == "\xEF\xBB\xBF") device.skip(3);  // the byte order mark
    ByteSource bytes(device);
    CsvRows rows(bytes);
    std::vector<std::string> header;
    std::vector<std::string> row;
    if (!rows.next(header) || std::find(header.begin(), header.end(), "Title") == header.end() ||
        std::find(header.begin(), header.end(), "Group") == header.end()) {
        return refuse(path, "it is neither a KeePass XML export nor a CSV export with a Group and a Title column");
    }
    const std::size_t groupColumn = static_cast<std::size_t>(
        std::find(header.begin(), header.end(), "Group") - header.begin());
    std::set<std::string> seen;
    for (std::size_t line = 2; rows.next(row); ++line) {
        if (rows.tooLong()) {
            for (auto& field : row) store::wipeString(field);
            return refuse(path, "a text is longer than 16 MiB");
        }
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        if (row.size() != header.size()) return refuseRow(path, line, row, header.size());
        ForeignEntry entry;
        entry.group = groupBelowTop(row[groupColumn]);
        if (seen.insert(entry.group).second) handler.onGroup(entry.group);
        for (std::size_t i = 0; i < row.size(); ++i) fillEntry(entry, header[i], std::move(row[i]));
        if (Status taken = handler.onEntry(entry); !taken.ok()) return taken.failure();
    }
    if (bytes.failed()) return fail(ExitCode::Io, "cannot read " + path + ": " + device.errorString().toStdString());
    if (rows.unclosedQuote()) return refuse(path, "a quoted field is not closed");
    return ForeignExportEnd{};
}

}  // namespace

Result<ForeignExportEnd> readForeignExport(const std::string& path, const ForeignExportHandler& handler) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(ExitCode::Io, "cannot open " + path + ": " + file.errorString().toStdString());
    }
    // An XML file starts with its declaration or its first element, a CSV file with its header.
    const QByteArray start = file.peek(64).trimmed();
    if (start.startsWith("<") || start.startsWith("\xEF\xBB\xBF<")) return readKeePassXml(file, path, handler);
    return readCsv(file, path, handler);
}

}  // namespace stashfolio::cli
