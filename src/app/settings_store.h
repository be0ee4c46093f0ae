#pragma once
// The user settings that outlive a run: the main window's placement, the record that tells a
// first run from later ones, the view font's face, the two help locations and the
// password-caching switch. All are values of one key of the current user's registry; the
// recent-wallets list keeps its own values in the same key.
//
// Registry failures are silent everywhere: a missing key or value leaves the defaults, a
// failed write is dropped. Only loading and saving the placement create the key; every other
// access reads or writes an existing key and does nothing without it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/registry_store.h"
#include "store/datetime.h"

namespace stashfolio::app {

inline constexpr std::string_view kProgramKey = "SOFTWARE\\Quoll Systems, Inc.\\Stashfolio Pro";

// The main window's placement (value "Windows"): seven signed 32-bit little-endian integers.
struct WindowLayout {
    // Screen pixels: the top-left corner of the window with its frame, and the size of the
    // window inside the frame, as the window system takes them back when it is placed again.
    std::int32_t x = 100;
    std::int32_t y = 100;
    std::int32_t width = 480;
    std::int32_t height = 500;
    std::int32_t verticalSplitterX = 230;    // left edge, main-window client coordinates
    std::int32_t horizontalSplitterY = 320;  // top edge, main-window client coordinates
    std::int32_t maximized = 0;              // 1 when the window was maximized

    static constexpr std::size_t kEncodedSize = 28;
    using Bytes = std::array<std::uint8_t, kEncodedSize>;

    Bytes encode() const;
    static WindowLayout decode(const Bytes& bytes);

    bool operator==(const WindowLayout&) const = default;
};

// The first-use record (value "Version"), 44 bytes.
struct VersionRecord {
    std::uint32_t reserved1 = 0;  // never set by the program
    std::uint32_t reserved2 = 0;
    std::array<std::uint8_t, 16> reservedBytes{};
    store::DateTime firstUse;     // local time of the first run: the stored record replaces
                                  // the defaults, which carry the time they were made
    std::uint32_t saveCount = 0;  // raised before every write; 0 means never saved

    static constexpr std::size_t kEncodedSize = 44;
    using Bytes = std::array<std::uint8_t, kEncodedSize>;

    static VersionRecord madeAt(const store::DateTime& now);
    Bytes encode() const;
    static VersionRecord decode(const Bytes& bytes);

    bool operator==(const VersionRecord&) const = default;
};

// The settings, as one table of typed values of the program's key. `size` is the exact size
// of a binary record, the buffer size of a text (terminator included: a longer text is not
// read) and 4 for a number.
enum class Setting {
    Windows, Version, Guide, WebHelp, FontFace, PasswordCaching, KeptVersions, JournalDays, JournalMiB
};

struct SettingKey {
    enum class Default {
        Record,       // the defaults of the record type
        Text,         // defaultText
        StringTable,  // the string table's text of defaultNumber
        Number,       // defaultNumber
        None,         // nothing: the caller keeps what it had
    };

