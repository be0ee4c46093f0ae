#pragma once
// The wallets the benchmarks run on: real files made once per shape and kept for the run.
//
// Layout of a made wallet: the header, every category record, then the cards grouped by
// category in category order. Every fifth category is protected (or every Nth, as the shape
// says), so about a fifth of the cards are enciphered; the first category never is. Each card carries four text fields of
// form 502 and notes, about 300 payload bytes in all.
//
// Wallets of up to kMadeThroughStore cards are made through WalletRecords (addCategory, then
// writeCard with id 0 for each card), the way the program adds them. Every card added that way
// costs two header saves and a lookup of its category, some 0.4 ms, so larger wallets have
// their records written straight in the file format behind a header the store made.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "forms/card_forms.h"
#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "unsynced_file_system.h"

namespace stashfolio::bench {

inline constexpr std::uint32_t kMadeThroughStore = 10000;
inline constexpr std::string_view kPassword = "bench password";

struct WalletShape {
    std::string_view label;            // names the wallet in benchmark names
    std::uint32_t cards;
    std::uint32_t firstCategoryCards;  // 0: the first category is like the others
    std::uint32_t cardsPerCategory = 50;
    std::size_t notesUnits = 55;       // with the fields, a payload of about 300 bytes
    std::uint32_t protectedEvery = 5;  // every Nth category is protected; 2: every second one
    bool hiddenSecret = false;         // the card's secret in the form's hidden PIN field
};

struct MadeWallet {
    std::string path;
    std::uint64_t bytes = 0;
    std::uint32_t firstCategoryId = 0;
    std::uint32_t firstCardId = 0;
    std::uint32_t lastCardId = 0;
};

// The payload of card number `index`; `edited` gives the same card with changed notes.
// `hiddenSecret` puts its secret into the form's hidden field instead of a plain one.
std::vector<std::uint8_t> cardPayload(std::uint32_t index, std::size_t notesUnits, bool edited = false,
                                      bool hiddenSecret = false);

// Answers no to every question and shows nothing: a new wallet gets no default categories.
class SilentHost : public store::WalletHost {
public:
    bool askYesNo(const store::Message&) override { return false; }
    void show(const store::Message&) override {}
    std::string text(std::uint32_t) override { return {}; }
};

// A wallet opened with the benchmark password on real files, with its record operations.
class OpenedWallet {
public:
    // Opens an existing wallet, or creates a new one when the file does not exist.
    explicit OpenedWallet(const std::string& path, Durability durability = Durability::Synced);
    OpenedWallet(const OpenedWallet&) = delete;
    OpenedWallet& operator=(const OpenedWallet&) = delete;

    bool ok() const { return result_ == store::OpenResult::Opened || result_ == store::OpenResult::Created; }
    store::WalletFile& wallet() { return wallet_; }
    store::WalletRecords& records() { return records_; }

private:
    store::FileSystem& filesFor(Durability durability);

    platform::PosixFileSystem files_;
    UnsyncedFileSystem unsyncedFiles_;
    platform::SystemClock clock_;
    SilentHost host_;
    forms::FormCatalog forms_;
    store::WalletFile wallet_;
    store::WalletRecords records_{wallet_, forms_};
    store::OpenResult result_;
};

// Makes each shape's wallet on first request and hands out the same file afterwards.
// Benchmarks that change a wallet work on a copy of it.
class WalletCache {
public:
    explicit WalletCache(const ScratchFolder& folder) : folder_(folder) {}

    // None when the wallet could not be made.
    const MadeWallet* find(const WalletShape& shape);

private:
    const ScratchFolder& folder_;
    std::map<std::string, MadeWallet, std::less<>> made_;
};

}  // namespace stashfolio::bench
