#include "cli/keepass_xml.h"

#include <QXmlStreamReader>

#include <optional>

namespace stashfolio::cli {
namespace {

std::string utf8(QStringView text) { return text.toString().toStdString(); }

// One pass over the tokens, keeping the open elements' names: where an element lies decides
// what its text means, as the same names (Key, Value, Name) occur in many places.
class KeePassXml {
public:
    KeePassXml(QIODevice& device, std::string path) : xml_(&device), path_(std::move(path)) {}

    Result<ForeignExport> read() {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            Status step = onToken(token);
            if (!step.ok()) return step.failure();
        }
        if (xml_.hasError()) return refuse(utf8(xml_.errorString()));
        if (!sawRoot_) return refuse("it is not a KeePass XML export");
        return std::move(out_);
    }

private:
    Failure refuse(const std::string& why) const {
        return fail(ExitCode::Damaged, "cannot import " + path_ + ": " + why + " (line " +
                                           std::to_string(xml_.lineNumber()) + ")");
    }

    bool inside(QStringView name, std::size_t up = 1) const {
        return open_.size() > up && open_[open_.size() - 1 - up] == name;
    }

    Status onToken(QXmlStreamReader::TokenType token) {
        switch (token) {
            case QXmlStreamReader::DTD:
                return refuse("it declares a document type, which could define entities");
            case QXmlStreamReader::EntityReference:
                return refuse("it refers to an entity");
            case QXmlStreamReader::StartElement:
                return onStart();
            case QXmlStreamReader::Characters:
                text_ += xml_.text().toUtf8().toStdString();
                if (text_.size() > kMaxTextBytes) return refuse("a text is longer than 16 MiB");
                return {};
            case QXmlStreamReader::EndElement:
                onEnd();
                open_.pop_back();
                return {};
            default:
                return {};
        }
    }

    Status onStart() {
        const QString name = xml_.name().toString();
        if (open_.empty() && name != u"KeePassFile") return refuse("it is not a KeePass XML export");
        sawRoot_ = true;
        open_.push_back(name);
        text_.clear();
        if (open_.size() > kMaxDepth) return refuse("its elements are nested too deeply");
        if ((name == u"History" && inside(u"Entry")) || name == u"Binaries" || name == u"CustomIcons") {
            xml_.skipCurrentElement();  // old versions of entries, and file and icon data
            open_.pop_back();
            return {};
        }
        if (name == u"Value" && inside(u"String") &&
            xml_.attributes().value(QLatin1String("Protected")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            return refuse("its values are enciphered; export the database as XML with the program that made it");
        }
        if (name == u"Group") groups_.push_back({});
        if (name == u"Entry" && !groups_.empty()) entry_.emplace();
        return {};
    }

    void onEnd() {
        const QStringView name = open_.back();
        if (name == u"Name" && inside(u"Group")) {
            groups_.back() = text_;
            if (groups_.size() > 1) out_.groups.push_back(groupPath());
        } else if (name == u"UUID" && inside(u"Group") && recycleBinOn_ && text_ == recycleBin_) {
            xml_.skipCurrentElement();
            out_.recycleBinLeftOut = true;
            open_.pop_back();  // the group's end was read with the skip
            groups_.pop_back();
        } else if (name == u"RecycleBinUUID" && inside(u"Meta")) {
            recycleBin_ = text_;
        } else if (name == u"RecycleBinEnabled" && inside(u"Meta")) {
            recycleBinOn_ = text_ == "True";
        } else if (name == u"Key" && (inside(u"String") || inside(u"Binary"))) {
            key_ = text_;
        } else if (name == u"Value" && inside(u"String")) {
            value_ = text_;
        } else if (name == u"String" && entry_ && inside(u"Entry")) {
            takeString();
        } else if (name == u"Binary" && entry_ && inside(u"Entry")) {
            entry_->attachments.push_back(key_);
        } else if (name == u"Entry" && entry_) {
            entry_->group = groupPath();
            out_.entries.push_back(std::move(*entry_));
            entry_.reset();
        } else if (name == u"Group" && !groups_.empty()) {
            groups_.pop_back();
        }
        text_.clear();
    }

    void takeString() {
        ForeignEntry& entry = *entry_;
        if (key_ == "Title") entry.title = value_;
        else if (key_ == "UserName") entry.userName = value_;
        else if (key_ == "Password") entry.password = value_;
        else if (key_ == "URL") entry.url = value_;
        else if (key_ == "Notes") entry.notes = value_;
        else if (!value_.empty()) entry.others.emplace_back(key_, value_);
        key_.clear();
        value_.clear();
    }

    // Below the top group; the top group's own name for its own entries.
    std::string groupPath() const {
        if (groups_.size() == 1) return groups_.front();
        std::string path;
        for (std::size_t i = 1; i < groups_.size(); ++i) path += (i > 1 ? "/" : "") + groups_[i];
        return path;
    }

    QXmlStreamReader xml_;
    std::string path_;
    std::vector<QString> open_;
    std::string text_;
    std::vector<std::string> groups_;
    std::optional<ForeignEntry> entry_;
    std::string key_;
    std::string value_;
    std::string recycleBin_;
    bool recycleBinOn_ = false;
    bool sawRoot_ = false;
    ForeignExport out_;
};

}  // namespace

Result<ForeignExport> readKeePassXml(QIODevice& device, const std::string& path) {
    return KeePassXml(device, path).read();
}

}  // namespace stashfolio::cli
