#include "app/mru_list.h"

#include <QString>

#include <algorithm>
#include <utility>

#include "app/settings_store.h"
#include "ui/path_names.h"

namespace stashfolio::app {
namespace {

using platform::RegistryValue;
using platform::SecretBytes;

// What the program reads of a text value: up to its terminator.
std::string_view upToTerminator(const std::string& text) {
    // Without a terminator find gives npos and substr keeps the whole text. The view points into
    // text, so it must not outlive it.
    return std::string_view(text).substr(0, text.find('\0'));
}

// The value read is this list's own copy: a clear password in it is wiped once taken.
void wipeClearText(RegistryValue& value) {
    // A binary value has no text, so it passes through untouched.
    if (const std::string* text = value.asText()) {
        auto* ours = const_cast<std::string*>(text);
        platform::wipeSecret(ours->data(), ours->size());
    }
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Numbers start at 1 while list indexes start at 0: entry 0 is "MRU1", its password "MRU1Pass".
std::string recentPathValueName(int number) { return "MRU" + std::to_string(number); }

std::string recentPasswordValueName(int number) { return recentPathValueName(number) + "Pass"; }

MruList::MruList(SettingsStore& settings, platform::SecretSeal& seal)
    : settings_(settings), seal_(seal) {}

void MruList::load() {
    entries_.clear();
    settings_.createKey();
    const bool caching = settings_.passwordCaching();
    for (int number = 1; number <= kCapacity; ++number) {
        const auto value = settings_.registry().readValue(kProgramKey, recentPathValueName(number));
        const std::string* text = value ? value->asText() : nullptr;
        if (text == nullptr || upToTerminator(*text).empty()) continue;
        RecentWallet wallet{std::string(upToTerminator(*text)), {}, {}};
        if (caching) {
            if (auto password = readPassword(number)) wallet.password = std::move(*password);
            seal(wallet);
        }
        entries_.push_back(std::move(wallet));
    }
}

// The password value of a number: the protected form opened, or the older clear form as it
// stands. None when absent, empty or not openable.
std::optional<SecretBytes> MruList::readPassword(int number) const {
    auto value = settings_.registry().readValue(kProgramKey, recentPasswordValueName(number));
    if (!value) return std::nullopt;
    std::optional<SecretBytes> password;
    if (const auto* blob = value->asBinary()) {
        password = seal_.unprotect(*blob);
    } else if (const std::string* clear = value->asText()) {
        password = SecretBytes(upToTerminator(*clear));
    }
    // Comes last because the view handed to SecretBytes above points into this same value.
    wipeClearText(*value);
    if (password && password->empty()) return std::nullopt;
    return password;
}

void MruList::save() const {
    platform::Registry& registry = settings_.registry();
    if (!registry.keyExists(kProgramKey)) return;
    // All four numbers are removed first, so a list that has become shorter, or caching that has
    // been turned off, leaves no old path or password behind.
    for (int number = 1; number <= kCapacity; ++number) {
        registry.deleteValue(kProgramKey, recentPathValueName(number));
        registry.deleteValue(kProgramKey, recentPasswordValueName(number));
    }
    const bool caching = settings_.passwordCaching();
    int number = 1;
    for (const RecentWallet& wallet : entries_) {
        if (wallet.path.empty()) continue;
        // The number advances only for an entry that is written, which keeps the stored numbers
        // without gaps.
        writeEntry(number++, wallet, caching);
    }
}

void MruList::writeEntry(int number, const RecentWallet& wallet, bool caching) const {
    platform::Registry& registry = settings_.registry();
    registry.writeValue(kProgramKey, recentPathValueName(number), RegistryValue::ofText(wallet.path));
    // A password that could not be sealed is not stored at all.
    if (!caching || wallet.password.empty() || wallet.sealed.empty()) return;
    registry.writeValue(kProgramKey, recentPasswordValueName(number), RegistryValue::ofBinary(wallet.sealed));
}

RecentWallet MruList::kept(std::string path, std::string_view password) const {
    RecentWallet wallet{std::move(path), {}, {}};
    if (settings_.passwordCaching()) wallet.password = SecretBytes(password);
    seal(wallet);
    return wallet;
}

// Sealed anew rather than keeping a blob read: a password of the older clear form has none.
void MruList::seal(RecentWallet& wallet) const {
    wallet.sealed.clear();
    if (wallet.password.empty()) return;
    if (auto blob = seal_.protect(wallet.password.view())) wallet.sealed = std::move(*blob);
}

void MruList::putInFront(std::string_view path, std::string_view password) {
    if (path.empty()) return;
    const QString put = ui::comparablePath(fromUtf8(path));
    std::vector<RecentWallet> list;
    list.push_back(kept(put.toStdString(), password));
    // Caching may have been turned off since the others were kept (by another run): they go.
    const bool caching = settings_.passwordCaching();
    for (RecentWallet& old : entries_) {
        if (static_cast<int>(list.size()) == kCapacity) break;
        if (ui::comparablePath(fromUtf8(old.path)) == put) continue;
        if (!caching) {
            old.password.clear();
            old.sealed.clear();
        }
        list.push_back(std::move(old));
    }
    entries_ = std::move(list);  // the entries left out go, their passwords wiped
}

void MruList::replacePassword(std::string_view path, std::string_view password) {
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [wanted = fromUtf8(path)](const RecentWallet& wallet) {
                                       return ui::samePath(fromUtf8(wallet.path), wanted);
                                   });
    if (same == entries_.end()) return;
    *same = kept(std::move(same->path), password);
    save();
}

void MruList::forgetPasswords() {
    for (RecentWallet& wallet : entries_) {
        wallet.password.clear();
        wallet.sealed.clear();
    }
    save();
}

std::optional<RecentWallet> MruList::entry(int index) const {
    if (index < 0 || index >= count() || entries_[index].path.empty()) return std::nullopt;
    RecentWallet wallet{entries_[index].path, {}, {}};
    if (settings_.passwordCaching()) wallet.password = entries_[index].password;
    return wallet;
}

// Keeps the order of the list, so a position in the result is also the index for entry().
std::vector<std::string> MruList::paths() const {
    std::vector<std::string> list;
    list.reserve(entries_.size());
    for (const RecentWallet& wallet : entries_) list.push_back(wallet.path);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Shorten path

namespace {

constexpr std::string_view kLeftOut = "/.../";

// Where the root ends: the first "/" from byte 1 on, or from byte 2 on after a leading "//".
std::size_t rootEnd(std::string_view text) {
    // Examples: "C:/docs" gives 2, "/home/x" gives 5 and "//server/share" gives 8. Without such a
    // slash the result is npos.
    return text.find('/', text.starts_with("//") ? 2 : 1);
}

std::string joined(std::string_view head, std::string_view separator, std::string_view name) {
    std::string text(head);
    text.append(separator);
    text.append(name);
    return text;
}

}  // namespace

std::string shortenPath(std::string_view path, std::size_t limit) {
    const std::string_view text = path.substr(0, path.rfind('.'));
    const std::size_t lastSlash = text.rfind('/');
    if (text.size() <= limit || lastSlash == std::string_view::npos) return std::string(text);
    const std::string_view name = text.substr(lastSlash + 1);
    const std::size_t rootSize = rootEnd(text);
    if (rootSize == std::string_view::npos) return std::string(text);
    if (rootSize + name.size() > limit) return joined(text.substr(0, rootSize), kLeftOut, name);

    // Keep as many leading folders as leave room for the name.
    const std::string_view folders = text.substr(0, lastSlash);
    // Example: "C:/docs/2020/money/home" with limit 20 has a 4-byte name, so i runs up to 16 and
    // the last slash seen is at 12, giving "C:/docs/2020/.../home". The sum counts folders and
    // name, not the marker. The root check above ensures that the loop reaches the slash ending
    // the root, so the cut never falls inside a leading "//".
    std::size_t i = 0;
    std::optional<std::size_t> cut;
    for (; i < folders.size() && i + name.size() <= limit; ++i) {
        if (folders[i] == '/') cut = i;
    }
    // The folders passed the loop as a whole, so nothing is left out. The same 23-byte text with
    // limit 21 or 22 ends here.
    if (i == folders.size()) return std::string(text);
    if (cut) return joined(folders.substr(0, *cut), kLeftOut, name);
    return joined(folders, "/", name);
}

}  // namespace stashfolio::app
