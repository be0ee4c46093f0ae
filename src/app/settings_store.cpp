#include "app/settings_store.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "store/bytes.h"

namespace stashfolio::app {
namespace {

// Evaluated at compile time by the assertion below. With a row out of place, keyOf would hand out
// another setting's name and size.
constexpr bool tableIsInSettingOrder() {
    for (std::size_t i = 0; i < kSettingKeys.size(); ++i) {
        if (static_cast<std::size_t>(kSettingKeys[i].setting) != i) return false;
    }
    return true;
}
static_assert(tableIsInSettingOrder(), "keyOf indexes the table by setting");

constexpr std::size_t kFieldSize = 4;

// Rectangles from the window system are sane; a difference that does not fit is cut rather
// than wrapped.
std::int32_t difference(std::int32_t high, std::int32_t low) {
    // Widened before subtracting, since two 32-bit values can lie further apart than 32 bits can
    // hold: 2147483647 - (-1) is 2147483648, which the clamp cuts to 2147483647.
    const std::int64_t value = static_cast<std::int64_t>(high) - low;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The record after reading a stored binary value over its defaults. The value is read into a
// buffer of exactly the record's size: a longer one is not read and the defaults stay; a
// shorter one replaces only the leading bytes. A value of another type is not read.
template <typename Record>
Record overlaid(const Record& defaults, const std::optional<platform::RegistryValue>& stored) {
    typename Record::Bytes bytes = defaults.encode();
    const auto* storedBytes = stored ? stored->asBinary() : nullptr;
    if (storedBytes == nullptr || storedBytes->size() > bytes.size()) return defaults;
    // The buffer already holds the encoded defaults, so a short value leaves the later fields
    // valid: 8 stored bytes of a window layout set x and y, and width onwards keep their defaults.
    std::copy(storedBytes->begin(), storedBytes->end(), bytes.begin());
    return Record::decode(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

WindowLayout::Bytes WindowLayout::encode() const {
    // This order is the stored format: field i starts at byte i * 4, so maximized, with index 6,
    // takes bytes 24 to 27. decode must list the fields in the same order.
    const std::array<std::int32_t, 7> fields{x, y, width, height, verticalSplitterX,
                                             horizontalSplitterY, maximized};
    Bytes bytes{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The cast keeps the bit pattern, so a negative coordinate survives: -8 is stored as
        // 0xFFFFFFF8 and decode's cast turns it back into -8.
        store::putU32(bytes.data() + i * kFieldSize, static_cast<std::uint32_t>(fields[i]));
    }
    return bytes;
}

WindowLayout WindowLayout::decode(const Bytes& bytes) {
    const auto field = [&](std::size_t i) {
        return static_cast<std::int32_t>(store::getU32(bytes.data() + i * kFieldSize));
    };
    // Fills the members by position in their declaration order. They all have the same type, so
    // the compiler would not notice if two of them changed places in the struct.
    return {field(0), field(1), field(2), field(3), field(4), field(5), field(6)};
}

namespace {
// Offsets in the first-use record.
constexpr std::size_t kReserved1At = 0;
constexpr std::size_t kReserved2At = 4;
constexpr std::size_t kReservedBytesAt = 8;
constexpr std::size_t kFirstUseAt = 24;
constexpr std::size_t kSaveCountAt = 40;
// The date must fill bytes 24 to 39 exactly and the counter must end the record at 44; a change of
// either size stops the build instead of letting fields overlap.
static_assert(kFirstUseAt + store::DateTime::kEncodedSize == kSaveCountAt);
static_assert(kSaveCountAt + 4 == VersionRecord::kEncodedSize);
}  // namespace

// The save count stays 0, so a record made here reads as never saved until savePlacement raises
// it.
VersionRecord VersionRecord::madeAt(const store::DateTime& now) {
    VersionRecord record;
    record.firstUse = now;
    return record;
}

VersionRecord::Bytes VersionRecord::encode() const {
    Bytes bytes{};
    store::putU32(bytes.data() + kReserved1At, reserved1);
    store::putU32(bytes.data() + kReserved2At, reserved2);
    std::copy(reservedBytes.begin(), reservedBytes.end(), bytes.begin() + kReservedBytesAt);
    const auto firstUseBytes = firstUse.encode();
    std::copy(firstUseBytes.begin(), firstUseBytes.end(), bytes.begin() + kFirstUseAt);
    store::putU32(bytes.data() + kSaveCountAt, saveCount);
    return bytes;
}

// The reserved fields are read although nothing here uses them, so that encode writes the stored
// bytes back unchanged on the next save.
VersionRecord VersionRecord::decode(const Bytes& bytes) {
    VersionRecord record;
    record.reserved1 = store::getU32(bytes.data() + kReserved1At);
    record.reserved2 = store::getU32(bytes.data() + kReserved2At);
    std::copy_n(bytes.begin() + kReservedBytesAt, record.reservedBytes.size(),
                record.reservedBytes.begin());
    record.firstUse = store::DateTime::decode(bytes.data() + kFirstUseAt);
    record.saveCount = store::getU32(bytes.data() + kSaveCountAt);
    return record;
}

// ---------------------------------------------------------------------------------------------
// Placement rule

PlacementUpdate updatePlacement(const WindowLayout& current, const WindowState& window) {
    // Both edges must be negative: a window from -50 to 400 is still partly visible and is handled
    // normally. This test comes before the maximized one, so a window off the screen does not set
    // the flag either.
    const bool leftOfScreen = window.left < 0 && window.right < 0;
    const bool aboveScreen = window.top < 0 && window.bottom < 0;
    if (leftOfScreen || aboveScreen) return {PlacementUpdate::Action::None, current};

    // The splitter positions stay as they were along with the rectangle; nothing but the flag is
    // taken from a maximized window.
    if (window.maximized) {
        WindowLayout layout = current;
        layout.maximized = 1;
        return {PlacementUpdate::Action::KeepInMemory, layout};
    }

    WindowLayout layout;
    layout.x = window.left;
    layout.y = window.top;
    // The layout stores sizes, not edges: left 100 and right 580 give a width of 480.
    layout.width = difference(window.right, window.left);
    layout.height = difference(window.bottom, window.top);
    layout.verticalSplitterX = window.verticalSplitterX;
    layout.horizontalSplitterY = window.horizontalSplitterY;
    // Clears a flag that an earlier maximized state left in memory.
    layout.maximized = 0;
    return {PlacementUpdate::Action::Save, layout};
}

// ---------------------------------------------------------------------------------------------
// SettingsStore

SettingsStore::SettingsStore(platform::Registry& registry, const store::Clock& clock,
                             TextLookup text)
    : registry_(registry),
      clock_(clock),
      text_(std::move(text)),
      version_(VersionRecord::madeAt(clock.localNow())) {}

bool SettingsStore::createKey() { return registry_.createKey(kProgramKey); }

void SettingsStore::loadPlacement() {
    createKey();
    const auto read = [&](Setting setting) {
        return registry_.readValue(kProgramKey, keyOf(setting).name);
    };
    layout_ = overlaid(WindowLayout{}, read(Setting::Windows));
    // The defaults are made anew rather than taken from version_, so with nothing stored the
    // record carries the time of this load and a save count of 0.
    version_ = overlaid(VersionRecord::madeAt(clock_.localNow()), read(Setting::Version));
}

void SettingsStore::savePlacement() {
    createKey();
    writeBinary(keyOf(Setting::Windows), layout_.encode());
    // Must come before the encoding below, so that the stored count includes this save: the first
    // one stores 1. The count in memory rises whether or not the writes succeed.
    ++version_.saveCount;
    writeBinary(keyOf(Setting::Version), version_.encode());
}

void SettingsStore::windowPlacementChanged(const WindowState& window) {
    const PlacementUpdate update = updatePlacement(layout_, window);
    // Assigned before saving, because savePlacement encodes layout_. For the action None the rule
    // returns the current layout, so nothing changes.
    layout_ = update.layout;
    if (update.action == PlacementUpdate::Action::Save) savePlacement();
}

std::optional<std::string> SettingsStore::guidePath() const {
    return readText(keyOf(Setting::Guide));
}

SettingsStore::Text SettingsStore::webHelpAddress() const {
    return textOrDefault(keyOf(Setting::WebHelp));
}

SettingsStore::Text SettingsStore::fontFace() const {
    return textOrDefault(keyOf(Setting::FontFace));
}

bool SettingsStore::passwordCaching() const {
    const auto& key = keyOf(Setting::PasswordCaching);
    // With no stored number the table's default of 0 applies, so caching is off.
    return readNumber(key).value_or(key.defaultNumber) != 0;
}

void SettingsStore::setPasswordCaching(bool on) {
    // Writes only into an existing key: the registry refuses a value of a missing key.
    registry_.writeValue(kProgramKey, keyOf(Setting::PasswordCaching).name,
                         platform::RegistryValue::ofDword(on ? 1 : 0));
}

std::uint32_t SettingsStore::number(Setting setting) const {
    const auto& key = keyOf(setting);
    return readNumber(key).value_or(key.defaultNumber);
}

// An absent value, one that is not text and one that is too long all give nullopt. With a buffer
// of 260, a text of 259 bytes is read and one of 260 is refused. The length is tested before the
// cut at the terminator, so a long value is refused even if a terminator comes early in it.
std::optional<std::string> SettingsStore::readText(const SettingKey& key) const {
    const auto value = registry_.readValue(kProgramKey, key.name);
    const std::string* text = value ? value->asText() : nullptr;
    // The text and its terminator must fit the setting's buffer, or it is not read at all.
    if (text == nullptr || text->size() + 1 > key.size) return std::nullopt;
    return text->substr(0, text->find('\0'));  // the program reads up to the terminator
}

SettingsStore::Text SettingsStore::textOrDefault(const SettingKey& key) const {
    // A stored empty text still counts as found and keeps the default from being used.
    if (auto text = readText(key)) return {std::move(*text), true};
    switch (key.defaultKind) {
        case SettingKey::Default::Text: return {std::string(key.defaultText), false};
        case SettingKey::Default::StringTable:
            // Here defaultNumber is a string-table id, such as 25016 for the web help; without a
            // lookup function the default is empty.
            return {text_ ? text_(key.defaultNumber) : std::string(), false};
        default: return {std::string(), false};
    }
}

std::optional<std::uint32_t> SettingsStore::readNumber(const SettingKey& key) const {
    const auto value = registry_.readValue(kProgramKey, key.name);
    return value ? value->asDword() : std::nullopt;
}

void SettingsStore::writeBinary(const SettingKey& key, std::span<const std::uint8_t> bytes) {
    registry_.writeValue(kProgramKey, key.name,
                         platform::RegistryValue::ofBinary({bytes.begin(), bytes.end()}));
}

}  // namespace stashfolio::app
