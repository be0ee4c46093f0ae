#include <algorithm>

#include "cli/card_body.h"
#include "cli/card_media.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/texts.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kJson = "--json";
constexpr std::string_view kReveal = "--reveal";
// The same text for each hidden value, so that not even the value's length shows.
constexpr std::string_view kMask = "*****";

// The field pointer refers into the session's form catalog, so a ShownField must not outlive the
// session.
struct ShownField {
    const forms::FormField* field;
    std::string label;
    std::string value;  // masked unless revealed
};

struct ShownCard {
    store::CardRecord record;
    // Empty when the card's category number leads to no category; the record still has the number,
    // and both writers show it.
    std::optional<store::CategoryRecord> category;
    const forms::CardForm* form = nullptr;  // none: a form the wallet cannot find
    std::vector<ShownField> fields;
    std::string notes;
    CardMedia media;
};

// Only fields with a value, in form order.
std::vector<ShownField> shownFields(const CardBody& body, bool reveal) {
    std::vector<ShownField> shown;
    for (const forms::DecodedField& decoded : body.fields) {
        if (decoded.value.empty()) continue;
        const forms::FormField& field = *decoded.field;
        shown.push_back({&field, fieldLabel(field), field.hidden && !reveal ? std::string(kMask) : decoded.value});
    }
    return shown;
}

// Notes typed in an edit box come with CR LF line ends.
std::string withUnixLineEnds(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR or one at
        // the very end stays. The length test keeps the look ahead inside the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string categoryText(const ShownCard& card) {
    if (!card.category) return "missing category " + std::to_string(card.record.category());
    return printable(nameOf(*card.category)) + "  [" + std::to_string(card.category->id()) + "]" +
           (card.category->isProtected() ? "  (protected)" : "");
}

// The caller must have checked that there is a picture, as the optional is dereferenced here.
// soundText expects the same of the sound.
std::string pictureText(const CardMedia& media) {
    const AttachedFile& picture = *media.picture;
    return printable(picture.name) + "  (" + std::string(pictureFormatName(picture.formatCode)) + ", format " +
           std::to_string(picture.formatCode) + ", " + std::to_string(picture.storedSize) + " bytes, placement " +
           std::to_string(media.placement) + ")";
}

std::string soundText(const CardMedia& media) {
    // Both branches close the parenthesis opened before the size, giving "(8 bytes)" or "(8 bytes,
    // played when the card is opened)".
    return printable(media.sound->name) + "  (" + std::to_string(media.sound->storedSize) + " bytes" +
           (media.playOnOpen ? ", played when the card is opened)" : ")");
}

