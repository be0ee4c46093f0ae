#include "cli/card_body.h"
#include "cli/card_media.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "store/file_replacement.h"

namespace stashfolio::cli {
namespace {

constexpr std::string_view kPicture = "--picture";
constexpr std::string_view kSound = "--sound";

}  // namespace

std::string_view ExtractCommand::details() const {
    return "CARD is a card's id or name. Writes the bytes the card stores for its picture\n"
           "(--picture) or its sound (--sound) to FILE, unchanged. FILE is written whole or not\n"
           "at all, replacing a file of that name, and can be read by you alone. A card in a\n"
           "protected category needs the password.\n\n"
           "The wallet keeps a picture's or sound's length rounded up to a multiple of 4, and\n"
           "not the file's own length: a file whose length was not a multiple of 4 comes back\n"
           "with up to 3 zero bytes after its end.";
}

ArgSpec ExtractCommand::arguments() const {
    return {{{kPicture, "FILE", false, "write the card's picture to FILE"},
             {kSound, "FILE", false, "write the card's sound to FILE"}},
            2,
            2};
}

Status ExtractCommand::run(Context& context, const ParsedArgs& args) {
    if (args.has(kPicture) == args.has(kSound)) return fail(ExitCode::Usage, "give either --picture or --sound");
    const Medium medium = args.has(kPicture) ? Medium::Picture : Medium::Sound;
    const std::string target = *args.value(medium == Medium::Picture ? kPicture : kSound);
    const std::string what = medium == Medium::Picture ? "picture" : "sound";
    auto opened = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!opened.ok()) return opened.failure();
    WalletSession& session = *opened.value();
    auto card = cardNamed(session, args.positionals()[1], true);
    if (!card.ok()) return card.failure();
    auto content = readCardContent(session, card.value());
    if (!content.ok()) return content.failure();
    // Only the picture and sound are wanted, whatever the card's form.
    const forms::CardForm noFields;
    const CardBody body = readCardBody(noFields, content->record, content->payload);
    const std::vector<std::uint8_t>* bytes = storedMedium(body, medium);
    Status status;
    if (!bytes) {
        status = fail(ExitCode::NotFound, "card " + std::to_string(content->record.id()) + " has no " + what);
    } else {
        store::FileError cause = store::FileError::None;
        const auto result = store::writePrivateFile(
            context.files, target, [&](store::File& file) { return file.writeAt(0, *bytes); }, &cause);
        if (result != store::PrivateFileResult::Written) status = privateFileFailure(result, target, what, cause);
    }
    wipeBytes(content->payload);
    return status;
}

}  // namespace stashfolio::cli
