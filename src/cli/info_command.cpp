#include <array>
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/conflict_notice.h"
#include "cli/json.h"
#include "cli/password.h"
#include "cli/session.h"
#include "cli/texts.h"
#include "forms/forms_folder.h"
#include "store/lockout.h"
#include "store/settings_blocks.h"
#include "store/text.h"

namespace stashfolio::cli {
namespace {

namespace sec = store::security;
namespace view = store::cardview;

constexpr std::string_view kJson = "--json";

// The notes zoom choices 0-4, in percent.
constexpr std::array<unsigned, 5> kZoomPercent = {75, 100, 150, 200, 300};

struct WalletInfo {
    std::string path;
    std::uint64_t fileSize = 0;
    store::RecordCounts counts;
    store::SecuritySettings security{};
    store::CardViewDefaults view{};
    store::CustomFormsSetting customForms{};
    std::optional<store::UnreachedBytes> unreached;  // what damage hides
};

// Choice 2 gives "150 %". A stored choice past the table, such as 7, gives "choice 7", so an
// unexpected value stays visible and never indexes out of bounds.
std::string zoomText(std::uint32_t choice) {
    return choice < kZoomPercent.size() ? std::to_string(kZoomPercent[choice]) + " %"
                                        : "choice " + std::to_string(choice);
}

// Keeps only the low 16 bits of the word: 0x00020003 gives 3. Both writers go through here, so
// they report the same number.
std::uint16_t fieldLayout(const store::CardViewDefaults& view) {
    return static_cast<std::uint16_t>(view[view::kFieldLayoutWord] & 0xFFFF);
}

std::optional<store::DateTime> lastLockoutStart(const store::SecuritySettings& security) {
    const store::DateTime start = store::lockoutStart(security);
    if (!store::toFileTime(start)) return std::nullopt;  // never locked out: all zero
    return start;
}

const char* onOff(std::uint32_t value) { return value != 0 ? "on" : "off"; }

std::string unreadableText(const std::optional<store::UnreachedBytes>& unreached) {
    if (!unreached) return "none";
    return std::to_string(unreached->count) + " bytes after offset " + std::to_string(unreached->offset) +
           " (cards there are hidden; run rebuild)";
}

void writeText(std::ostream& out, const WalletInfo& info) {
    const auto& s = info.security;
    const auto start = lastLockoutStart(s);
    const auto& v = info.view;
    const std::string formsFile = forms::customFormsFileName(info.customForms);
    out << "Wallet:      " << printable(info.path) << '\n'
        << "File size:   " << info.fileSize << " bytes\n"
        << "Categories:  " << info.counts.categories << '\n'
        << "Cards:       " << info.counts.cards << '\n'
        << "Unreadable:  " << unreadableText(info.unreached) << '\n'
        << "\nSecurity settings:\n"
        << "  auto-lock:               " << onOff(s[sec::kAutoLockOn]) << '\n'
        << "  auto-lock minutes:       " << s[sec::kAutoLockMinutes] << '\n'
        << "  close on auto-lock:      " << onOff(s[sec::kCloseOnAutoLock]) << '\n'
        << "  lockout:                 " << onOff(s[sec::kLockoutOn]) << '\n'
        << "  attempts allowed:        " << s[sec::kAttemptsAllowed] << '\n'
        << "  lockout minutes:         " << s[sec::kLockoutMinutes] << '\n'
        << "  ask password at open:    " << onOff(s[sec::kAskPasswordAtOpen]) << '\n'
        << "  locked out:              " << (s[sec::kLockedOut] != 0 ? "yes" : "no") << '\n'
        << "  lockout start:           " << (start ? formatDateTime(*start) : "-") << '\n'
        << "\nCard view defaults:\n"
        << "  notes zoom:              " << zoomText(v[view::kZoom]) << '\n'
        << "  text colour:             " << formatColour(v[view::kTextColour]) << '\n'
        << "  notes text colour:       " << formatColour(v[view::kNotesTextColour]) << '\n'
        << "  background colour:       " << formatColour(v[view::kBackColour]) << '\n'
        << "  notes background colour: " << formatColour(v[view::kNotesBackColour]) << '\n'
        << "  field layout:            " << fieldLayout(v) << '\n'
        << "\nCustom forms:\n"
        << "  use custom forms:        " << (info.customForms[store::customforms::kUse] != 0 ? "yes" : "no")
        << '\n'
        << "  forms file:              " << (formsFile.empty() ? "-" : printable(formsFile)) << '\n';
}

void writeJson(std::ostream& out, const WalletInfo& info) {
    const auto& s = info.security;
    const auto start = lastLockoutStart(s);
    const auto& v = info.view;
    Json root = Json::object();
    root.set("path", info.path);
    root.set("fileSize", info.fileSize);
    root.set("categories", info.counts.categories);
    root.set("cards", info.counts.cards);
    if (info.unreached) {
        Json& unreadable = root.set("unreadable", Json::object());
        unreadable.set("offset", info.unreached->offset);
        unreadable.set("bytes", info.unreached->count);
    } else {
        root.set("unreadable", Json());
    }
    Json& security = root.set("security", Json::object());
    security.set("autoLock", s[sec::kAutoLockOn] != 0);
    security.set("autoLockMinutes", s[sec::kAutoLockMinutes]);
    security.set("closeOnAutoLock", s[sec::kCloseOnAutoLock] != 0);
    security.set("lockout", s[sec::kLockoutOn] != 0);
    security.set("attemptsAllowed", s[sec::kAttemptsAllowed]);
    security.set("lockoutMinutes", s[sec::kLockoutMinutes]);
    security.set("askPasswordAtOpen", s[sec::kAskPasswordAtOpen] != 0);
    security.set("lockedOut", s[sec::kLockedOut] != 0);
    security.set("lockoutStart", start ? Json(formatDateTime(*start)) : Json());
    Json& defaults = root.set("cardViewDefaults", Json::object());
    defaults.set("notesZoom", v[view::kZoom] < kZoomPercent.size() ? Json(kZoomPercent[v[view::kZoom]]) : Json());
    defaults.set("textColour", formatColour(v[view::kTextColour]));
    defaults.set("notesTextColour", formatColour(v[view::kNotesTextColour]));
    defaults.set("backgroundColour", formatColour(v[view::kBackColour]));
    defaults.set("notesBackgroundColour", formatColour(v[view::kNotesBackColour]));
    defaults.set("fieldLayout", fieldLayout(v));
    Json& custom = root.set("customForms", Json::object());
    custom.set("use", info.customForms[store::customforms::kUse] != 0);
    custom.set("file", forms::customFormsFileName(info.customForms));
    root.write(out);
}

}  // namespace

ArgSpec InfoCommand::arguments() const { return {{{kJson, "", false, "write JSON"}}, 1, 1}; }

Status InfoCommand::run(Context& context, const ParsedArgs& args) {
    auto session = openWallet(context, args.positionals()[0], store::OpenMode::ReadOnly);
    if (!session.ok()) return session.failure();
    auto& wallet = session.value()->wallet();
    WalletInfo info;
    info.path = session.value()->path();
    if (!wallet.getSettings(&info.security, &info.view, &info.customForms)) {
        if (Status read = readCheck(*session.value()); !read.ok()) return read;
        return fail(ExitCode::Damaged, info.path + " is damaged: its header cannot be read");
    }
    info.fileSize = wallet.fileSize();
    info.counts = session.value()->records().countRecords();
    if (Status read = readCheck(*session.value()); !read.ok()) return read;
    info.unreached = wallet.unreachedBytes();  // from the walk that counted
    noteConflictCopies(context, info.path);
    if (args.has(kJson)) {
        writeJson(context.out, info);
    } else {
        writeText(context.out, info);
    }
    return {};
}

}  // namespace stashfolio::cli