    Setting setting;
    std::string_view name;
    platform::ValueType type;
    std::size_t size;
    Default defaultKind;
    std::string_view defaultText = {};
    std::uint32_t defaultNumber = 0;
};

inline constexpr std::array<SettingKey, 9> kSettingKeys{{
    {Setting::Windows, "Windows", platform::ValueType::Binary, WindowLayout::kEncodedSize,
     SettingKey::Default::Record},
    {Setting::Version, "Version", platform::ValueType::Binary, VersionRecord::kEncodedSize,
     SettingKey::Default::Record},
    {Setting::Guide, "Guide", platform::ValueType::Text, 260, SettingKey::Default::None},
    {Setting::WebHelp, "Webhelp", platform::ValueType::Text, 260,
     SettingKey::Default::StringTable, {}, 25016},
    // The view font's caller prefers the system's GUI font face over this default.
    {Setting::FontFace, "MyFont", platform::ValueType::Text, 260, SettingKey::Default::Text,
     "Tahoma"},
    // Any number other than 0 turns caching on; it is read afresh whenever it is needed.
    {Setting::PasswordCaching, "PasswordCaching", platform::ValueType::Dword, 4,
     SettingKey::Default::Number, {}, 0},
    // What is kept of a wallet outside it: its last N earlier versions (0: none), and the
    // journal of written records for so many days, up to so many MiB.
    {Setting::KeptVersions, "KeptVersions", platform::ValueType::Dword, 4, SettingKey::Default::Number, {}, 10},
    {Setting::JournalDays, "JournalDays", platform::ValueType::Dword, 4, SettingKey::Default::Number, {}, 90},
    {Setting::JournalMiB, "JournalMiB", platform::ValueType::Dword, 4, SettingKey::Default::Number, {}, 64},
}};

constexpr const SettingKey& keyOf(Setting setting) {
    return kSettingKeys[static_cast<std::size_t>(setting)];
}

// The main window as it is now, for the placement rule.
struct WindowState {
    // The placement's rectangle in screen pixels (see WindowLayout): left and top are the
    // frame's corner, right = left + the width inside the frame, bottom likewise.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool maximized = false;
    std::int32_t verticalSplitterX = 0;    // main-window client coordinates
    std::int32_t horizontalSplitterY = 0;  // main-window client coordinates
};

struct PlacementUpdate {
    enum class Action {
        None,          // minimized or off-screen: nothing changes
        KeepInMemory,  // maximized: only the flag is set; the last normal rectangle stays
        Save,          // a normal window: store it
    };
    Action action = Action::None;
    WindowLayout layout;
};

// What the placement becomes after the window was moved, resized or a splitter dragged. A
// window wholly left of or above the screen, as a minimized one lies, changes nothing.
PlacementUpdate updatePlacement(const WindowLayout& current, const WindowState& window);

class SettingsStore {
public:
    // The text of a string-table id ("" when there is none).
    using TextLookup = std::function<std::string(std::uint32_t id)>;

    struct Text {
        std::string text;
        bool found = false;  // false: the text is the default
    };

    // The registry and the clock must outlive the store.
    SettingsStore(platform::Registry& registry, const store::Clock& clock, TextLookup text);

    // Fills the placement and the first-use record with their defaults, then reads the stored
    // values over them. Creates the key.
    void loadPlacement();
    // Writes the placement, raises the save counter and writes the first-use record. Creates
    // the key. Shutdown calls it unconditionally, which is how a maximized flag set in memory
    // reaches the registry.
    void savePlacement();
    // Applies the placement rule to the window as it is now and saves when the rule says so.
    void windowPlacementChanged(const WindowState& window);

    const WindowLayout& layout() const { return layout_; }
    const VersionRecord& version() const { return version_; }
    // The settings were never saved: the first run, which shows the guide.
    bool neverSaved() const { return version_.saveCount == 0; }

    std::optional<std::string> guidePath() const;
    Text webHelpAddress() const;
    // Absent: "Tahoma".
    Text fontFace() const;
    bool passwordCaching() const;
    void setPasswordCaching(bool on);
    // A number setting, its default when it is absent or not a number.
    std::uint32_t number(Setting setting) const;

    // For the recent-wallets list, which reads and writes its own values in kProgramKey.
    platform::Registry& registry() { return registry_; }
    // Creates kProgramKey when missing; true when it exists.
    bool createKey();

private:
    std::optional<std::string> readText(const SettingKey& key) const;
    Text textOrDefault(const SettingKey& key) const;
    std::optional<std::uint32_t> readNumber(const SettingKey& key) const;
    void writeBinary(const SettingKey& key, std::span<const std::uint8_t> bytes);

    platform::Registry& registry_;
    const store::Clock& clock_;
    TextLookup text_;
    WindowLayout layout_;
    VersionRecord version_;
};

}  // namespace stashfolio::app
