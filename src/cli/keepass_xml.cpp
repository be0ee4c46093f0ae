#include "cli/keepass_xml.h"

#include <QXmlStreamReader>

#include <optional>

namespace stashfolio::cli {
namespace {

std::string utf8(QStringView text) { return text.toString().toStdString(); }

// The elements whose place or text matters; any other is Other.
enum class Element { Other, Root, Meta, Group, Entry, String, Binary, Key, Value, Name, Uuid, History,
                     Skipped, RecycleBinUuid, RecycleBinEnabled };

// Names are compared exactly, case included. Several names may share one kind, as the two Skipped
// ones do.
Element elementOf(QStringView name) {
    static constexpr std::pair<const char16_t*, Element> kNames[] = {
        {u"KeePassFile", Element::Root}, {u"Meta", Element::Meta}, {u"Group", Element::Group},
        {u"Entry", Element::Entry}, {u"String", Element::String}, {u"Binary", Element::Binary},
        {u"Key", Element::Key}, {u"Value", Element::Value}, {u"Name", Element::Name},
        {u"UUID", Element::Uuid}, {u"History", Element::History}, {u"Binaries", Element::Skipped},
        {u"CustomIcons", Element::Skipped}, {u"RecycleBinUUID", Element::RecycleBinUuid},
        {u"RecycleBinEnabled", Element::RecycleBinEnabled}};
    for (const auto& [text, element] : kNames) {
        if (name == QStringView(text)) return element;
    }
    return Element::Other;
}

// One pass over the tokens, keeping the open elements' names: where an element lies decides
// what its text means, as the same names (Key, Value, Name) occur in many places.
class KeePassXml {
public:
    KeePassXml(QIODevice& device, std::string path, const ForeignExportHandler& handler)
        : xml_(&device), path_(std::move(path)), handler_(handler) {}

    Result<ForeignExportEnd> read() {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            Status step = onToken(token);
            if (!step.ok()) return step.failure();
        }
        if (xml_.hasError()) return refuse(utf8(xml_.errorString()));
        if (!sawRoot_) return refuse("it is not a KeePass XML export");
        return end_;
    }

private:
    Failure refuse(const std::string& why) const {
        return fail(ExitCode::Damaged, "cannot import " + path_ + ": " + why + " (line " +
                                           std::to_string(xml_.lineNumber()) + ")");
    }

    // Tells whether the current element's direct parent is of the given kind. It relies on the
    // current element being on top of the stack, so onStart asks after its push and onEnd asks
    // before onToken pops.
    bool inside(Element element) const { return open_.size() > 1 && open_[open_.size() - 2] == element; }

    Status onToken(QXmlStreamReader::TokenType token) {
        switch (token) {
            case QXmlStreamReader::DTD:
                return refuse("it declares a document type, which could define entities");
            case QXmlStreamReader::EntityReference:
                return refuse("it refers to an entity");
            case QXmlStreamReader::StartElement:
                return onStart();
            case QXmlStreamReader::Characters:
                // Held as UTF-16: two bytes a unit.
                text_ += xml_.text();
                if (static_cast<std::size_t>(text_.size()) > kMaxTextBytes / 2) {
                    return refuse("a text is longer than 16 MiB");
                }
                return {};
            case QXmlStreamReader::EndElement: {
                Status ended = onEnd();
                open_.pop_back();
                return ended;
            }
            default:
                return {};
        }
    }

    Status onStart() {
        const Element name = elementOf(xml_.name());
        if (open_.empty() && name != Element::Root) return refuse("it is not a KeePass XML export");
        sawRoot_ = true;
        open_.push_back(name);
        // Drops the whitespace between tags, so that at an end tag a leaf element's buffer holds
        // just its own text.
        text_.resize(0);
        if (open_.size() > kMaxDepth) return refuse("its elements are nested too deeply");
        if ((name == Element::History && inside(Element::Entry)) || name == Element::Skipped) {
            // The skip consumes the end tag too, so onEnd never runs for this element and its name
            // has to be popped here. Skipping History also keeps the entries inside it from
            // replacing the one still being built in entry_.
            xml_.skipCurrentElement();  // old versions of entries, and file and icon data
            open_.pop_back();
            return {};
        }
        if (name == Element::Value && inside(Element::String) &&
            xml_.attributes().value(QLatin1String("Protected")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            return refuse("its values are enciphered; export the database as XML with the program that made it");
        }
        // The name is empty until the group's Name element closes. Each open group has one slot
        // here, so the push and the pop at the group's end must stay paired.
        if (name == Element::Group) groups_.push_back({});
        if (name == Element::Entry && !groups_.empty()) entry_.emplace();
        return {};
    }

    Status onEnd() {
        const Element name = open_.back();
        Status taken;
        if (name == Element::Name && inside(Element::Group)) {
            groups_.back() = text();
            if (groups_.size() > 1) handler_.onGroup(groupPath());
        } else if (name == Element::Uuid && inside(Element::Group) && recycleBinOn_ && text() == recycleBin_) {
            xml_.skipCurrentElement();
            end_.recycleBinLeftOut = true;
            open_.pop_back();  // the group's end was read with the skip
            groups_.pop_back();
        } else if (name == Element::RecycleBinUuid && inside(Element::Meta)) {
            recycleBin_ = text();
        } else if (name == Element::RecycleBinEnabled && inside(Element::Meta)) {
            recycleBinOn_ = text() == "True";
        } else if (name == Element::Key && (inside(Element::String) || inside(Element::Binary))) {
            key_ = text();
        } else if (name == Element::Value && inside(Element::String)) {
            value_ = text();
        } else if (name == Element::String && entry_ && inside(Element::Entry)) {
            takeString();
        } else if (name == Element::Binary && entry_ && inside(Element::Entry)) {
            entry_->attachments.push_back(key_);
        } else if (name == Element::Entry && entry_) {
            entry_->group = groupPath();
            taken = handler_.onEntry(*entry_);
            entry_.reset();
        } else if (name == Element::Group && !groups_.empty()) {
            groups_.pop_back();
        }
        text_.resize(0);
        return taken;
    }

    std::string text() const { return text_.toStdString(); }

    // Sorts one key and value pair into the entry. The five standard keys have their own fields,
    // and other keys are kept only when their value is not empty. Both strings are then cleared,
    // so a String without a Value does not inherit the previous one.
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
        // With groups Top, Work and Mail open, the path is "Work/Mail"; with Top alone it is
        // "Top".
        if (groups_.size() == 1) return groups_.front();
        std::string path;
        for (std::size_t i = 1; i < groups_.size(); ++i) path += (i > 1 ? "/" : "") + groups_[i];
        return path;
    }

    QXmlStreamReader xml_;
    std::string path_;
    std::vector<Element> open_;
    QString text_;
    std::vector<std::string> groups_;
    std::optional<ForeignEntry> entry_;
    std::string key_;
    std::string value_;
    std::string recycleBin_;
    bool recycleBinOn_ = false;
    bool sawRoot_ = false;
    const ForeignExportHandler& handler_;
    ForeignExportEnd end_;
};

}  // namespace

Result<ForeignExportEnd> readKeePassXml(QIODevice& device, const std::string& path,
                                        const ForeignExportHandler& handler) {
    return KeePassXml(device, path, handler).read();
}

}  // namespace stashfolio::cli
