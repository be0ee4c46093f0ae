#pragma once
// What the store asks of the program around it: questions and messages for the user, given
// by string-table ids and filled by the program; and the notice to a sync companion. The
// desktop program and the command-line tool each implement these.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace stashfolio::store {

enum class MessageIcon { None, Information, Question, Warning, Error };

// Arguments for a printf-style text of the string table, in the order of its % fields.
using MessageArg = std::variant<std::uint32_t, std::string>;

struct Message {
    std::uint32_t textId = 0;
    std::uint32_t titleId = 0;
    MessageIcon icon = MessageIcon::None;
    std::vector<MessageArg> args;
};

class WalletHost {
public:
    virtual ~WalletHost() = default;
    // A yes/no question; true only for yes.
    virtual bool askYesNo(const Message& question) = 0;
    virtual void show(const Message& message) = 0;
    // A text of the string table (empty when the id has none).
    virtual std::string text(std::uint32_t id) = 0;
};

// Told whenever a wallet file is closed or rebuilt, so that a sync companion can pick the
// file up. Having no companion is normal.
class CompanionNotifier {
public:
    virtual ~CompanionNotifier() = default;
    virtual void walletFileReleased() = 0;
};

// Fills %s, %u, %d, %x and %% of a string-table text with the typed arguments, in order. A
// field without a matching argument becomes empty; a text never acts as a format.
std::string fillFormat(std::string_view format, const std::vector<MessageArg>& args);

}  // namespace stashfolio::store
