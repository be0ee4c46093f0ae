#include "cli/card_body.h"
#include "cli/card_media.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/value_sources.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kField = "--field";
constexpr std::string_view kNotes = "--notes";
constexpr std::string_view kName = "--name";
constexpr std::string_view kPicture = "--picture";
constexpr std::string_view kPlacement = "--placement";
constexpr std::string_view kNoPicture = "--no-picture";
constexpr std::string_view kUnchecked = "--unchecked";
constexpr std::string_view kSound = "--sound";
constexpr std::string_view kPlayOnOpen = "--play-on-open";
constexpr std::string_view kNoSound = "--no-sound";

// The picture and sound a command line asks for, read before the wallet is opened.
struct MediaChange {
    // Empty when no new picture was given; with removePicture also false, the card's present
    // picture is left alone. The sound members work the same way.
    std::optional<MediaFile> picture;
    std::uint16_t placement = kNewPicturePlacement;
    bool removePicture = false;
    std::optional<MediaFile> sound;
    bool playOnOpen = false;
    bool removeSound = false;
};

Result<MediaChange> mediaChange(Context& context, const ParsedArgs& args) {
    if (args.has(kPicture) && args.has(kNoPicture)) {
        return fail(ExitCode::Usage, "give --picture or --no-picture, not both");
    }
    if (args.has(kSound) && args.has(kNoSound)) return fail(ExitCode::Usage, "give --sound or --no-sound, not both");
    if (args.has(kPlacement) && !args.has(kPicture)) return fail(ExitCode::Usage, "--placement goes with --picture");
    if (args.has(kPlayOnOpen) && !args.has(kSound)) return fail(ExitCode::Usage, "--play-on-open goes with --sound");
    MediaChange change;
    change.removePicture = args.has(kNoPicture);
    change.removeSound = args.has(kNoSound);
    change.playOnOpen = args.has(kPlayOnOpen);
    if (const auto placement = args.value(kPlacement)) {
        const auto number = parseDecimal(*placement);
        if (!number || *number < kFirstPlacement || *number > kLastPlacement) {
            return fail(ExitCode::Usage, "--placement must be a number from 1 to 10, not '" + *placement + "'");
        }
        change.placement = static_cast<std::uint16_t>(*number);
    }
    if (args.has(kUnchecked) && !args.has(kPicture)) return fail(ExitCode::Usage, "--unchecked goes with --picture");
    if (const auto path = args.value(kPicture)) {
        auto file = readMediaFile(context, *path);
        if (!file.ok()) return file.failure();
        if (!args.has(kUnchecked)) {
            if (Status shown = checkPicture(file.value()); !shown.ok()) return shown.failure();
        }
        change.picture = std::move(file.value());
    }
    if (const auto path = args.value(kSound)) {
        auto file = readMediaFile(context, *path);
        if (!file.ok()) return file.failure();
        change.sound = std::move(file.value());
    }
    return change;
}

// For each medium mediaChange sets a removal or a new file, never both, so at most one call of
// each pair runs and none when the medium is kept. The files are moved out, so a MediaChange can
// be applied only once. Body and record are changed together and must be saved together.
void applyMediaChange(MediaChange& change, CardBody& body, store::CardRecord& record) {
    if (change.removePicture) detachMedium(body, record, Medium::Picture);
    if (change.picture) attachPicture(body, record, std::move(*change.picture), change.placement);
    if (change.removeSound) detachMedium(body, record, Medium::Sound);
    if (change.sound) attachSound(body, record, std::move(*change.sound), change.playOnOpen);
}

// Counts --placement and --play-on-open even without their file: "--placement 3" alone gets past
// the "nothing to change" test in run and receives the more exact message from mediaChange.
bool changesMedia(const ParsedArgs& args) {
    return args.has(kPicture) || args.has(kPlacement) || args.has(kNoPicture) || args.has(kSound) ||
           args.has(kPlayOnOpen) || args.has(kNoSound);
}

}  // namespace

