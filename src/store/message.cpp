/*
 * Fills printf-style message templates from a list of arguments, scanning the template once and
 * handing each conversion to render with the next argument in order. The argument's own type
 * decides how it is read, so a mismatched conversion cannot misread it.
 */
#include "store/wallet_host.h"

#include <cstdio>

namespace stashfolio::store {
namespace {

std::string render(const MessageArg& arg, char conversion) {
    // Text ignores the conversion; a number under %s falls to the default and prints unsigned.
    if (const auto* text = std::get_if<std::string>(&arg)) return *text;
    const std::uint32_t value = std::get<std::uint32_t>(arg);
    char buffer[16];
    switch (conversion) {
        case 'd': std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value)); break;
        case 'x': std::snprintf(buffer, sizeof buffer, "%x", value); break;
        default: std::snprintf(buffer, sizeof buffer, "%u", value); break;
    }
    return buffer;
}

bool isConversion(char c) { return c == 's' || c == 'u' || c == 'd' || c == 'x'; }

}  // namespace

std::string fillFormat(std::string_view format, const std::vector<MessageArg>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char conversion = format[++i];
        if (conversion == '%') {
            out += '%';
        } else if (isConversion(conversion)) {
            // A missing argument prints nothing, so "%u of %u" with only 3 gives "3 of ".
            if (next < args.size()) out += render(args[next], conversion);
            ++next;
        } else {
            out += '%';
            out += conversion;
        }
    }
    return out;
}

}  // namespace stashfolio::store
