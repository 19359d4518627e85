// Small routines the SDK core shares: its debug log (secrets cut out), the
// percent and Base64 coders of its requests, an address split into its
// parameters, the service's date formats and a few text conversions.
#pragma once

#include "zorb/core/Value.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zorb {

// The SDK's debug output, off until start-up reads "DebugEnabled".
void SetDebugOutputEnabled(bool enabled);
bool IsDebugOutputEnabled();

// `text` with every password, passcode and token it carries cut out: each
// "password=" parameter of a query (after "?" or "&", up to the next "&")
// and, in JSON, each of the keys "password", "passcode", "authToken",
// "encryptedToken" and "sessionKey" from the key up to the next comma that a
// double quote follows (the comma stays), or to the end without one.
std::string MaskSecrets(std::string_view text);

// With debug output on: `text`, secrets masked, as one line "ZORB::<text>"
// on the SDK's log channel; otherwise nothing.
void PRINT_LOG(std::string_view text);
void PrintLog(std::string_view text);

// Percent-escapes `text` (UTF-8): letters, digits and "-_.~!*'()" stay, every
// other byte becomes %XX; of "$&+,/:;=?@", those in `keep` stay as they are.
std::string stringURLEncode(std::string_view text, std::string_view keep = {});
// Whether the two texts read the same without regard to ASCII case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Undoes the escapes of stringURLEncode. Text whose escapes do not form
// UTF-8 gives the empty text.
std::string stringURLDecode(std::string_view text);
// Base64 (RFC 4648) to bytes: characters outside the alphabet, line breaks
// among them, are skipped, and "=" ends the data.
Value::Bytes base64DataFromString(std::string_view text);

// "url" → the address before its first "?"; each further piece between "?"
// and "&" split at "=" into its key and value (the empty text without "=").
Value CoreParseUrlToDictionary(std::string_view address);
// Removes every blank, "<" and ">".
std::string removeSpaces(std::string_view text);
// The text form of a value: a text as it is, a whole number without a
// fraction, a truth value as "1" or "0", nothing as the empty text, arrays
// and dictionaries as JSON.
std::string CheckNullString(const Value* value);
std::string IntToNSString(int value);
// The dictionary's JSON text as bytes.
std::string MTX_DictionaryToPostData(const Value& dictionary);
bool IsGlobalMessageType(std::string_view type);
// An int read from a number or from the leading digits of a text (0 when it
// has none, as the service's ids are read).
int IntOf(const Value* value);

// A service date "yyyy-MM-ddTHH:mmZ" (UTC); nothing for an empty text or one
// of another form or out of range.
std::optional<std::time_t> GetDateFromConfluoDateTimeStr(std::string_view text);
// "YYYYMMdd_HHmmss" of `date` in UTC with the calendar year; the empty text
// for no date.
std::string GetUTCDateINStringFormat(std::optional<std::time_t> date);
// The application property `key` as text, empty when it is not set or the
// platform is not up yet.
std::string ApplicationProperty(const char* key);

} // namespace zorb