std::string_view SetCommand::details() const {
    return "CARD is a card's id or name. Each --field sets one field (ID is the field's id or\n"
           "label); an empty VALUE clears it. --notes replaces the notes (empty clears them).\n"
           "A card in a protected category needs the password; a card whose form the wallet\n"
           "cannot find is left as it is.\n\n"
           "--picture gives the card the file's bytes, unchanged, as its picture in place of\n"
           "the one it had, placed top right unless --placement says otherwise (1-9 the cells\n"
           "of a three-by-three grid row by row, 10 tiled); the format follows the file's\n"
           "extension. A file the program cannot show as a picture is refused; --unchecked\n"
           "stores it as it is. --sound gives it a sound, played when the card is opened with\n"
           "--play-on-open. --no-picture and --no-sound remove them. Picture and sound are\n"
           "kept unless one of these is given.\n\n"
           "--field-stdin, --notes-stdin, --field-ask and --notes-ask keep values off the\n"
           "command line, as for add-card: standard input holds the password first when\n"
           "--password-stdin is given, then one line per --field-stdin, then the notes.";
}

ArgSpec SetCommand::arguments() const {
    ArgSpec spec{{{kField, "ID=VALUE", true, "a field's new value; may be repeated"},
                  {kNotes, "TEXT", false, "the card's new notes"},
                  {kName, "NAME", false, "the card's new name"},
                  {kPicture, "FILE", false, "the card's new picture"},
                  {kPlacement, "N", false, "where the picture sits: 1-9, or 10 tiled"},
                  {kNoPicture, "", false, "remove the card's picture"},
                  {kUnchecked, "", false, "store the picture file even if it cannot be shown"},
                  {kSound, "FILE", false, "the card's new sound"},
                  {kPlayOnOpen, "", false, "play the sound when the card is opened"},
                  {kNoSound, "", false, "remove the card's sound"}},
                 2,
                 2};
    for (auto& option : valueSourceOptions()) spec.options.push_back(option);
    return spec;
}

Status SetCommand::run(Context& context, const ParsedArgs& args) {
    if (!args.has(kField) && !args.has(kNotes) && !args.has(kName) && !namesValueSources(args) &&
        !changesMedia(args)) {
        return fail(ExitCode::Usage, "nothing to change: give --field, --notes, --name, a picture or a sound");
    }
    auto media = mediaChange(context, args);
    if (!media.ok()) return media.failure();
    const auto newName = args.value(kName);
    if (newName) {
        if (Status checked = checkNewName(context, *newName); !checked.ok()) return checked;
    }
    auto opened = openWallet(context, args.positionals()[0]);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    auto card = cardNamed(session, args.positionals()[1], true);
    if (!card.ok()) return card.failure();
    const store::CardRecord& found = card->record;
    const forms::CardForm* form = session.forms().findForm(found.form());
    if (!form) {
        return fail(ExitCode::NotFound, "card " + std::to_string(found.id()) + " has unknown form " +
                                            std::to_string(found.form()) + "; it is left unchanged");
    }

    auto sources = ValueSources::resolve(args, *form);
    if (!sources.ok()) return sources.failure();
    auto content = readCardContent(session, card.value());
    if (!content.ok()) return content.failure();
    CardBody body = readCardBody(*form, content->record, content->payload);
    wipeBytes(content->payload);
    if (Status applied = applyFieldValues(context, *form, body, args.values(kField)); !applied.ok()) {
        return applied;
    }
    if (const auto notes = args.value(kNotes)) body.notes = *notes;
    if (Status read = sources->readInto(context, *form, body); !read.ok()) return read;
    store::CardRecord record = content->record;
    applyMediaChange(media.value(), body, record);
    auto payload = buildPayload(body);
    if (!payload.ok()) return payload.failure();

    if (newName) record.setName(store::utf8ToUtf16(*newName));
    const std::uint32_t id = session.records().writeCard(record, payload.value());
    wipeBytes(payload.value());
    if (id == 0) return writeFailed(session, "storing the card");
    return {};
}

}  // namespace stashfolio::cli
