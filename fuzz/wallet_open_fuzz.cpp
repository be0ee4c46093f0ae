// Opens arbitrary bytes as a wallet, walks them and reads every card. The first input byte
// chooses the set-up: bit 0 puts a valid header (password "fuzz") before the rest, so that the
// records behind it are reached; bit 1 opens with the password; bit 2 also deciphers and
// re-enciphers everything; bit 3 changes, moves and removes records.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/format.h"
#include "store/payload_buffer.h"
#include "store/record_walk.h"
#include "store/wallet_file.h"
#include "store/wallet_records.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"

namespace {

using namespace stashfolio;

constexpr const char* kPath = "/fuzz.stw";
constexpr const char* kPassword = "fuzz";

class SilentHost : public store::WalletHost {
public:
    bool askYesNo(const store::Message&) override { return false; }
    void show(const store::Message&) override {}
    std::string text(std::uint32_t) override { return {}; }
};

std::vector<std::uint8_t> makeValidHeader() {
    testing::MemoryFileSystem files;
    testing::FakeClock clock;
    SilentHost host;
    store::WalletFile wallet({files, clock, host});
    wallet.open(kPath, kPassword);
    wallet.close();
    return files.bytes(kPath);
}

void readEveryCard(store::WalletRecords& records) {
    for (const auto& card : records.listAll().cards) {
        const auto content = records.readCard(card.id());
        if (!content) continue;
        const auto& payload = content->payload;
        store::PayloadBuffer buffer;
        buffer.attachForReading(payload.data(), payload.size());
        for (std::uint32_t id : {501u, 502u, 400u, 450u, 451u, 452u, 460u, 461u}) {
            buffer.find(id);
            buffer.getNumber(id);
            buffer.getText(id);
            buffer.getTextCopy(id);
        }
    }
}

// Renames, moves and rewrites the first card, flips the first category's protection and
// removes the last category, reading everything again afterwards.
void changeEverything(store::WalletRecords& records) {
    const auto listing = records.listAll();
    if (!listing.cards.empty()) {
        const std::uint32_t id = listing.cards.front().id();
        records.renameCard(id, "renamed");
        if (auto content = records.readCard(id)) {
            if (!listing.categories.empty()) content->record.setCategory(listing.categories.front().id());
            records.writeCard(content->record, content->payload);
        }
    }
    if (!listing.categories.empty()) {
        auto category = listing.categories.front();
        category.setProtected(category.protectedFlag() == 1 ? 0 : 1);
        records.updateCategory(category);
        records.deleteCategory(listing.categories.back().id());
    }
    records.addCategory("added", 500, 1, 1);
    readEveryCard(records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::vector<std::uint8_t> validHeader = makeValidHeader();
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> bytes;
    if (mode & 1) bytes = validHeader;
    bytes.insert(bytes.end(), data + 1, data + size);

    testing::MemoryFileSystem files;
    files.setBytes(kPath, bytes);
    testing::FakeClock clock;
    SilentHost host;
    store::WalletFile wallet({files, clock, host});
    wallet.open(kPath, (mode & 2) ? kPassword : "");
    if (!wallet.isOpen()) return 0;
    const forms::FormCatalog forms;
    store::WalletRecords records(wallet, forms);
    records.countRecords();
    // What the wallet says is hidden lies behind its data, a record's worth or more of it,
    // up to the end of the file.
    if (const auto hidden = wallet.unreachedBytes();
        hidden && (hidden->count < store::format::kRecordSize || hidden->offset + hidden->count != wallet.fileSize())) {
        __builtin_trap();
    }
    readEveryCard(records);
    if (mode & 4) {
        wallet.setCardsEncryption(0, 0);
        wallet.setCardsEncryption(0, 1);
        readEveryCard(records);
    }
    if (mode & 8) changeEverything(records);
    return 0;
}
