// Merges arbitrary bytes, as the other wallet, into a small valid wallet, and checks the
// names of conflict copies. The first input byte chooses the set-up: bit 0 puts a valid header
// (password "fuzz") before the rest; bit 1 writes the merge rather than only working it out.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/conflict_copies.h"
#include "store/wallet_file.h"
#include "store/wallet_merge.h"
#include "store/wallet_records.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"

namespace {

using namespace stashfolio;

constexpr const char* kWalletPath = "/home.stw";
constexpr const char* kOtherPath = "/other.stw";
constexpr const char* kPassword = "fuzz";

class SilentHost : public store::WalletHost {
public:
    bool askYesNo(const store::Message&) override { return false; }
    void show(const store::Message&) override {}
    std::string text(std::uint32_t) override { return "%s (other copy, %s)"; }
};

// A wallet of a plain and a protected category with a card each; its header alone too.
struct Fixture {
    std::vector<std::uint8_t> wallet;
    std::vector<std::uint8_t> header;
};

Fixture makeFixture() {
    testing::MemoryFileSystem files;
    testing::FakeClock clock;
    SilentHost host;
    store::WalletFile wallet({files, clock, host});
    wallet.open(kWalletPath, kPassword);
    Fixture made;
    made.header = files.bytes(kWalletPath);
    const forms::FormCatalog forms;
    store::WalletRecords records(wallet, forms);
    for (const std::uint32_t protect : {0u, 1u}) {
        store::CardRecord card;
        card.setCategory(records.addCategory(protect ? "Secrets" : "Bank", 500, protect, 1));
        card.setForm(500);
        card.setName(u"Card");
        records.writeCard(card, {1, 2, 3, 4});
    }
    wallet.close();
    made.wallet = files.bytes(kWalletPath);
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const Fixture fixture = makeFixture();
    const std::uint8_t mode = data[0];
    std::vector<std::uint8_t> other;
    if (mode & 1) other = fixture.header;
    other.insert(other.end(), data + 1, data + size);

    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    store::isConflictCopyName(text.substr(0, text.size() / 2), text.substr(text.size() / 2));

    testing::MemoryFileSystem files;
    files.setBytes(kWalletPath, fixture.wallet);
    files.setBytes(kOtherPath, other);
    testing::FakeClock clock;
    SilentHost host;
    store::WalletFile wallet({files, clock, host});
    store::WalletFile theirs({files, clock, host});
    if (wallet.open(kWalletPath, kPassword) != store::OpenResult::Opened) return 0;
    theirs.open(kOtherPath, kPassword, nullptr, store::OpenMode::ReadOnly);
    if (!theirs.isOpen()) return 0;
    store::WalletMerge::merge(wallet, theirs, (mode & 2) ? store::MergeMode::Write : store::MergeMode::DryRun);
    const forms::FormCatalog forms;
    store::WalletRecords records(wallet, forms);
    for (const auto& card : records.listAll().cards) records.readCard(card.id());
    return 0;
}
