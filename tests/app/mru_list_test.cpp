#include "app/mru_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_store.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/temp_folder.h"

namespace stashfolio::app {
namespace {

using platform::MemoryRegistry;
using platform::RegistryValue;
using platform::SecretSeal;
using platform::ValueType;
using testing::MemoryKeyStore;

// A settings key in memory, a seal over an in-memory key, and the list over both.
class MruListTest : public ::testing::Test {
protected:
    // save() writes nothing when the key is missing, so tests that save without loading first
    // depend on this line.
    MruListTest() { registry_.createKey(kProgramKey); }

    void setCaching(bool on) { settings_.setPasswordCaching(on); }
    void store(const std::string& name, const RegistryValue& value) {
        registry_.writeValue(kProgramKey, name, value);
    }
    // Numbers count from one as in the stored names, while list indexes count from zero:
    // storePath(1, ...) comes back as entry 0.
    void storePath(int number, const std::string& path) {
        store(recentPathValueName(number), RegistryValue::ofText(path));
    }
    std::optional<RegistryValue> stored(const std::string& name) const {
        return registry_.readValue(kProgramKey, name);
    }
    std::optional<RegistryValue> storedPassword(int number) const {
        return stored(recentPasswordValueName(number));
    }
    std::vector<std::uint8_t> sealed(const std::string& password) {
        return seal_.protect(password).value();
    }
    // The marker keeps a missing entry apart from an entry without a password, so a check against
    // "" fails when the entry is gone.
    std::string passwordOf(int index) const {
        const auto entry = list_.entry(index);
        return entry ? std::string(entry->password.view()) : "<no entry>";
    }
    // What the next run reads.
    MruList reloaded() {
        // The new list starts without anything from list_, so what it holds has come through the
        // stored values.
        MruList next(settings_, seal_);
        next.load();
        return next;
    }