void writeText(std::ostream& out, const ShownCard& card) {
    out << "Card:     " << printable(nameOf(card.record)) << "  [" << card.record.id() << "]\n"
        << "Category: " << categoryText(card) << '\n'
        << "Form:     "
        << (card.form ? printable(formName(*card.form)) + "  [" + std::to_string(card.form->id) + "]"
                      : "unknown form " + std::to_string(card.record.form()))
        << '\n';
    if (card.media.picture) out << "Picture:  " << pictureText(card.media) << '\n';
    if (card.media.sound) out << "Sound:    " << soundText(card.media) << '\n';
    // The widest label sets the value column. With labels "PIN" and "Number" the width is 6, so
    // "PIN:" is followed by 6 - 3 + 1 = 4 spaces and "Number:" by one. No label is wider than the
    // maximum, so the unsigned subtraction cannot wrap.
    std::size_t width = 0;
    for (const auto& field : card.fields) width = std::max(width, displayWidth(field.label));
    if (!card.fields.empty()) out << '\n';
    for (const auto& field : card.fields) {
        out << printable(field.label) << ':' << std::string(width - displayWidth(field.label) + 1, ' ')
            << printable(field.value) << '\n';
    }
    if (!card.notes.empty()) {
        out << "\nNotes:\n";
        std::string_view rest = card.notes;
        // Each line is indented by itself. A final newline adds no extra line, because the rest is
        // then empty and the loop ends, while an empty line in the middle is kept. Without a
        // newline, find gives npos and substr takes all that remains.
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            out << "  " << printable(rest.substr(0, end), true) << '\n';
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
}

// The keys are the same for each card: what is missing is written as null, or as an empty list or
// text, so a script need not test for a key. Names and values go in without printable, whose
// question marks would alter the data.
void writeJson(std::ostream& out, const ShownCard& card) {
    Json root = Json::object();
    root.set("id", card.record.id());
    root.set("name", nameOf(card.record));
    // Each nested object is filled before its parent gets another member, so no reference is used
    // after the parent has grown.
    Json& category = root.set("category", Json::object());
    category.set("id", card.record.category());
    category.set("name", card.category ? Json(nameOf(*card.category)) : Json());
    category.set("protected", card.category && card.category->isProtected());
    Json& form = root.set("form", Json::object());
    form.set("id", card.record.form());
    form.set("name", card.form ? Json(formName(*card.form)) : Json());
    // Tells a card whose form was not found from one whose fields are merely all empty; both have
    // an empty "fields" list.
    form.set("known", card.form != nullptr);
    Json& fields = root.set("fields", Json::array());
    for (const auto& shown : card.fields) {
        Json& item = fields.push(Json::object());
        item.set("id", shown.field->id);
        item.set("label", shown.label);
        item.set("kind", fieldKindName(shown.field->kind));
        // Stays true with --reveal as well: it describes the field, not whether the value below is
        // masked.
        item.set("hidden", shown.field->hidden);
        item.set("value", shown.value);
    }
    root.set("notes", card.notes);
    const CardMedia& media = card.media;
    if (media.picture) {
        Json& picture = root.set("picture", Json::object());
        picture.set("name", media.picture->name);
        picture.set("format", media.picture->formatCode);
        picture.set("formatName", pictureFormatName(media.picture->formatCode));
        picture.set("size", media.picture->storedSize);
        picture.set("placement", media.placement);
    } else {
        root.set("picture", Json());
    }
    if (media.sound) {
        Json& sound = root.set("sound", Json::object());
        sound.set("name", media.sound->name);
        sound.set("size", media.sound->storedSize);
        sound.set("playOnOpen", media.playOnOpen);
    } else {
        root.set("sound", Json());
    }
    root.write(out);
}

}  // namespace

std::string_view ShowCommand::details() const {
    return "CARD is a card's id or name. Hidden values (PINs, passwords) show as \"*****\" unless\n"
           "--reveal is given. A card in a protected category needs the password. A card whose\n"
           "form the wallet cannot find shows only its name and form number.\n\n"
           "A picture is listed with its file name, format (from the file's extension: 1 BMP,\n"
           "2 GIF, 3 JPEG, 4 PNG, 0 any other), size and placement, a sound with its file name,\n"
           "size and whether it plays when the card is opened. A size is the stored one: the\n"
           "wallet rounds it up to a multiple of 4 (see extract --help).";
}

ArgSpec ShowCommand::arguments() const {
    // Both options are plain switches; the two positionals are the wallet and the card, read by
    // index in run.
    return {{{kReveal, "", false, "show hidden values"}, {kJson, "", false, "write JSON"}}, 2, 2};
}

Status ShowCommand::run(Context& context, const ParsedArgs& args) {
    auto opened = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    // The payload comes with the walk that finds the card. The values of an unknown form
    // cannot be told apart, so they are neither deciphered nor shown.
    auto named = cardNamed(session, args.positionals()[1], true);
    if (!named.ok()) return named.failure();
    ShownCard card{named->record, named->category, session.forms().findForm(named->record.form()), {}, {}, {}};
    if (card.form) {
        auto content = readCardContent(session, named.value());
        if (!content.ok()) return content.failure();
        const CardBody body = readCardBody(*card.form, content->record, content->payload);
        card.media = readCardMedia(content->record, body);
        wipeBytes(content->payload);
        card.fields = shownFields(body, args.has(kReveal));
        card.notes = withUnixLineEnds(body.notes);
    }
    if (args.has(kJson)) {
        writeJson(context.out, card);
    } else {
        writeText(context.out, card);
    }
    return {};
}

}  // namespace stashfolio::cli
