/*
 * Sealing goes through SecretSeal, which takes its key from a key store, and these tests pin what
 * callers may rely on: the blob layout, when a key is loaded or saved, and which blobs are turned
 * away. The stores are in-memory ones whose flags imitate an unreachable store or a refused save,
 * and whose counters show how often they were asked. Later tests cover the buffer that carries
 * opened text, then a chain of two stores, where the order of the stores decides which key is used
 * and where a new one is kept.
 */
#include "platform/secret_seal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_key_store.h"

namespace stashfolio::platform {
namespace {

using namespace std::string_literals;
using Blob = std::vector<std::uint8_t>;
using State = SealKeyStore::State;
using testing::MemoryKeyStore;

// Empty text is found at the start of a non-empty blob, so this returns true for it.
bool contains(const Blob& blob, std::string_view text) {
    return std::search(blob.begin(), blob.end(), text.begin(), text.end()) != blob.end();
}

// Returns an empty blob when sealing fails. The check is an EXPECT because ASSERT macros cannot be
// used in a function that returns a value.
Blob sealed(SecretSeal& seal, std::string_view plain) {
    const auto blob = seal.protect(plain);
    EXPECT_TRUE(blob.has_value());
    return blob.value_or(Blob{});
}

TEST(SecretSeal, OpensWhatItSealedUnderTheSameKey) {
    const std::string inputs[] = {
        "",
        "p",
        "correct horse battery staple",
        "Passwört mit Ümläuten ✓",
        "nul\0inside"s,
        std::string(63, 'x'),
        std::string(4096, '\xff'),
    };
    MemoryKeyStore keys;
    SecretSeal seal(keys);
    for (const std::string& plain : inputs) {
        SCOPED_TRACE(plain.size());
        const Blob blob = sealed(seal, plain);
        // Sealing adds a fixed number of bytes and no padding: 63 bytes of text give kOverhead +
        // 63.
        EXPECT_EQ(blob.size(), SecretSeal::kOverhead + plain.size());
        EXPECT_EQ(blob[0], SecretSeal::kVersion);
        // Very short inputs are skipped: the empty one would always match, and a single byte such
        // as "p" can turn up in sealed bytes by chance.
        if (plain.size() > 3) {
            EXPECT_FALSE(contains(blob, plain));
        }

        // A second seal over the same store, as in the next run, opens it too.
        SecretSeal nextRun(keys);
        const auto opened = nextRun.unprotect(blob);
        // ASSERT ends the test here, before the empty optional would be dereferenced below.
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->view(), plain);
    }
}

TEST(SecretSeal, SealsTheSameTextDifferentlyEachTime) {
    MemoryKeyStore keys;
    SecretSeal seal(keys);
    EXPECT_NE(sealed(seal, "secret"), sealed(seal, "secret"));
}

TEST(SecretSeal, MakesTheKeyOnceOnFirstSealAndAsksTheStoreOnce) {
    MemoryKeyStore keys;
    SecretSeal seal(keys);
    // The blob is long enough for four bytes of text, and the load count checked at the end shows
    // that this attempt reaches the store.
    EXPECT_FALSE(seal.unprotect(Blob(SecretSeal::kOverhead + 4, 1)).has_value());
    EXPECT_FALSE(keys.key.has_value()) << "opening must not make a key";
    EXPECT_EQ(keys.saves, 0);

    sealed(seal, "one");
    sealed(seal, "two");
    EXPECT_TRUE(keys.key.has_value());
    EXPECT_EQ(keys.saves, 1);
    EXPECT_EQ(keys.loads, 2);  // the failed open, then the first seal; the key is held after
}

TEST(SecretSeal, SealsNothingWithoutAKey) {
    MemoryKeyStore unreachable;
    unreachable.unavailable = true;
    EXPECT_FALSE(SecretSeal(unreachable).protect("secret").has_value());
    // Unavailable is not the same as absent: a key may still exist there, and saving a new one
    // over it would leave earlier blobs unopenable.
    EXPECT_EQ(unreachable.saves, 0) << "a key out of reach is not replaced";

    MemoryKeyStore refusing;
    refusing.refuseSave = true;
    SecretSeal seal(refusing);
    EXPECT_FALSE(seal.protect("secret").has_value()) << "an unkept key would seal for nobody";
}

TEST(SecretSeal, ABlobThatDoesNotOpenReadsAsNothing) {
    MemoryKeyStore keys;
    SecretSeal seal(keys);
    const Blob good = sealed(seal, "the wallet password");
    // Shows that the untouched blob opens, so the refusals below come from the changes made to it.
    ASSERT_TRUE(seal.unprotect(good).has_value());

    EXPECT_FALSE(seal.unprotect(Blob{}).has_value()) << "empty";
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(seal.unprotect(Blob(good.begin(), good.begin() + size)).has_value())
            << "cut to " << size;
    }
    Blob longer = good;
    longer.push_back(0);
    EXPECT_FALSE(seal.unprotect(longer).has_value()) << "a byte added";
    for (std::size_t at = 0; at < good.size(); ++at) {
        Blob changed = good;
        // The unsigned byte wraps from 255 to 0, so the increment changes it whatever its value.
        ++changed[at];
        EXPECT_FALSE(seal.unprotect(changed).has_value()) << "byte " << at << " changed";
    }