    // Members are constructed in this order, and later ones are built from earlier ones: settings_
    // from registry_ and clock_, seal_ from keys_, list_ from settings_ and seal_. Keep the order
    // when adding members.
    MemoryRegistry registry_;
    testing::FakeClock clock_;
    SettingsStore settings_{registry_, clock_, {}};
    MemoryKeyStore keys_;
    SecretSeal seal_{keys_};
    MruList list_{settings_, seal_};
};

using Paths = std::vector<std::string>;

TEST_F(MruListTest, LoadTakesTheStoredEntriesInOrderWithoutGaps) {
    setCaching(true);
    storePath(1, "/w/one.stw");
    storePath(3, "/w/three.stw");
    // The password is stored under number 3 but expected at index 1. Number 2 is skipped, so the
    // third path moves up, and a lookup by the new position would read number 2 and lose the
    // password.
    store(recentPasswordValueName(3), RegistryValue::ofBinary(sealed("pw3")));
    storePath(4, "");                                            // empty: no entry
    store(recentPathValueName(2), RegistryValue::ofDword(7));  // not a text: no entry

    list_.load();
    EXPECT_EQ(list_.paths(), (Paths{"/w/one.stw", "/w/three.stw"}));
    EXPECT_EQ(passwordOf(0), "");
    EXPECT_EQ(passwordOf(1), "pw3") << "a password keeps to its number's path";
}

TEST_F(MruListTest, LoadCreatesTheKey) {
    // A registry of its own, because the fixture's constructor has already created the key in
    // registry_.
    MemoryRegistry empty;
    SettingsStore settings(empty, clock_, {});
    MruList list(settings, seal_);
    list.load();
    EXPECT_TRUE(empty.keyExists(kProgramKey));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(MruListTest, ReadsTheOlderClearFormAndStoresItProtectedAtTheNextSave) {
    setCaching(true);
    storePath(1, "/w/old.stw");
    // The value's type tells the forms apart: a text is the clear password, a binary value the
    // sealed one. load() takes both, and save() must turn the first into the second.
    store(recentPasswordValueName(1), RegistryValue::ofText("clear secret"));

    list_.load();
    EXPECT_EQ(passwordOf(0), "clear secret");
    list_.save();

    const auto value = storedPassword(1);
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->type(), ValueType::Binary);
    const auto& blob = *value->asBinary();
    const std::string secret = "clear secret";
    // std::search returns the end of the blob when the password's bytes occur nowhere in it.
    EXPECT_EQ(std::search(blob.begin(), blob.end(), secret.begin(), secret.end()), blob.end())
        << "the password must not be readable in the stored value";
    EXPECT_EQ(seal_.unprotect(blob)->view(), "clear secret");
    MruList next = reloaded();
    EXPECT_EQ(next.entry(0)->password.view(), "clear secret");
}

TEST_F(MruListTest, APasswordThatDoesNotOpenIsLeftOutButTheEntryStays) {
    setCaching(true);
    // Two ways to fail: a proper blob sealed over another key store, and three bytes that no seal
    // produced. Neither may cost the entry its path.
    MemoryKeyStore otherKeys;
    SecretSeal otherSeal(otherKeys);
    storePath(1, "/w/a.stw");
    store(recentPasswordValueName(1), RegistryValue::ofBinary(*otherSeal.protect("theirs")));
    storePath(2, "/w/b.stw");
    store(recentPasswordValueName(2), RegistryValue::ofBinary({1, 2, 3}));

    list_.load();
    EXPECT_EQ(list_.count(), 2);
    EXPECT_EQ(passwordOf(0), "");
    EXPECT_EQ(passwordOf(1), "");
}

TEST_F(MruListTest, WithCachingOffNoPasswordIsReadHandedOutOrStored) {
    setCaching(false);
    storePath(1, "/w/a.stw");
    store(recentPasswordValueName(1), RegistryValue::ofText("clear"));
    storePath(2, "/w/b.stw");
    store(recentPasswordValueName(2), RegistryValue::ofBinary(sealed("sealed")));
    // Sealing the value above goes through the same key store, so the counter is reset to count
    // just what the list asks for.
    keys_.loads = 0;

    list_.load();
    list_.putInFront("/w/c.stw", "typed");
    EXPECT_EQ(list_.paths(), (Paths{"/w/c.stw", "/w/a.stw", "/w/b.stw"}));
    for (int i = 0; i < list_.count(); ++i) EXPECT_EQ(passwordOf(i), "") << i;
    EXPECT_EQ(keys_.loads, 0) << "the key is not even asked for";

    // Turned on later in the run: nothing was kept that could now be handed out or stored.
    setCaching(true);
    EXPECT_EQ(passwordOf(0), "");
    EXPECT_EQ(passwordOf(1), "");
    setCaching(false);
    list_.save();
    // Numbers 1 and 2 held passwords before the load, so the save has to delete them and not
    // merely skip writing. Their paths have moved on by one, which would otherwise pair a password
    // with the wrong wallet.
    for (int number = 1; number <= 4; ++number) {
        EXPECT_FALSE(storedPassword(number).has_value()) << number;
    }
    EXPECT_EQ(*stored(recentPathValueName(3))->asText(), "/w/b.stw");
}

TEST_F(MruListTest, SaveRewritesTheListNumberedFromOne) {
    setCaching(true);
    // Fills all four numbers, but list_ never loads them. Saving two entries must therefore
    // overwrite 1 and 2 and delete 3 and 4.
    for (int number = 1; number <= 4; ++number) {
        storePath(number, "/w/stale" + std::to_string(number) + ".stw");
        store(recentPasswordValueName(number), RegistryValue::ofText("stale"));
    }
    list_.putInFront("/w/b.stw", "");
    list_.putInFront("/w/a.stw", "pa");
    list_.save();

    // The names are spelled out instead of taken from recentPathValueName(), so a change in the
    // stored naming fails here.
    EXPECT_EQ(*stored("MRU1")->asText(), "/w/a.stw");
    EXPECT_EQ(*stored("MRU2")->asText(), "/w/b.stw");
    EXPECT_FALSE(stored("MRU3").has_value());
    EXPECT_FALSE(stored("MRU4").has_value());
    EXPECT_EQ(storedPassword(1)->type(), ValueType::Binary);
    // A stale password left under number 2 would be attached to /w/b.stw at the next load.
    EXPECT_FALSE(storedPassword(2).has_value()) << "no password, no value";
    EXPECT_FALSE(storedPassword(3).has_value());

    MruList next = reloaded();
    EXPECT_EQ(next.paths(), (Paths{"/w/a.stw", "/w/b.stw"}));
    EXPECT_EQ(next.entry(0)->password.view(), "pa");
}

TEST_F(MruListTest, SaveStoresNoPasswordThatCannotBeSealed) {
    setCaching(true);
    // Makes sealing fail. The path must still be saved, with no password value beside it.
    keys_.unavailable = true;
    list_.putInFront("/w/a.stw", "secret");
    list_.save();
    EXPECT_EQ(*stored("MRU1")->asText(), "/w/a.stw");
    EXPECT_FALSE(storedPassword(1).has_value()) << "never the clear form instead";
}

// A password is sealed when it is kept, so saving the list as the program quits asks the key
// store nothing: what is stored opens to the password even when the store no longer answers.
TEST_F(MruListTest, SavingAsksTheKeyStoreNothingAndStoresEachKeptPasswordSealed) {
    setCaching(true);
    struct Way {
        const char* name;
        std::function<void(MruList&)> keep;
    };
    const Way ways[] = {
        {"put in front", [](MruList& list) { list.putInFront("/w/a.stw", "kept one"); }},
        {"replaced",
         [](MruList& list) {
             list.putInFront("/w/a.stw", "old one");
             list.replacePassword("/w/a.stw", "kept one");
         }},
        {"read in the clear form",
         [this](MruList& list) {
             storePath(1, "/w/a.stw");
             store(recentPasswordValueName(1), RegistryValue::ofText("kept one"));
             list.load();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        MemoryKeyStore keys;
        SecretSeal seal(keys);
        MruList list(settings_, seal);
        way.keep(list);
        const int loads = keys.loads;
        const int saves = keys.saves;
        keys.unavailable = true;  // the keyring stopped answering before the program quits
        list.save();
        EXPECT_EQ(keys.loads, loads);
        EXPECT_EQ(keys.saves, saves);
        const auto value = storedPassword(1);
        ASSERT_TRUE(value && value->asBinary());
        keys.unavailable = false;
        const auto opened = seal.unprotect(*value->asBinary());
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->view(), "kept one");
    }
}

TEST_F(MruListTest, SaveWithoutTheKeyWritesNothing) {
    MemoryRegistry empty;
    SettingsStore settings(empty, clock_, {});
    MruList list(settings, seal_);
    list.putInFront("/w/a.stw", "");
    // Unlike load(), save() does not create a missing key.
    list.save();
    EXPECT_EQ(empty.hive().valueCount(), 0u);
    EXPECT_FALSE(empty.keyExists(kProgramKey));
}

TEST_F(MruListTest, PutInFrontMovesTheWalletFirstAndKeepsFour) {
    struct Case {
        const char* name;
        Paths before;
        std::string put;
        Paths after;
    };
    const Case cases[] = {
        {"into an empty list", {}, "/w/a.stw", {"/w/a.stw"}},
        {"already first", {"/w/a.stw", "/w/b.stw"}, "/w/a.stw", {"/w/a.stw", "/w/b.stw"}},
        {"from the middle, the others keep their order",
         {"/w/a.stw", "/w/b.stw", "/w/c.stw", "/w/d.stw"}, "/w/c.stw",
         {"/w/c.stw", "/w/a.stw", "/w/b.stw", "/w/d.stw"}},
        {"a fifth pushes the oldest out", {"/w/a.stw", "/w/b.stw", "/w/c.stw", "/w/d.stw"},
         "/w/e.stw", {"/w/e.stw", "/w/a.stw", "/w/b.stw", "/w/c.stw"}},
        {"another letter case is another wallet", {"/w/a.stw", "/W/Wallet.STW"},
         "/w/wallet.stw", {"/w/wallet.stw", "/w/a.stw", "/W/Wallet.STW"}},
        {"letters beyond ASCII too", {"/home/jürgen/Ärger.stw", "/w/a.stw"},
         "/home/jürgen/ärger.stw", {"/home/jürgen/ärger.stw", "/home/jürgen/Ärger.stw", "/w/a.stw"}},
        {"the same path written unclean is the same wallet, kept clean", {"/w/a.stw", "/w/b.stw"},
         "/w//x/.././b.stw", {"/w/b.stw", "/w/a.stw"}},
        {"a relative name is made whole", {"/w/a.stw"}, "here.stw",
         {(std::filesystem::current_path() / "here.stw").string(), "/w/a.stw"}},
        {"an empty path changes nothing", {"/w/a.stw", "/w/b.stw"}, "",
         {"/w/a.stw", "/w/b.stw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_.clear();
        for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) list_.putInFront(*it, "");
        list_.putInFront(c.put, "");
        EXPECT_EQ(list_.paths(), c.after);
    }
}

// A link is a name of its own: the list keeps the name the wallet was opened by, as the
// file dialogs and the title show it.
TEST_F(MruListTest, ALinkToAWalletIsAnEntryOfItsOwn) {
    testing::TempFolder folder;
    const std::string wallet = folder.file("a.stw");
    const std::string link = folder.file("link.stw");
    std::ofstream(wallet) << "wallet";
    std::filesystem::create_symlink(wallet, link);
    list_.putInFront(wallet, "");
    list_.putInFront(link, "");
    EXPECT_EQ(list_.paths(), (Paths{link, wallet}));
}

TEST_F(MruListTest, PutInFrontTakesTheNewPasswordAndKeepsTheOthersPasswords) {
    setCaching(true);
    list_.putInFront("/w/a.stw", "old a");
    list_.putInFront("/w/b.stw", "pb");
    list_.putInFront("/w/./a.stw", "new a");
    EXPECT_EQ(passwordOf(0), "new a");
    EXPECT_EQ(passwordOf(1), "pb");
}

// Caching turned off during a run: what was kept goes at once, from memory and from the
// settings, so turning it on again brings none of it back.
TEST_F(MruListTest, ForgettingPasswordsWipesThemAndStoresTheListWithoutThem) {
    setCaching(true);
    list_.putInFront("/w/b.stw", "pb");
    list_.putInFront("/w/a.stw", "pa");
    list_.save();
    ASSERT_TRUE(storedPassword(1).has_value());
    setCaching(false);
    list_.forgetPasswords();
    for (int number = 1; number <= 2; ++number) EXPECT_FALSE(storedPassword(number).has_value()) << number;
    EXPECT_EQ(*stored(recentPathValueName(2))->asText(), "/w/b.stw");
    setCaching(true);
    EXPECT_EQ(passwordOf(0), "");
    EXPECT_EQ(passwordOf(1), "");
    EXPECT_EQ(reloaded().paths(), (Paths{"/w/a.stw", "/w/b.stw"}));
}

// Caching switched off behind the list's back, with passwords kept and stored (another run of
// the program turned it off): none is handed out, the next wallet put in front lets go of the
// others' too, the next save stores none, and the next run reads none back.
TEST_F(MruListTest, CachingTurnedOffWithPasswordsKeptHandsNoneOutAndStoresNone) {
    setCaching(true);
    list_.putInFront("/w/b.stw", "pb");
    list_.putInFront("/w/a.stw", "pa");
    list_.save();
    list_.load();
    ASSERT_EQ(passwordOf(0), "pa");
    setCaching(false);
    EXPECT_EQ(passwordOf(0), "");
    EXPECT_EQ(passwordOf(1), "");
    list_.putInFront("/w/b.stw", "typed");
    EXPECT_EQ(passwordOf(0), "");
    setCaching(true);
    EXPECT_EQ(passwordOf(1), "") << "forgotten, not only held back";
    setCaching(false);
    list_.save();
    for (int number = 1; number <= 4; ++number) EXPECT_FALSE(storedPassword(number).has_value()) << number;
    setCaching(true);
    const MruList next = reloaded();
    EXPECT_EQ(next.paths(), (Paths{"/w/b.stw", "/w/a.stw"}));
    for (int i = 0; i < next.count(); ++i) EXPECT_TRUE(next.entry(i)->password.empty()) << i;
}

// A changed password replaces the kept one where the wallet stands, in memory and stored;
// a wallet not in the list, or caching off, keeps nothing new.
TEST_F(MruListTest, ReplacingAPasswordKeepsTheOrderAndStoresItAtOnce) {
    setCaching(true);
    list_.putInFront("/w/b.stw", "pb");
    list_.putInFront("/w/a.stw", "pa");
    list_.replacePassword("/w/b.stw", "new b");
    list_.replacePassword("/W/B.stw", "another file");  // another letter case names another file
    list_.replacePassword("/w/elsewhere.stw", "other");
    EXPECT_EQ(list_.paths(), (Paths{"/w/a.stw", "/w/b.stw"}));
    EXPECT_EQ(passwordOf(0), "pa");
    EXPECT_EQ(passwordOf(1), "new b");
    MruList next = reloaded();
    ASSERT_TRUE(next.entry(1));
    EXPECT_EQ(next.entry(1)->password.view(), "new b");

    setCaching(false);
    list_.replacePassword("/w/a.stw", "unkept");
    setCaching(true);
    EXPECT_EQ(passwordOf(0), "");
}

TEST_F(MruListTest, GetEntryOnlyWithinTheList) {
    setCaching(true);
    list_.putInFront("/w/b.stw", "pb");
    list_.putInFront("/w/a.stw", "pa");
    // With two entries, 2 is the first index past the end, 3 is still below the capacity of four,
    // and 4 is past that too.
    for (const int index : {-1, 2, 3, 4}) EXPECT_FALSE(list_.entry(index).has_value()) << index;
    const auto first = list_.entry(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path, "/w/a.stw");
    EXPECT_EQ(first->password.view(), "pa");
    EXPECT_EQ(list_.entry(1)->path, "/w/b.stw");
}

// ---------------------------------------------------------------------------------------------

TEST(ShortenPath, KeepsRootAndNameAndLeavesOutFoldersBetween) {
    struct Case {
        std::string path;
        std::size_t limit;
        std::string shown;
    };
    // The first long path has 55 bytes without its extension. With "/..." in place of "/Personal"
    // it has 38 + 4 + 8 = 50, so nothing more is left out. The server path has 61; dropping
    // "/Wallets" still gives 57, so "/someone" goes too, which gives 49.
    const Case cases[] = {
        // Short enough: whole, without the extension.
        {"/home/someone/Wallets/private.stw", 50, "/home/someone/Wallets/private"},
        {"/w/private", 50, "/w/private"},
        // The cut is at the last full stop, wherever it stands.
        {"/home/someone/my.wallets/private", 50, "/home/someone/my"},
        // Too long: folders are left out from the end until the name fits.
        {"/home/someone/My Documents/Old Wallets/Personal/private.stw", 50,
         "/home/someone/My Documents/Old Wallets/.../private"},
        {"//server/share/Documents and Settings/someone/Wallets/private.stw", 50,
         "//server/share/Documents and Settings/.../private"},
        // Multi-byte letters count by their bytes and are never split.
        {"/home/jürgen/Geschäftliche Unterlagen/Konten und Karten/Übersicht.stw", 50,
         "/home/jürgen/Geschäftliche Unterlagen/.../Übersicht"},
        // Root and name alone are too long: only they stay.
        {"/data/" + std::string(50, 'n') + ".stw", 50, "/data/.../" + std::string(50, 'n')},
        // One byte over, where leaving a folder out would save nothing: whole.
        {"/home/" + std::string(37, 'd') + "/private.stw", 50,
         "/home/" + std::string(37, 'd') + "/private"},
        // No folder to leave out: as it is.
        {std::string(60, 'x') + ".stw", 50, std::string(60, 'x')},
        {"/" + std::string(60, 'y') + ".stw", 50, "/" + std::string(60, 'y')},
        {"", 50, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortenPath(c.path, c.limit), c.shown) << c.path;
    }
}

}  // namespace
}  // namespace stashfolio::app
