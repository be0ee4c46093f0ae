#pragma once
// The four most recently used wallets with their cached passwords, entry 0 the most recent.
//
// In the registry (the program's key of the settings store) entry k is the text value
// "MRU<k+1>" with its path and, only while password caching is on, the binary value
// "MRU<k+1>Pass" with its password in protected form (sealed for this user). A text value of
// that name is the older clear form: it is still read and is replaced by the protected form
// at the next save. With caching off no password is read, kept, handed out or stored.
//
// Passwords are held as SecretBytes, so one that is replaced or dropped is wiped. Each is
// sealed the moment it is kept (or read), so saving the list never waits for the user's key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret_seal.h"

namespace stashfolio::app {

class SettingsStore;

struct RecentWallet {
    std::string path;  // UTF-8, never empty in the list
    platform::SecretBytes password;  // empty when none is cached
    // The password's protected form as it is stored; empty when there is none or it could not
    // be sealed. Only the list's own entries carry it.
    std::vector<std::uint8_t> sealed;
};

class MruList {
public:
    static constexpr int kCapacity = 4;

    // Both must outlive the list.
    MruList(SettingsStore& settings, platform::SecretSeal& seal);

    // Start-up: the stored entries in their order; a missing or empty number leaves no gap.
    // Creates the program's key. A password that does not open is left out.
    void load();
    // Shutdown: removes every stored entry and writes the list anew, numbered from 1 without
    // gaps. Does nothing when the program's key does not exist. A password is written only
    // while caching is on, and only in the form sealed when it was kept: never in the clear,
    // and the key store is not asked here.
    void save() const;

    // Makes path entry 0 with password (kept only while caching is on); an entry of the same
    // path in another letter case goes, and the list keeps at most kCapacity entries. An
    // empty path changes nothing.
    void putInFront(std::string_view path, std::string_view password);

    // The wallet's entry (of any letter case) takes password, where it stays in the list;
    // kept only while caching is on. Stored at once, so the replaced one is gone from the
    // settings too. No entry of path changes nothing.
    void replacePassword(std::string_view path, std::string_view password);
    // Wipes every kept password and stores the list without them at once.
    void forgetPasswords();

    // The entry, its password only while caching is on; none outside 0 to count() - 1.
    std::optional<RecentWallet> entry(int index) const;
    int count() const { return static_cast<int>(entries_.size()); }
    std::vector<std::string> paths() const;

    void clear() { entries_.clear(); }

private:
    std::optional<platform::SecretBytes> readPassword(int number) const;
    void writeEntry(int number, const RecentWallet& wallet, bool caching) const;
    // An entry of path keeping password, sealed, while caching is on; without one otherwise.
    RecentWallet kept(std::string path, std::string_view password) const;
    void seal(RecentWallet& wallet) const;

    SettingsStore& settings_;
    platform::SecretSeal& seal_;
    std::vector<RecentWallet> entries_;
};

// The registry value names of an entry's number (1 to 4).
std::string recentPathValueName(int number);
std::string recentPasswordValueName(int number);

// A wallet path as the recent-wallets menu shows it: cut at its last "." (wherever that
// stands, so the extension goes), and when that is longer than `limit` bytes, with folders in
// the middle left out as "/.../". The root (up to the first "/" after the first byte, or after
// the leading "//") and the name always stay, so a long name can still exceed the limit.
std::string shortenPath(std::string_view path, std::size_t limit);

}  // namespace stashfolio::app
