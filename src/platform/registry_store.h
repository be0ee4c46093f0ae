#pragma once
// The registry: keys named by backslash-separated paths (for example
// "SOFTWARE\Quoll Systems, Inc.\Stashfolio Pro"), each holding named values that keep their
// type: text (REG_SZ), an unsigned 32-bit number (REG_DWORD) or bytes (REG_BINARY). Key and
// value names compare without regard to case and keep the case they were first given.
//
// The current user's hive lives in one text file, $XDG_CONFIG_HOME/stashfolio/registry.reg
// ($HOME/.config when XDG_CONFIG_HOME is unset); the machine's values in a read-only file of
// the same form, stashfolio/registry.reg in the first folder of $XDG_CONFIG_DIRS (/etc/xdg when
// unset) that has one.
//
// File form (UTF-8, one item per line, every line ended by "\n"; "\r\n" is read too):
//
//   ; a comment
//   [SOFTWARE\Quoll Systems, Inc.\Stashfolio Pro]
//   "MyFont"=sz:"Tahoma"
//   "PasswordCaching"=dword:00000001
//   "Windows"=hex:64,00,00,00,64,00,00,00
//   @=sz:"the key's unnamed value"
//
// - A "[path]" line starts a key; the values below it belong to it. The path is written as it
//   is: key names hold no control characters, and the path runs to the line's last "]". A key
//   line creates the key's parents too, so a parent with no values of its own has no line; an
//   empty key without subkeys has one, so it survives.
// - A value line is a name, "=", a type tag and the data. The name is quoted, or "@" for the
//   unnamed value. Texts are quoted with the escapes \" \\ \n \r \t and \xHH (any byte); the
//   writer escapes control characters and bytes that are not valid UTF-8, so the file stays
//   readable text. dword: takes one to eight hex digits (leading zeros aside); hex: takes
//   two-digit hex bytes separated by commas, nothing for no bytes. Spaces may stand around "=",
//   after ":" and around commas; tags and hex digits are read in either case.
// - A line that does not read is skipped and the rest of the file is kept: a line of unknown
//   form or type, bad escapes, digits or names, a value before any key or below a key line
//   that did not read. The last line counts only when its line end is there, so a file cut
//   short never yields a shortened value. Only the first kMaxFileBytes of a file are read.
//   A skipped line (and any comment) is gone after the next change, which writes the whole
//   hive anew; a call that changes nothing leaves the file as it is.
// - A later line for the same value replaces the earlier one; repeated key lines add to the key.
//
// Writing replaces the file in one step: the new text goes to "<file>.tmp" in the same folder
// (mode 0600: the hive holds protected password blobs), is synced and renamed over the file,
// and the folder is synced. Writers of the same file, in this process or another, take turns
// through an flock on "<file>.lock"; a writer that cannot get it within a second gives up.
// A file reached through a symbolic link is replaced where it really lies.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stashfolio::platform {

// The type codes are those of the Windows registry.
enum class ValueType : std::uint32_t {
    Text = 1,    // REG_SZ
    Binary = 3,  // REG_BINARY
    Dword = 4,   // REG_DWORD
};

class RegistryValue {
public:
    static RegistryValue ofText(std::string text);
    static RegistryValue ofDword(std::uint32_t number);
    static RegistryValue ofBinary(std::vector<std::uint8_t> bytes);

    ValueType type() const;
    // The content when the value has that type; null or none otherwise.
    const std::string* asText() const;
    std::optional<std::uint32_t> asDword() const;
    const std::vector<std::uint8_t>* asBinary() const;

    bool operator==(const RegistryValue&) const = default;

private:
    using Content = std::variant<std::string, std::uint32_t, std::vector<std::uint8_t>>;
    explicit RegistryValue(Content content) : content_(std::move(content)) {}

    Content content_;
};

// What the program asks of the registry. Nothing is held open between calls: every call finds
// the key anew, as the program opens and closes its key around each access.
class Registry {
public:
    virtual ~Registry() = default;

    virtual bool keyExists(std::string_view keyPath) const = 0;
    // Creates the key and every missing parent; true when the key exists afterwards.
    virtual bool createKey(std::string_view keyPath) = 0;
    // None when the key or the value does not exist.
    virtual std::optional<RegistryValue> readValue(std::string_view keyPath,
                                                   std::string_view name) const = 0;
    // Sets a value of an existing key, replacing a value of the same name whatever its type.
    // False, and nothing changed, when the key does not exist or the write failed.
    virtual bool writeValue(std::string_view keyPath, std::string_view name,
                            const RegistryValue& value) = 0;
    // False when there was no such value (or key) or the write failed.
    virtual bool deleteValue(std::string_view keyPath, std::string_view name) = 0;
};

// Names as the registry accepts them: a key path is 1 to 512 key names joined by "\", each
// 1 to 255 UTF-16 units of valid UTF-8 without control characters; a value name is valid
// UTF-8 of at most 16383 UTF-16 units, empty for the unnamed value.
bool isValidKeyPath(std::string_view keyPath);
bool isValidValueName(std::string_view name);

// The form in which names are compared: letters of the Latin, Greek and Cyrillic alphabets
// (and fullwidth Latin) in upper case, as the registry compares them; other characters as they
// are. Meant for valid UTF-8; stray bytes are kept as they are.
std::string foldNameCase(std::string_view name);

// A whole hive in memory, the contents of one registry file: a tree of keys, each holding
// only its own name, so memory grows with the text and not with the depth of its paths.
class RegistryHive {
public:
    struct Value {
        std::string name;  // as first given
        RegistryValue value;
        bool operator==(const Value&) const = default;
    };
    struct Key {
        std::string name;  // as first given
        std::map<std::string, Value> values;                  // by folded name
        std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
        bool operator==(const Key& other) const;
    };

