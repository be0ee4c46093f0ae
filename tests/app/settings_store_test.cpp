#include "app/settings_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"
#include "support/fake_clock.h"

namespace stashfolio::app {
namespace {

using platform::RegistryValue;
using Bytes = std::vector<std::uint8_t>;
using Action = PlacementUpdate::Action;

// The fake string table gives this text for id 25016, the help address used when the registry has
// none.
constexpr std::string_view kHelpAddress = "https://help.example.org/test/";
// The day of the week comes before the day: 2 is Tuesday and 10 the day of March, followed by
// 09:30:15.250.
constexpr store::DateTime kFirstRun{2026, 3, 2, 10, 9, 30, 15, 250};
// Field order is x, y, width, height, vertical splitter x, horizontal splitter y, maximized flag.
// It holds sizes, unlike WindowState, which holds the right and bottom edges.
constexpr WindowLayout kDefaults{100, 100, 480, 500, 230, 320, 0};

template <std::size_t N>
Bytes bytesOf(const std::array<std::uint8_t, N>& bytes) {
    return {bytes.begin(), bytes.end()};
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // The settings of another run of the program over the same registry.
    SettingsStore nextRun() { return SettingsStore(registry, clock, lookup()); }

    // Creates the key first, so a test can place a value before any store has loaded or saved.
    void put(std::string_view name, const RegistryValue& value) {
        registry.createKey(kProgramKey);
        registry.writeValue(kProgramKey, name, value);
    }
    std::optional<RegistryValue> stored(std::string_view name) const {
        return registry.readValue(kProgramKey, name);
    }
    // Decodes the registry's bytes without going through the store, so a test sees what was
    // written and not what is in memory. The size must be exactly 28, seven fields of 4 bytes;
    // otherwise the copy could run past the array.
    std::optional<WindowLayout> storedLayout() const {
        const auto value = stored("Windows");
        if (!value || !value->asBinary() || value->asBinary()->size() != 28) return std::nullopt;
        WindowLayout::Bytes bytes{};
        std::copy(value->asBinary()->begin(), value->asBinary()->end(), bytes.begin());
        return WindowLayout::decode(bytes);
    }
    // Accepts exactly 44 bytes: two reserved numbers (8), the reserved bytes (16), eight 2-byte
    // date fields (16) and the counter (4).
    std::optional<VersionRecord> storedVersion() const {
        const auto value = stored("Version");
        if (!value || !value->asBinary() || value->asBinary()->size() != 44) return std::nullopt;
        VersionRecord::Bytes bytes{};
        std::copy(value->asBinary()->begin(), value->asBinary()->end(), bytes.begin());
        return VersionRecord::decode(bytes);
    }

    // Notes each id asked for, so a test can tell whether the default text was needed. The
    // callback keeps a pointer to the fixture and must not outlive it.
    SettingsStore::TextLookup lookup() {
        return [this](std::uint32_t id) {
            askedIds.push_back(id);
            return id == 25016 ? std::string(kHelpAddress) : std::string();
        };
    }

    platform::MemoryRegistry registry;
    testing::FakeClock clock{kFirstRun};
    std::vector<std::uint32_t> askedIds;
    // Last member on purpose: it is built from the registry, the clock and a callback that writes
    // to askedIds, so those have to exist before it and go after it.
    SettingsStore settings{registry, clock, lookup()};
};

// ---------------------------------------------------------------------------------------------
// The records' bytes

TEST(SettingsRecords, WindowLayoutBytes) {
    // A negative x shows that the sign survives: -32000 is 0xFFFF8300, stored lowest byte first as
    // 00 83 FF FF.
    const WindowLayout layout{-32000, 100, 480, 500, 230, 320, 1};
    const WindowLayout::Bytes expected{
        0x00, 0x83, 0xFF, 0xFF,  // x = -32000
        0x64, 0x00, 0x00, 0x00,  // y = 100
        0xE0, 0x01, 0x00, 0x00,  // width = 480
        0xF4, 0x01, 0x00, 0x00,  // height = 500
        0xE6, 0x00, 0x00, 0x00,  // vertical splitter x = 230
        0x40, 0x01, 0x00, 0x00,  // horizontal splitter y = 320
        0x01, 0x00, 0x00, 0x00,  // maximized
    };
    EXPECT_EQ(layout.encode(), expected);
    EXPECT_EQ(WindowLayout::decode(expected), layout);
}

TEST(SettingsRecords, VersionRecordBytes) {
    // Each field gets different bytes, so swapped fields or a wrong byte order would show. The
    // reserved parts are filled too, because a load followed by a save has to carry them through
    // unchanged.
    VersionRecord record;
    record.reserved1 = 0x11223344;
    record.reserved2 = 0x55667788;
    for (std::size_t i = 0; i < record.reservedBytes.size(); ++i) {
        record.reservedBytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    record.firstUse = kFirstRun;
    record.saveCount = 0x01020304;
    const VersionRecord::Bytes expected{
        0x44, 0x33, 0x22, 0x11,  // reserved
        0x88, 0x77, 0x66, 0x55,  // reserved
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,  // reserved bytes
        0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
        0xEA, 0x07, 0x03, 0x00,  // first use: year 2026, month 3
        0x02, 0x00, 0x0A, 0x00,  // day of week 2, day 10
        0x09, 0x00, 0x1E, 0x00,  // 09:30
        0x0F, 0x00, 0xFA, 0x00,  // 15 s, 250 ms
        0x04, 0x03, 0x02, 0x01,  // save counter
    };
    EXPECT_EQ(record.encode(), expected);
    EXPECT_EQ(VersionRecord::decode(expected), record);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving the placement

TEST_F(SettingsStoreTest, NoKeyGivesTheDefaultsAndTheKeyIsCreated) {
    // Loading from an empty registry creates the key but no values, and stamps the version record
    // in memory with the clock's time. That time reaches the registry only with the first save.
    settings.loadPlacement();
    EXPECT_EQ(settings.layout(), kDefaults);
    EXPECT_EQ(settings.version(), VersionRecord::madeAt(kFirstRun));
    EXPECT_TRUE(settings.neverSaved()) << "the first run shows the guide";
    EXPECT_TRUE(registry.keyExists(kProgramKey));
    EXPECT_FALSE(stored("Windows")) << "loading writes no values";
}

TEST_F(SettingsStoreTest, AStoredWindowsValueIsReadOnlyWhenItFits) {
    const WindowLayout saved{10, 20, 800, 600, 250, 400, 1};
    struct Case {
        std::string_view what;
        RegistryValue value;
        WindowLayout expected;
    };
    // A value that is too long is dropped whole, while a short one overwrites just the leading
    // bytes of the defaults. In the five-byte case 7,0,0,0 replaces x, and the 9 replaces the low
    // byte of y = 100 (64 00 00 00), which gives y = 9.
    const Case cases[] = {
        {"exact size", RegistryValue::ofBinary(bytesOf(saved.encode())), saved},
        {"one byte longer", RegistryValue::ofBinary([&] {
             Bytes longer = bytesOf(saved.encode());
             longer.push_back(0);
             return longer;
         }()),
         kDefaults},
        {"shorter: leading bytes only", RegistryValue::ofBinary({7, 0, 0, 0, 9}),
         {7, 9, 480, 500, 230, 320, 0}},
        {"empty", RegistryValue::ofBinary({}), kDefaults},
        {"text instead of bytes", RegistryValue::ofText("10,20,800,600"), kDefaults},
        {"number instead of bytes", RegistryValue::ofDword(7), kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("Windows", c.value);
        // A new store for each case, so no layout from the case before can show through.
        SettingsStore run = nextRun();
        run.loadPlacement();
        EXPECT_EQ(run.layout(), c.expected);
        EXPECT_EQ(stored("Windows"), c.value) << "loading never corrects the stored value";
    }
}

TEST_F(SettingsStoreTest, AStoredVersionValueIsReadOnlyWhenItFits) {
    VersionRecord saved = VersionRecord::madeAt({2020, 5, 5, 1, 8, 0, 0, 0});
    saved.saveCount = 9;
    const Bytes full = bytesOf(saved.encode());

    // Cuts the record after 26 bytes: 8 + 16 reserved bytes, then the two bytes of the year. The
    // month and everything after it stay as made from the clock, and the stored counter of 9 is
    // never reached, so it stays 0.
    put("Version", RegistryValue::ofBinary(Bytes(full.begin(), full.begin() + 26)));
    SettingsStore shorter = nextRun();
    shorter.loadPlacement();
    store::DateTime expectedFirstUse = kFirstRun;
    expectedFirstUse.year = 2020;  // bytes 24 and 25: only the year came from the registry
    EXPECT_EQ(shorter.version().firstUse, expectedFirstUse);
    EXPECT_EQ(shorter.version().saveCount, 0u);

    Bytes longer = full;
    longer.push_back(0);
    // At 45 bytes the record is one too long and is ignored as a whole, so even the year comes
    // from the clock.
    put("Version", RegistryValue::ofBinary(longer));
    SettingsStore tooLong = nextRun();
    tooLong.loadPlacement();
    EXPECT_EQ(tooLong.version(), VersionRecord::madeAt(kFirstRun));
}

TEST_F(SettingsStoreTest, EverySaveRaisesTheCounterAndTheFirstUseStays) {
    settings.loadPlacement();
    for (std::uint32_t expected = 1; expected <= 3; ++expected) {
        // Moves the time on before each save, so a first use taken afresh from the clock would
        // differ from kFirstRun.
        clock.advanceSeconds(3600);
        settings.savePlacement();
        ASSERT_TRUE(storedVersion());
        EXPECT_EQ(storedVersion()->saveCount, expected);
        EXPECT_EQ(storedVersion()->firstUse, kFirstRun);
        EXPECT_EQ(storedLayout(), kDefaults);
    }

    // A day later the new store would stamp a later first use of its own; the loaded record has to
    // win over it.
    clock.advanceSeconds(86400);
    SettingsStore later = nextRun();
    later.loadPlacement();
    EXPECT_FALSE(later.neverSaved());
    EXPECT_EQ(later.version().saveCount, 3u);
    EXPECT_EQ(later.version().firstUse, kFirstRun) << "the stored record keeps the first run";
}

TEST_F(SettingsStoreTest, SavingCreatesTheKey) {
    // No load comes first: the save has to create the key itself and writes the defaults with a
    // counter of 1.
    settings.savePlacement();
    EXPECT_TRUE(registry.keyExists(kProgramKey));
    EXPECT_EQ(storedLayout(), kDefaults);
    ASSERT_TRUE(storedVersion());
    EXPECT_EQ(storedVersion()->saveCount, 1u);
}

// A registry whose every change fails: the store goes on with what it has in memory.
class RefusingRegistry final : public platform::Registry {
public:
    // Reads come back empty as well, so to the store this looks like a registry without the
    // program's key.
    bool keyExists(std::string_view) const override { return false; }
    bool createKey(std::string_view) override { return false; }
    std::optional<RegistryValue> readValue(std::string_view, std::string_view) const override {
        return std::nullopt;
    }
    bool writeValue(std::string_view, std::string_view, const RegistryValue&) override {
        return false;
    }
    bool deleteValue(std::string_view, std::string_view) override { return false; }
};

TEST(SettingsStoreFailures, AreSilentAndKeepTheDefaults) {
    RefusingRegistry registry;
    testing::FakeClock clock;
    // The null lookup stands for a missing string table; webHelpAddress then has neither a stored
    // value nor a default to give.
    SettingsStore settings(registry, clock, nullptr);
    settings.loadPlacement();
    EXPECT_EQ(settings.layout(), kDefaults);
    settings.savePlacement();
    EXPECT_EQ(settings.version().saveCount, 1u) << "raised before the write, whatever it did";
    settings.setPasswordCaching(true);
    // Still false, because the switch is not kept in memory: the getter asks the registry, which
    // refused the write. The save counter above does live in memory and so was raised.
    EXPECT_FALSE(settings.passwordCaching());
    EXPECT_EQ(settings.webHelpAddress().text, "") << "no string table: an empty text";
    EXPECT_EQ(settings.fontFace().text, "Tahoma");
}

// ---------------------------------------------------------------------------------------------
// The placement rule

TEST(PlacementRule, WhatAWindowStateStores) {
    const WindowLayout current{10, 20, 600, 500, 200, 300, 0};
    struct Case {
        std::string_view what;
        WindowState window;
        Action action;
        WindowLayout layout;
    };
    // A WindowState lists left, top, right, bottom, the maximized flag and the two splitters, so
    // width is right minus left: 400 - (-100) = 500 in the second case. A window whose right or
    // bottom edge is negative changes nothing, even with the maximized flag set. A maximized one
    // on the screen sets only the flag; its rectangle and splitters (400, 600) are not taken over.
    const Case cases[] = {
        {"normal window", {40, 30, 840, 630, false, 250, 410}, Action::Save,
         {40, 30, 800, 600, 250, 410, 0}},
        {"partly left of the screen", {-100, 30, 400, 630, false, 250, 410}, Action::Save,
         {-100, 30, 500, 600, 250, 410, 0}},
        {"partly above the screen", {40, -10, 840, 630, false, 250, 410}, Action::Save,
         {40, -10, 800, 640, 250, 410, 0}},
        {"minimized", {-32000, -32000, -31840, -31972, false, 250, 410}, Action::None, current},
        {"wholly left", {-900, 30, -100, 630, false, 250, 410}, Action::None, current},
        {"wholly above", {40, -900, 840, -300, false, 250, 410}, Action::None, current},
        {"minimized from maximized", {-32000, -32000, -31840, -31972, true, 250, 410},
         Action::None, current},
        {"maximized", {-8, -8, 1288, 808, true, 400, 600}, Action::KeepInMemory,
         {10, 20, 600, 500, 200, 300, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlacementUpdate update = updatePlacement(current, c.window);
        EXPECT_EQ(update.action, c.action);
        EXPECT_EQ(update.layout, c.layout);
    }
}

TEST(PlacementRule, RestoringAMaximizedWindowClearsTheFlag) {
    const WindowLayout maximized{10, 20, 600, 500, 200, 300, 1};
    // Same rectangle as before (610 - 10 = 600 wide, 520 - 20 = 500 high), so the flag is the only
    // thing that changes, and that still asks for a save.
    const PlacementUpdate update = updatePlacement(maximized, {10, 20, 610, 520, false, 200, 300});
    EXPECT_EQ(update.action, Action::Save);
    EXPECT_EQ(update.layout.maximized, 0);
}

TEST_F(SettingsStoreTest, MaximizedThenClosedStoresTheLastNormalRectangleWithTheFlag) {
    settings.loadPlacement();
    // A normal window is saved at once, which makes this the first save and the counter 1.
    settings.windowPlacementChanged({40, 30, 840, 630, false, 250, 410});
    const WindowLayout normal{40, 30, 800, 600, 250, 410, 0};
    EXPECT_EQ(storedLayout(), normal);

    // Only the flag in memory changes here. The rectangle stored above must survive both calls, as
    // it is what the window returns to when it is restored.
    settings.windowPlacementChanged({-8, -8, 1288, 808, true, 400, 600});
    settings.windowPlacementChanged({-8, -8, 1288, 808, true, 400, 600});  // moved while maximized
    EXPECT_EQ(storedLayout(), normal) << "maximizing writes nothing";
    EXPECT_EQ(storedVersion()->saveCount, 1u);

    // Writes the layout in memory, where the normal rectangle and the flag set by maximizing come
    // together for the first time.
    settings.savePlacement();  // shutdown
    WindowLayout expected = normal;
    expected.maximized = 1;
    EXPECT_EQ(storedLayout(), expected);

    SettingsStore next = nextRun();
    next.loadPlacement();
    EXPECT_EQ(next.layout(), expected) << "the next start restores that rectangle, then maximizes";
}

TEST_F(SettingsStoreTest, MinimizingKeepsTheStoredPlacement) {
    settings.loadPlacement();
    settings.windowPlacementChanged({40, 30, 840, 630, false, 250, 410});
    const auto before = stored("Windows");
    // Minimized windows report coordinates far off the screen. Saving them would bring the window
    // back out of sight at the next start, so neither the registry, the counter nor the layout in
    // memory may change.
    settings.windowPlacementChanged({-32000, -32000, -31840, -31972, false, 250, 410});
    EXPECT_EQ(stored("Windows"), before);
    EXPECT_EQ(storedVersion()->saveCount, 1u);
    EXPECT_EQ(settings.layout(), (WindowLayout{40, 30, 800, 600, 250, 410, 0}));
}

// ---------------------------------------------------------------------------------------------
// The other settings

TEST_F(SettingsStoreTest, PasswordCachingIsOnForAnyNonZeroNumber) {
    struct Case {
        std::string_view what;
        std::optional<RegistryValue> value;  // none: the value is absent
        bool on;
    };
    // Only the number type counts: the text "1" and the bytes 1,0,0,0 read as off, although both
    // look like a one.
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"0", RegistryValue::ofDword(0), false},
        {"1", RegistryValue::ofDword(1), true},
        {"2", RegistryValue::ofDword(2), true},
        {"all bits", RegistryValue::ofDword(0xFFFFFFFFu), true},
        {"text \"1\"", RegistryValue::ofText("1"), false},
        {"bytes 1,0,0,0", RegistryValue::ofBinary({1, 0, 0, 0}), false},
    };
    EXPECT_FALSE(settings.passwordCaching()) << "no key";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry.createKey(kProgramKey);
        // Removes the value left by the case before, so that "absent" holds whatever the order of
        // the cases. The one store sees every change because it reads the registry on each call.
        registry.deleteValue(kProgramKey, "PasswordCaching");
        if (c.value) put("PasswordCaching", *c.value);
        EXPECT_EQ(settings.passwordCaching(), c.on);
    }
}

TEST_F(SettingsStoreTest, TheKeepersBoundsAreNumbersWithTheirDefaults) {
    struct Case {
        Setting setting;
        std::string_view name;
        std::uint32_t fallback;
    };
    for (const Case& c : {Case{Setting::KeptVersions, "KeptVersions", 10}, Case{Setting::JournalDays, "JournalDays", 90},
                          Case{Setting::JournalMiB, "JournalMiB", 64}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings.number(c.setting), c.fallback) << "no key";
        registry.createKey(kProgramKey);
        put(c.name, RegistryValue::ofDword(0));
        EXPECT_EQ(settings.number(c.setting), 0u) << "0 is a value: it turns the part off";
        put(c.name, RegistryValue::ofText("3"));
        EXPECT_EQ(settings.number(c.setting), c.fallback) << "a text is no number";
    }
}

TEST_F(SettingsStoreTest, SettingPasswordCachingWritesANumberIntoAnExistingKeyOnly) {
    // Without the key the call has no effect and reports nothing; only after createKey below does
    // the same call store a number.
    settings.setPasswordCaching(true);
    EXPECT_FALSE(registry.keyExists(kProgramKey)) << "the switch does not create the key";

    registry.createKey(kProgramKey);
    settings.setPasswordCaching(true);
    EXPECT_EQ(stored("PasswordCaching"), RegistryValue::ofDword(1));
    EXPECT_TRUE(settings.passwordCaching());
    settings.setPasswordCaching(false);
    EXPECT_EQ(stored("PasswordCaching"), RegistryValue::ofDword(0));
    EXPECT_FALSE(settings.passwordCaching());
}

TEST_F(SettingsStoreTest, TextsHaveTheirDefaultsWhenAbsent) {
    // The guide path has no default, so absence is reported as nullopt. The help address and the
    // font always give a text and use found to tell a stored one from the default.
    EXPECT_EQ(settings.guidePath(), std::nullopt);
    const auto help = settings.webHelpAddress();
    EXPECT_EQ(help.text, kHelpAddress);
    EXPECT_FALSE(help.found);
    // Exactly one lookup so far: neither creating the store nor asking for the guide path touches
    // the string table.
    EXPECT_EQ(askedIds, std::vector<std::uint32_t>{25016});
    const auto font = settings.fontFace();
    EXPECT_EQ(font.text, "Tahoma");
    EXPECT_FALSE(font.found);
}

TEST_F(SettingsStoreTest, TextsAreReadWhenTheyFitTheirBuffer) {
    struct Case {
        std::string_view what;
        RegistryValue value;
        std::optional<std::string> read;
    };
    const std::string longest(259, 'g');  // with the terminator, 260 bytes
    // The limit is 260 bytes with the terminator, so 259 characters are read and 260 are refused,
    // not shortened. An empty text counts as found and does not bring the default back. The length
    // 5 keeps the zero byte inside the std::string; reading stops there and gives "ab".
    const Case cases[] = {
        {"a path", RegistryValue::ofText("/usr/share/doc/stashfolio/guide.pdf"),
         "/usr/share/doc/stashfolio/guide.pdf"},
        {"empty", RegistryValue::ofText(""), ""},
        {"the longest that fits", RegistryValue::ofText(longest), longest},
        {"one byte too long", RegistryValue::ofText(longest + "g"), std::nullopt},
        {"up to a terminator", RegistryValue::ofText(std::string("ab\0cd", 5)), "ab"},
        {"a number", RegistryValue::ofDword(1), std::nullopt},
        {"bytes", RegistryValue::ofBinary({'a', 'b', 0}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three texts follow one reading rule, so each case goes under all three names; they
        // differ only in what they give when nothing is read.
        for (const std::string_view name : {"Guide", "Webhelp", "MyFont"}) put(name, c.value);
        EXPECT_EQ(settings.guidePath(), c.read);
        const auto help = settings.webHelpAddress();
        EXPECT_EQ(help.found, c.read.has_value());
        EXPECT_EQ(help.text, c.read.value_or(std::string(kHelpAddress)));
        const auto font = settings.fontFace();
        EXPECT_EQ(font.found, c.read.has_value());
        EXPECT_EQ(font.text, c.read.value_or("Tahoma"));
    }
}

TEST_F(SettingsStoreTest, OnlyThePlacementCreatesTheKey) {
    // None of these calls may leave a key behind, not even the setter, so looking at the settings
    // does not change the registry.
    settings.guidePath();
    settings.webHelpAddress();
    settings.fontFace();
    settings.passwordCaching();
    settings.setPasswordCaching(false);
    EXPECT_FALSE(registry.keyExists(kProgramKey));
    EXPECT_TRUE(settings.createKey()) << "the recent-wallets list creates it when it loads";
    EXPECT_TRUE(registry.keyExists(kProgramKey));
}

}  // namespace
}  // namespace stashfolio::app
