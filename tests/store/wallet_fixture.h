#pragma once
// A wallet on an in-memory file system with a clock the test sets, and helpers that put cards
// into it byte by byte, the way the file format lays them out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/record_walk.h"
#include "store/wallet_file.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"
#include "support/recording_host.h"

namespace stashfolio::testing {

inline store::DateTime someLocalTime() {
    // Friday, 18 December 2026, 10:42:37.123
    return {2026, 12, 5, 18, 10, 42, 37, 123};
}

class WalletTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "/wallets/home.stw";
    static constexpr const char* kPassword = "correct horse";

    MemoryFileSystem files;
    FakeClock clock;
    RecordingHost host;
    std::vector<bool> lockEvents;
    std::unique_ptr<store::WalletFile> wallet;

    void SetUp() override {
        clock.setLocal(someLocalTime());
        wallet = makeWallet();
    }

    // A wallet on these files, or on another layer over them.
    std::unique_ptr<store::WalletFile> makeWallet(store::FileSystem* over = nullptr) {
        store::FileSystem& layer = over ? *over : files;
        auto made = std::make_unique<store::WalletFile>(store::WalletServices{layer, clock, host});
        made->setOwner([this](bool locked) { lockEvents.push_back(locked); });
        return made;
    }

    void createWallet(bool defaultCategories = false, bool protectDefaults = false) {
        host.answers = {defaultCategories, protectDefaults};
        ASSERT_EQ(wallet->open(kPath, kPassword), store::OpenResult::Created);
        host.answers.clear();
    }

    // Appends a card record with a payload, enciphered with the wallet key when asked.
    void appendCard(std::uint32_t category, const std::vector<std::uint8_t>& plain, bool encipher) {
        store::CardRecord card;
        card.setId(wallet->nextRecordId());
        card.setCategory(category);
        card.setForm(500);
        card.setPayloadLength(static_cast<std::uint32_t>(plain.size()));
        card.setEnciphered(encipher ? 1 : 0);
        std::vector<std::uint8_t> payload = plain;
        if (encipher) store::applyWalletCipher(wallet->key(), payload.data(), payload.size());
        auto& bytes = files.bytes(kPath);
        bytes.insert(bytes.end(), card.bytes().begin(), card.bytes().end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }

    struct StoredCard {
        store::CardRecord record;
        std::vector<std::uint8_t> payload;  // as on disk
    };

    std::vector<StoredCard> storedCards() {
        std::vector<StoredCard> cards;
        store::RecordWalker walker(*wallet->file());
        while (const auto walked = walker.next()) {
            if (walked->kind != store::RecordKind::Card) continue;
            StoredCard card{walked->card(), std::vector<std::uint8_t>(walked->payloadLength())};
            wallet->file()->readAt(walked->offset + store::format::kRecordSize, card.payload);
            cards.push_back(card);
        }
        return cards;
    }

    // The payload as the program reads it: deciphered when the card's flag is 1.
    std::vector<std::uint8_t> plainPayload(const StoredCard& card, const store::WalletKey& key) {
        std::vector<std::uint8_t> bytes = card.payload;
        if (card.record.enciphered() == 1) store::applyWalletCipher(key, bytes.data(), bytes.size());
        return bytes;
    }
};

inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace stashfolio::testing
