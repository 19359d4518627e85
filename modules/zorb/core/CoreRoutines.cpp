// The SDK core's debug log and its text, coding and date routines.
#include "zorb/core/CoreRoutines.h"

#include "zorb/core/ValueJson.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zorb {

namespace {

// Atomic, so that the switch can be flipped while another thread is logging.
std::atomic<bool> s_DebugOutput{false};

qf::log::LogBuffer s_SdkLog("zorb", nullptr, true, false);

// Cuts each query parameter "password=…": after "&" the "&" and the value go
// (the next "&" stays); right after "?" the parameter and its "&" go.
void CutQueryPasswords(std::string& text) {
    static constexpr std::string_view kKey = "password=";
    size_t from = 0;
    while ((from = text.find(kKey, from)) != std::string::npos) {
        // Only a name that begins right after ? or & is a parameter of its own; oldpassword=1 is
        // passed over.
        if (from == 0 || (text[from - 1] != '&' && text[from - 1] != '?')) {
            from += kKey.size();
            continue;
        }
        // /a?b=1&password=x&c=2 becomes /a?b=1&c=2, /a?password=x&c=2 becomes /a?c=2, and
        // /a?password=x loses its question mark too and becomes /a.
        size_t end = text.find('&', from);
        if (text[from - 1] == '&')
            text.erase(from - 1, (end == std::string::npos ? text.size() : end) - (from - 1));
        else if (end == std::string::npos)
            text.erase(from - 1);
        else
            text.erase(from, end + 1 - from);
        // ?password=a&password=b first becomes ?password=b; the search goes on from the separator,
        // so the second one is found as well.
        from = from > 0 ? from - 1 : 0;
    }
}

// Cuts from the quoted key up to the next comma that is followed by a quote, or to the end.
// {"a":"1","password":"x","b":"2"} turns into {"a":"1",,"b":"2"}, so the result is for reading and
// no longer parses as JSON.
void CutJsonKey(std::string& text, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    size_t from = 0;
    while ((from = text.find(quoted, from)) != std::string::npos) {
        size_t end = text.find(",\"", from + quoted.size());
        text.erase(from, (end == std::string::npos ? text.size() : end) - from);
    }
}

bool IsKeptByEncoder(unsigned char c) {
    return std::isalnum(c) || std::strchr("-_.~!*'()", c) != nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow: 0 to 3, with 99 for a byte that
        // can't lead. A sequence running past the end is refused, so the loop below stays within
        // the text.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 99;
        if (extra == 99 || i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

void SetDebugOutputEnabled(bool enabled) {
    s_DebugOutput = enabled;
}

bool IsDebugOutputEnabled() {
    return s_DebugOutput;
}

std::string MaskSecrets(std::string_view text) {
    std::string masked(text);
    CutQueryPasswords(masked);
    for (std::string_view key : {"password", "passcode", "authToken", "encryptedToken", "sessionKey"})
        CutJsonKey(masked, key);
    return masked;
}

void PRINT_LOG(std::string_view text) {
    // Returns before the masking, so a disabled log costs no copy of the text.
    if (!IsDebugOutputEnabled())
        return;
    const std::string masked = MaskSecrets(text);
    s_SdkLog.GetStream() << "ZORB::" << masked << '\n';
}

void PrintLog(std::string_view text) {
    PRINT_LOG(text);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// keep lists reserved characters that pass unchanged; others named there have no effect. With keep
// set to / the text a b/c gives a%20b/c, with an empty keep a%20b%2Fc.
std::string stringURLEncode(std::string_view text, std::string_view keep) {
    static constexpr std::string_view kReserved = "$&+,/:;=?@";
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char ch : text) {
        // Unsigned, as a negative char would index kHex out of range after the shift.
        unsigned char c = static_cast<unsigned char>(ch);
        if (IsKeptByEncoder(c) || (kReserved.find(ch) != std::string_view::npos && keep.find(ch) != std::string_view::npos)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

std::string stringURLDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A % without two hex digits behind it is copied as it stands, so 50% survives. A plus
        // sign is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    // %FF decodes to a byte that is not UTF-8 and gives an empty string, so a caller can't tell
    // such input from an empty one.
    return IsUtf8(decoded) ? decoded : std::string();
}

Value::Bytes base64DataFromString(std::string_view text) {
    Value::Bytes bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text) {
        if (ch == '=')
            break;
        int value = -1;
        if (ch >= 'A' && ch <= 'Z')
            value = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            value = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            value = ch - '0' + 52;
        else if (ch == '+')
            value = 62;
        else if (ch == '/')
            value = 63;
        // Characters outside the alphabet, such as line breaks, are skipped instead of ending the
        // decoding.
        if (value < 0)
            continue;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        // A byte is taken out as soon as eight bits are there. TWE= brings 18 bits: two bytes, Ma,
        // and two left-over bits that are dropped.
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

// Splits at every ? and &: /a?x=1&y gives url /a, x 1 and an empty y. Values stay percent-encoded.
Value CoreParseUrlToDictionary(std::string_view address) {
    Value result = Value::MakeDictionary();
    size_t start = 0;
    bool first = true;
    while (true) {
        size_t end = address.find_first_of("?&", start);
        std::string_view piece = address.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (first) {
            result.SetText("url", std::string(piece));
            first = false;
        } else {
            size_t equals = piece.find('=');
            std::string_view key = piece.substr(0, equals);
            std::string_view value;
            if (equals != std::string_view::npos) {
                value = piece.substr(equals + 1);
                // Drops a second = and what follows it: a=b=c gives b.
                value = value.substr(0, value.find('='));
            }
            result.SetText(key, std::string(value));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return result;
}

// Angle brackets go as well as spaces; tabs and line breaks stay.
std::string removeSpaces(std::string_view text) {
    std::string result;
    for (char ch : text)
        if (ch != ' ' && ch != '<' && ch != '>')
            result += ch;
    return result;
}

std::string CheckNullString(const Value* value) {
    if (!value)
        return std::string();
    switch (value->GetKind()) {
    case Value::Kind::Null: return std::string();
    case Value::Kind::Text: return value->AsText();
    case Value::Kind::Bool: return value->AsBool() ? "1" : "0";
    case Value::Kind::Number: {
        double number = value->AsNumber();
        // Below 2 to the 53rd a double holds every whole number exactly and the cast to long long
        // fits, so 3.0 prints as 3. Fractions, larger and non-finite numbers go through ToJson.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
            char text[32];
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
            return text;
        }
        return ToJson(*value);
    }
    default: return ToJson(*value);
    }
}

std::string IntToNSString(int value) {
    return std::to_string(value);
}

std::string MTX_DictionaryToPostData(const Value& dictionary) {
    return ToJson(dictionary);
}

bool IsGlobalMessageType(std::string_view type) {
    return type == "velora_logo_dynamic";
}

// Reads text the way atoi does, but with defined limits: 12ab gives 12, text without leading
// digits gives 0, and so does a null pointer.
int IntOf(const Value* value) {
    if (!value)
        return 0;
    if (value->IsNumber())
        return value->AsInt();
    const std::string& text = value->AsText();
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long number = 0;
    // Stops adding digits once the limit is passed, so number can't overflow however long the text
    // is; 99999999999 stops at 9999999999 and is then clamped to 2147483647.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && number <= 2147483648LL)
        number = number * 10 + (text[i++] - '0');
    if (negative)
        number = -number;
    if (number > 2147483647LL)
        return 2147483647;
    if (number < -2147483647LL - 1)
        return -2147483647 - 1;
    return static_cast<int>(number);
}

std::optional<std::time_t> GetDateFromConfluoDateTimeStr(std::string_view text) {
    // Exactly "dddd-dd-ddTdd:ddZ".
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:ddZ";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (size_t i = 0; i < kShape.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i])
            return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    // tm counts years from 1900 and months from 0; seconds stay 0, as the text has none.
    std::tm parts{};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59)
        return std::nullopt;
    // timegm rewrites its argument in normal form, so it gets a copy and parts keeps what was read
    // for the comparison.
    std::tm check = parts;
    std::time_t date = timegm(&check);
    // A day past the month's end (31 April) moves the month: refuse it.
    if (check.tm_mday != parts.tm_mday || check.tm_mon != parts.tm_mon)
        return std::nullopt;
    return date;
}

std::string GetUTCDateINStringFormat(std::optional<std::time_t> date) {
    if (!date)
        return std::string();
    std::tm parts{};
    if (!gmtime_r(&*date, &parts))
        return std::string();
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string ApplicationProperty(const char* key)
{
    // Called before the platform is initialized, this gives an empty string instead of asking the
    // platform for the property.
    if (!qf::Platform::IsInitialized())
        return std::string();
    qf::CString value =
        qf::StringToCString(qf::Platform::GetPlatform()->GetApplicationPropertyString(qf::StringFromCString(key)));
    return std::string(value.data(), value.size());
}

} // namespace zorb