    // Each seal makes its own key in its own store, so these blobs are well formed and differ from
    // acceptable ones only in the key. Both directions are tried.
    MemoryKeyStore otherUser;
    SecretSeal other(otherUser);
    EXPECT_FALSE(other.unprotect(sealed(seal, "x")).has_value()) << "another key";
    EXPECT_FALSE(seal.unprotect(sealed(other, "x")).has_value()) << "another key";
}

TEST(SecretBytes, MovedFromAndClearedBytesAreEmpty) {
    SecretBytes first("short");
    SecretBytes second(std::move(first));
    EXPECT_EQ(second.view(), "short");
    EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move): the wipe is the point

    SecretBytes third("a password long enough to live outside the object");
    // The target already holds a longer text, which the move must replace completely.
    third = std::move(second);
    EXPECT_EQ(third.view(), "short");
    EXPECT_TRUE(second.empty());  // NOLINT(bugprone-use-after-move)

    // The copy must own its bytes, or clearing the source would empty it too.
    SecretBytes copy = third;
    third.clear();
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(copy.view(), "short");
}

// ---------------------------------------------------------------------------------------------
// Key store chain

SealKey keyOf(std::uint8_t fill) {
    SealKey::Bytes bytes{};
    // One repeated byte makes keys easy to tell apart: keyOf(1) and keyOf(2) differ in every
    // position.
    bytes.fill(fill);
    return SealKey(bytes);
}

TEST(KeyStoreChain, UsesTheFirstStoreThatHasAKeyAndKeepsNewKeysInTheFirstThatTakesThem) {
    // An empty optional key means that the store answers but holds none, which is separate from
    // firstUnavailable. The two saved flags are checked only in rows that expect Absent.
    struct Case {
        const char* name;
        bool firstUnavailable;
        std::optional<std::uint8_t> firstKey;
        bool firstRefusesSave;
        std::optional<std::uint8_t> secondKey;
        State expected;
        std::optional<std::uint8_t> expectedKey;
        bool savedInFirst;  // where a new key goes
        bool savedInSecond;
    };
    const Case cases[] = {
        {"first has a key", false, 1, false, 2, State::Found, 1, false, false},
        {"only second has a key", false, {}, false, 2, State::Found, 2, false, false},
        {"neither has one: the first keeps it", false, {}, false, {}, State::Absent, {}, true,
         false},
        {"first refuses: the second keeps it", false, {}, true, {}, State::Absent, {}, false,
         true},
        {"first out of reach: second alone", true, {}, false, 2, State::Found, 2, false, false},
        {"first out of reach, second empty", true, {}, false, {}, State::Absent, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryKeyStore first;
        MemoryKeyStore second;
        first.unavailable = c.firstUnavailable;
        first.refuseSave = c.firstRefusesSave;
        if (c.firstKey) first.key = keyOf(*c.firstKey);
        if (c.secondKey) second.key = keyOf(*c.secondKey);
        KeyStoreChain chain(first, second);

        const auto answer = chain.load();
        EXPECT_EQ(answer.state, c.expected);
        if (c.expectedKey) {
            EXPECT_EQ(answer.key.bytes(), keyOf(*c.expectedKey).bytes());
        }
        // A new key is saved only after the chain reports Absent, so rows that found a key end
        // here. In the last row the first store is unreachable and the second is empty, so load
        // gives Absent and the save must land in the second.
        if (answer.state != State::Absent) continue;
        EXPECT_TRUE(chain.save(keyOf(9)));
        EXPECT_EQ(first.key.has_value(), c.savedInFirst);
        EXPECT_EQ(second.key.has_value(), c.savedInSecond);
    }
}

}  // namespace
}  // namespace stashfolio::platform
