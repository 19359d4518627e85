// The user info store as it persists: its keyed archive (which the store's
// cache file "mtxprods" carries) and the server messages it queues.
#pragma once

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// Keyed archives name the class they were written from under this key, so
// that the classes older versions wrote ("VNMTX_UserInfo", "VNMTX_Message")
// can be told from the base classes and read back as them.
inline constexpr const char* kArchiveClassKey = "$class";
inline constexpr const char* kCoreUserInfoClass = "CoreUserInfo";
inline constexpr const char* kLegacyUserInfoClass = "VNMTX_UserInfo";
inline constexpr const char* kIAMessageClass = "IAMessage";
inline constexpr const char* kLegacyMessageClass = "VNMTX_Message";

// One server message.
struct IAMessage {
    int mID = 0;
    std::string mTitle;
    std::string mMessage;
    std::string mURL;
    std::string mBut1Title;
    std::string mBut2Title;
    std::string mBut3Title;
};

Value ArchiveIAMessage(const IAMessage& message);
// A message of any class; a missing or mistyped key leaves its field empty.
IAMessage UnarchiveIAMessage(const Value& archived);

// `encodeWithCoder:`: every field under its key, numbers and flags as decimal
// text. The password is sealed with this device's key; when it cannot be
// sealed it is left out rather than written in the clear.
Value EncodeCoreUserInfo(const CoreUserInfo& info);
// `initWithCoder:`: false (and `info` untouched) when `archived` is not a
// dictionary. The hardware id always reads 0; messages of the older class
// become plain messages; a password written in the clear by an older version
// is still read, a sealed one that does not open reads empty. Archives of
// the older versions (numbers and flags as numbers or truth values, no class
// key) read the same way.
bool DecodeCoreUserInfo(const Value& archived, CoreUserInfo& info);

// `addMessage:`: false (and the queue unchanged) when the message's id is
// excluded or already queued.
bool AddMessage(CoreUserInfo& info, const IAMessage& message);
// The first queued message, nothing when none is queued.
std::optional<IAMessage> FirstMessage(const CoreUserInfo& info);
// `messageFinished:keep:` without keep: the message leaves the queue and its
// id is excluded for good.
void FinishMessage(CoreUserInfo& info, int messageId);
// `assignSignedOutVNID:`: the value's text form ("%@").
void assignSignedOutVNID(CoreUserInfo& info, const Value& value);

} // namespace zorb
