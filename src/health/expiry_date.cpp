#include "health/expiry_date.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace stashfolio::health {
namespace {

using namespace std::chrono;

struct Token {
    enum Kind { Number, Month } kind = Number;
    unsigned value = 0;       // the number, or the month 1-12
    std::size_t digits = 0;   // of a number
    char separatorAfter = 0;  // the first separator that follows it; 0 at the end
};

constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// A month by its English name or a shortening of at least three letters ("Sep", "Sept").
std::optional<unsigned> monthByName(std::string_view word) {
    if (word.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
        if (kMonthNames[i].starts_with(word)) return static_cast<unsigned>(i + 1);
    }
    return std::nullopt;
}

bool isSeparator(char c) { return c == '/' || c == '-' || c == '.' || c == ',' || c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The numbers and month names of the text; none when it holds anything else. An ordinal
// ending right after a number ("3rd") is dropped.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (isSeparator(c)) {
            if (!tokens.empty() && tokens.back().separatorAfter == 0) tokens.back().separatorAfter = c == '\t' ? ' ' : c;
            ++pos;
        } else if (c >= '0' && c <= '9') {
            Token number;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                if (++number.digits > 4) return std::nullopt;
                number.value = number.value * 10 + static_cast<unsigned>(text[pos++] - '0');
            }
            tokens.push_back(number);
        } else if (lower(c) >= 'a' && lower(c) <= 'z') {
            std::string word;
            while (pos < text.size() && lower(text[pos]) >= 'a' && lower(text[pos]) <= 'z') word += lower(text[pos++]);
            const bool ordinal = (word == "st" || word == "nd" || word == "rd" || word == "th") && !tokens.empty() &&
                                 tokens.back().kind == Token::Number && tokens.back().separatorAfter == 0;
            if (ordinal) continue;
            const auto month = monthByName(word);
            if (!month) return std::nullopt;
            tokens.push_back({Token::Month, *month, 0, 0});
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

std::optional<int> yearOf(const Token& token) {
    if (token.kind != Token::Number) return std::nullopt;
    if (token.digits == 2) return 2000 + static_cast<int>(token.value);
    if (token.digits == 4 && token.value >= 1900 && token.value <= 2199) return static_cast<int>(token.value);
    return std::nullopt;
}

bool isSmallNumber(const Token& token) { return token.kind == Token::Number && token.digits <= 2; }

std::optional<year_month_day> day(int y, unsigned m, unsigned d) {
    const year_month_day date{year{y}, month{m}, std::chrono::day{d}};
    return date.ok() ? std::optional{date} : std::nullopt;
}

std::optional<year_month_day> monthEnd(int y, unsigned m) {
    if (m < 1 || m > 12) return std::nullopt;
    return year_month_day{year_month_day_last{year{y}, month_day_last{month{m}}}};
}

bool numeric(const std::vector<Token>& t) {
    for (const Token& token : t) {
        if (token.kind != Token::Number) return false;
    }
    return true;
}

// MM/YY, MM/YYYY, YYYY-MM and a bare year: the last day of the month or year.
std::optional<year_month_day> readWithoutDay(const std::vector<Token>& t) {
    if (t.size() == 1) {
        if (t[0].kind != Token::Number || t[0].digits != 4) return std::nullopt;
        const auto y = yearOf(t[0]);
        return y ? monthEnd(*y, 12) : std::nullopt;
    }
    if (t[0].kind == Token::Month) {
        const auto y = t[1].digits == 4 ? yearOf(t[1]) : std::nullopt;
        return y ? monthEnd(*y, t[0].value) : std::nullopt;
    }
    if (!numeric(t) || t[0].separatorAfter == ',') return std::nullopt;
    if (isSmallNumber(t[0])) {
        const auto y = yearOf(t[1]);
        return y ? monthEnd(*y, t[0].value) : std::nullopt;
    }
    if (t[0].digits == 4 && isSmallNumber(t[1])) {
        const auto y = yearOf(t[0]);
        return y ? monthEnd(*y, t[1].value) : std::nullopt;
    }
    return std::nullopt;
}

// YYYY-MM-DD, DD.MM.YYYY, DD/MM/YYYY and the forms with a month name.
std::optional<year_month_day> readWithDay(const std::vector<Token>& t) {
    const auto y = yearOf(t[2]);
    if (numeric(t)) {
        if (t[0].separatorAfter != t[1].separatorAfter || t[0].separatorAfter == ',') return std::nullopt;
        if (t[0].digits == 4 && isSmallNumber(t[1]) && isSmallNumber(t[2])) {
            const auto first = yearOf(t[0]);
            return first ? day(*first, t[1].value, t[2].value) : std::nullopt;
        }
        if (isSmallNumber(t[0]) && isSmallNumber(t[1]) && y) return day(*y, t[1].value, t[0].value);
        return std::nullopt;
    }
    if (!y) return std::nullopt;
    if (isSmallNumber(t[0]) && t[1].kind == Token::Month) return day(*y, t[1].value, t[0].value);
    if (t[0].kind == Token::Month && isSmallNumber(t[1])) return day(*y, t[0].value, t[1].value);
    return std::nullopt;
}

}  // namespace

ReadDate readExpiryDate(std::string_view text) {
    const auto tokens = tokenize(text);
    if (!tokens) return {DateReading::Unreadable, {}};
    if (tokens->empty()) {
        // Nothing but separators: blanks are no date, anything else is not one.
        const bool blank = text.find_first_not_of(" \t") == std::string_view::npos;
        return {blank ? DateReading::Empty : DateReading::Unreadable, {}};
    }
    std::optional<year_month_day> last;
    if (tokens->size() <= 2) last = readWithoutDay(*tokens);
    if (tokens->size() == 3) last = readWithDay(*tokens);
    if (!last) return {DateReading::Unreadable, {}};
    return {DateReading::Read, *last};
}

year_month_day dayOf(const store::DateTime& time) {
    return year_month_day{year{time.year}, month{time.month}, std::chrono::day{time.day}};
}

ExpiryCheck checkExpiry(std::string_view text, year_month_day today, int daysAhead) {
    const ReadDate read = readExpiryDate(text);
    switch (read.reading) {
    case DateReading::Empty:
        return {};
    case DateReading::Unreadable:
        return {ExpiryState::Unreadable, {}, 0};
    case DateReading::Read:
        break;
    }
    const int left = static_cast<int>((sys_days{read.lastDay} - sys_days{today}).count());
    ExpiryState state = ExpiryState::None;
    if (left < 0) {
        state = ExpiryState::Expired;
    } else if (left <= daysAhead) {
        state = ExpiryState::Expiring;
    }
    return {state, read.lastDay, left};
}

}  // namespace stashfolio::health