    bool keyExists(std::string_view keyPath) const;
    bool createKey(std::string_view keyPath);
    std::optional<RegistryValue> readValue(std::string_view keyPath, std::string_view name) const;
    bool writeValue(std::string_view keyPath, std::string_view name, const RegistryValue& value);
    bool deleteValue(std::string_view keyPath, std::string_view name);

    // Calls visit(path, key) for every key, parents before their children, siblings in the
    // order of their folded names; the path is spelt as the names were first given.
    void forEachKey(const std::function<void(std::string_view path, const Key& key)>& visit) const;
    std::size_t valueCount() const;

    bool operator==(const RegistryHive& other) const { return root_ == other.root_; }

private:
    Key* findKey(std::string_view keyPath);
    const Key* findKey(std::string_view keyPath) const;

    Key root_;  // the hive itself: no name, no values
};

// Why a line of a registry file was skipped.
enum class LineProblem {
    UnknownLine,      // neither a key, a value, a comment nor blank
    BadKeyPath,       // "[...]" around an empty or invalid path, or no closing "]"
    ValueWithoutKey,  // a value before any key, or below a key line that did not read
    BadValueName,     // the name is not quoted properly or is not a valid value name
    UnknownType,      // a type tag other than sz, dword and hex
    BadText,          // an unclosed quote, a bad escape, a raw control character, trailing text
    BadNumber,        // not one to eight hex digits
    BadBytes,         // not two-digit hex bytes separated by commas
    CutShort,         // the last line has no line end
};

struct SkippedLine {
    std::size_t line = 0;  // 1-based
    LineProblem problem = LineProblem::UnknownLine;
    bool operator==(const SkippedLine&) const = default;
};

struct ParsedRegistry {
    RegistryHive hive;
    std::vector<SkippedLine> skipped;
};

// Reads the text form, keeping every line that reads. Never fails as a whole.
ParsedRegistry parseRegistryText(std::string_view text);
// The text form of a hive; parseRegistryText gives the same hive back.
std::string formatRegistryText(const RegistryHive& hive);

// A registry held in memory only: for tests, and for a run without a home folder.
class MemoryRegistry final : public Registry {
public:
    bool keyExists(std::string_view keyPath) const override { return hive_.keyExists(keyPath); }
    bool createKey(std::string_view keyPath) override { return hive_.createKey(keyPath); }
    std::optional<RegistryValue> readValue(std::string_view keyPath,
                                           std::string_view name) const override {
        return hive_.readValue(keyPath, name);
    }
    bool writeValue(std::string_view keyPath, std::string_view name,
                    const RegistryValue& value) override {
        return hive_.writeValue(keyPath, name, value);
    }
    bool deleteValue(std::string_view keyPath, std::string_view name) override {
        return hive_.deleteValue(keyPath, name);
    }

    const RegistryHive& hive() const { return hive_; }

private:
    RegistryHive hive_;
};

// A registry in one file of the form above. Every read reads the file anew and every change
// rewrites it, so two instances of the program see each other's settings.
class FileRegistry final : public Registry {
public:
    enum class Access { ReadWrite, ReadOnly };

    // Files larger than this are read only this far.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    enum class FileState {
        Absent,      // no file: an empty hive
        Read,        // read (lines that did not read are in `skipped`)
        Unreadable,  // there but not a readable regular file; writes are refused so that
                     // its contents are not lost
    };
    struct Contents {
        FileState state = FileState::Absent;
        ParsedRegistry parsed;
        std::string text;  // the bytes read
    };

    // ReadWrite creates the file's folder (mode 0700) when it first writes; ReadOnly refuses
    // every change.
    FileRegistry(std::string path, Access access);

    bool keyExists(std::string_view keyPath) const override;
    bool createKey(std::string_view keyPath) override;
    std::optional<RegistryValue> readValue(std::string_view keyPath,
                                           std::string_view name) const override;
    bool writeValue(std::string_view keyPath, std::string_view name,
                    const RegistryValue& value) override;
    bool deleteValue(std::string_view keyPath, std::string_view name) override;

    // What the file holds now, with the lines that were skipped.
    Contents read() const;
    const std::string& path() const { return path_; }

private:
    template <typename Change>
    bool change(Change&& apply);

    std::string path_;
    Access access_;
};

// The environment the program's files and the desktop session are found by.
struct XdgEnvironment {
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME
    std::optional<std::string> configDirs;  // XDG_CONFIG_DIRS
    std::optional<std::string> home;        // HOME
    // Given defaults, so that lists naming only the folders above stay complete.
    std::optional<std::string> dataHome = {};    // XDG_DATA_HOME
    std::optional<std::string> runtimeDir = {};  // XDG_RUNTIME_DIR
    std::optional<std::string> sessionBus = {};  // DBUS_SESSION_BUS_ADDRESS
    std::optional<std::string> stateHome = {};   // XDG_STATE_HOME

    // The process's variables; HOME falls back to the user's entry in the password database.
    static XdgEnvironment ofProcess();
};

inline constexpr std::string_view kRegistryFileName = "stashfolio/registry.reg";

// The current user's file; none when there is no absolute home or config folder. Relative
// folders in the variables are ignored, as the XDG rules ask.
std::optional<std::string> userRegistryPath(const XdgEnvironment& environment);
// The machine's candidate files, most important first.
std::vector<std::string> machineRegistryPaths(const XdgEnvironment& environment);

// The current user's registry: the file, or one in memory when there is no home folder.
std::unique_ptr<Registry> openUserRegistry(const XdgEnvironment& environment);
// The machine's registry, read-only: the first candidate file that exists (none existing
// reads as empty).
std::unique_ptr<Registry> openMachineRegistry(const XdgEnvironment& environment);

}  // namespace stashfolio::platform
