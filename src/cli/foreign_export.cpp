#include "cli/foreign_export.h"

#include <QFile>

#include <algorithm>
#include <map>

#include "cli/keepass_xml.h"
#include "store/wipe.h"

namespace stashfolio::cli {
namespace {

Failure refuse(const std::string& path, const std::string& why) {
    return fail(ExitCode::Damaged, "cannot import " + path + ": " + why);
}

// Comma-separated fields; a quoted field may hold commas, newlines and doubled quotes.
class CsvRows {
public:
    explicit CsvRows(std::string_view text) : text_(text) {}

    // False at the end of the text; a row otherwise (which may be cut short by it).
    bool next(std::vector<std::string>& row) {
        row.clear();
        if (at_ >= text_.size()) return false;
        for (;;) {
            row.push_back(field());
            if (at_ >= text_.size()) return true;
            const char c = text_[at_++];
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
            if (c == '\n' || c == '\r') return true;
        }
    }
    bool unclosedQuote() const { return unclosed_; }

private:
    std::string field() {
        std::string value;
        if (at_ < text_.size() && text_[at_] == '"') {
            ++at_;
            for (;;) {
                if (at_ >= text_.size()) {
                    unclosed_ = true;
                    return value;
                }
                const char c = text_[at_++];
                if (c != '"') value += c;
                else if (at_ < text_.size() && text_[at_] == '"') value += text_[at_++];
                else break;
            }
        }
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\n' && text_[at_] != '\r') {
            value += text_[at_++];
        }
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool unclosed_ = false;
};

// The export's group column holds the whole path, the top group first.
std::string groupBelowTop(const std::string& path) {
    const std::size_t slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Columns that are times and icon numbers of the other program have no meaning here.
bool isIgnoredColumn(const std::string& name) {
    return name == "Group" || name == "Icon" || name == "Last Modified" || name == "Created";
}

void fillEntry(ForeignEntry& entry, const std::string& column, std::string value) {
    if (column == "Title") entry.title = std::move(value);
    else if (column == "Username") entry.userName = std::move(value);
    else if (column == "Password") entry.password = std::move(value);
    else if (column == "URL") entry.url = std::move(value);
    else if (column == "Notes") entry.notes = std::move(value);
    else if (!isIgnoredColumn(column) && !value.empty()) entry.others.emplace_back(column, std::move(value));
}

Result<ForeignExport> readCsv(const std::string& text, const std::string& path) {
    CsvRows rows(text);
    std::vector<std::string> header;
    std::vector<std::string> row;
    if (!rows.next(header) || std::find(header.begin(), header.end(), "Title") == header.end() ||
        std::find(header.begin(), header.end(), "Group") == header.end()) {
        return refuse(path, "it is neither a KeePass XML export nor a CSV export with a Group and a Title column");
    }
    const std::size_t groupColumn = static_cast<std::size_t>(
        std::find(header.begin(), header.end(), "Group") - header.begin());
    ForeignExport out;
    std::map<std::string, bool> seen;
    for (std::size_t line = 2; rows.next(row); ++line) {
        if (row.size() == 1 && row[0].empty()) continue;  // a blank line
        if (row.size() != header.size()) {
            for (auto& field : row) store::wipeString(field);
            return refuse(path, "row " + std::to_string(line) + " has " + std::to_string(row.size()) +
                                    " fields where the header has " + std::to_string(header.size()));
        }
        ForeignEntry& entry = out.entries.emplace_back();
        entry.group = groupBelowTop(row[groupColumn]);
        if (seen.emplace(entry.group, true).second) out.groups.push_back(entry.group);
        for (std::size_t i = 0; i < row.size(); ++i) fillEntry(entry, header[i], std::move(row[i]));
    }
    if (rows.unclosedQuote()) return refuse(path, "a quoted field is not closed");
    return out;
}

}  // namespace

Result<ForeignExport> readForeignExport(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(ExitCode::Io, "cannot open " + path + ": " + file.errorString().toStdString());
    }
    // An XML file starts with its declaration or its first element, a CSV file with its header.
    const QByteArray start = file.peek(64).trimmed();
    if (start.startsWith("<") || start.startsWith("\xEF\xBB\xBF<")) return readKeePassXml(file, path);
    if (file.size() > static_cast<qint64>(kMaxTextBytes) * 64) return refuse(path, "the file is too large");
    std::string text = file.readAll().toStdString();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    auto read = readCsv(text, path);
    store::wipeString(text);
    return read;
}

}  // namespace stashfolio::cli
