/*
 * Turns loose texts into numbers, flags and times, and packs two records into dictionary Values.
 * The number and flag readers accept a prefix and fall back to 0 or false, whereas the date reader
 * takes the whole text or gives nothing. For a date, the text is split into words, the month and
 * zone words are looked up without regard to case, and the zone's offset is subtracted at the end
 * to reach UTC. Nothing here keeps state between calls, so the functions can be called in any
 * order.
 */
#include "zorb/social/IdentityAnswerRecords.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/SocialChainValues.h"

#include <cctype>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zorb {

// The text is wrapped in a temporary Value so that IntOf alone decides how it reads;
// TextLongLongValue does its own parsing instead.
int TextIntValue(std::string_view text)
{
    const Value value = Value::MakeText(std::string(text));
    return IntOf(&value);
}

int64_t TextLongLongValue(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    uint64_t number = 0;
    // The negative side reaches one further, because INT64_MIN's magnitude is INT64_MAX + 1.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    // Past the limit the value stays at it.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const uint64_t digit = uint64_t(text[at] - '0');
        // The test runs before the multiplication, so nothing wraps. With the positive limit
        // 9223372036854775807, a number of 922337203685477580 still takes the digit 7, but the
        // digit 8 lowers the bound to 922337203685477579 and the result becomes the limit.
        number = number > (limit - digit) / 10 ? limit : number * 10 + digit;
    }
    // INT64_MIN is returned directly, since its magnitude does not fit an int64_t that could then
    // be negated.
    if (negative)
        return number == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(number);
    return int64_t(number);
}

bool TextBoolValue(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // Zeros are skipped so that a later digit decides: "-0012" is true, "000" runs out of text and
    // is false, and "0.5" stops at the point and is false.
    while (at < text.size() && text[at] == '0')
        ++at;
    if (at >= text.size())
        return false;
    const char c = text[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

namespace {

int IndexOf(std::string_view name, const char* const* names, int count)
{
    for (int index = 0; index < count; ++index)
        if (EqualsIgnoringCase(name, names[index]))
            return index;
    return -1;
}

// Gives the zone's seconds east of UTC, so American zones are negative. Named zones must match
// whole; "GMT+05:30" loses its prefix and colon, leaving "0530", which is 5 * 3600 + 30 * 60 =
// 19800.
std::optional<int> ZoneOffsetSeconds(std::string_view zone)
{
    struct Named {
        const char* name;
        int hours;
    };
    static const Named kZones[] = {{"UTC", 0},  {"GMT", 0},  {"Z", 0},   {"EST", -5}, {"EDT", -4},
                                   {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8},
                                   {"PDT", -7}};
    for (const Named& named : kZones)
        if (EqualsIgnoringCase(zone, named.name))
            return named.hours * 3600;
    // "GMT+hh:mm", "GMT-hhmm", "+hh:mm".
    std::string_view rest = zone;
    if (rest.size() > 3 && (EqualsIgnoringCase(rest.substr(0, 3), "GMT") || EqualsIgnoringCase(rest.substr(0, 3), "UTC")))
        rest.remove_prefix(3);
    if (rest.empty() || (rest[0] != '+' && rest[0] != '-'))
        return std::nullopt;
    const int sign = rest[0] == '-' ? -1 : 1;
    std::string digits;
    for (char c : rest.substr(1)) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ':')
            return std::nullopt;
    }
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int hours = 0;
    int minutes = 0;
    // One or two digits are hours alone; with three or four, the last two are minutes, so "-800"
    // is 8 hours and 0 minutes. The limit of four digits also keeps std::stoi within range.
    if (digits.size() <= 2) {
        hours = std::stoi(digits);
    } else {
        hours = std::stoi(digits.substr(0, digits.size() - 2));
        minutes = std::stoi(digits.substr(digits.size() - 2));
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

} // namespace

std::optional<double> ParseGalleryDate(std::string_view text)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != ' ')
            ++at;
        if (at > start)
            words.push_back(text.substr(start, at - start));
    }
    // The weekday only has to be a known name; it is not compared with the date.
    if (words.size() != 6 || IndexOf(words[0], kDays, 7) < 0)
        return std::nullopt;
    const int month = IndexOf(words[1], kMonths, 12);
    auto number = [](std::string_view digits, size_t least, size_t most) -> std::optional<int> {
        if (digits.size() < least || digits.size() > most)
            return std::nullopt;
        int value = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const std::optional<int> day = number(words[2], 1, 2);
    const std::string_view clock = words[3];
    if (month < 0 || !day || *day < 1 || *day > 31 || clock.size() != 8 || clock[2] != ':' || clock[5] != ':')
        return std::nullopt;
    const std::optional<int> hour = number(clock.substr(0, 2), 2, 2);
    const std::optional<int> minute = number(clock.substr(3, 2), 2, 2);
    const std::optional<int> second = number(clock.substr(6, 2), 2, 2);
    const std::optional<int> offset = ZoneOffsetSeconds(words[4]);
    const std::optional<int> year = number(words[5], 4, 4);
    if (!hour || !minute || !second || !offset || !year || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::tm parts{};
    parts.tm_year = *year - 1900;
    parts.tm_mon = month;
    parts.tm_mday = *day;
    parts.tm_hour = *hour;
    parts.tm_min = *minute;
    parts.tm_sec = *second;
    const std::time_t utc = timegm(&parts);
    // timegm normalizes the fields in place, so a day the month lacks shows up as a changed
    // tm_mday: "Feb 30" becomes a day in March and is refused.
    if (parts.tm_mday != *day)
        return std::nullopt;
    // timegm read the local clock as if it were UTC. Midnight EST on 1 January 1970 gives 0 -
    // (-18000) = 18000, which is 05:00 UTC.
    return double(utc) - *offset;
}

// The friend flag is set after SocialUserValue has built the record, so the flag from this user is
// the one that stands.
Value AnswerUserValue(const SocialUser& user)
{
    Value value = SocialUserValue(user);
    value.SetNumber("is_friend", user.is_friend);
    return value;
}

Value EmailOptInValue(const IdentityEmailOptInStatus& status)
{
    Value value = Value::MakeDictionary();
    value.Set("discoverableByEmail", Value::MakeBool(status.discoverableByEmail));
    value.SetNumber("visibility", status.visibility);
    return value;
}

} // namespace zorb
