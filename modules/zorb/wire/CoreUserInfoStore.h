// The user info store as it persists: its keyed archive, the server
// messages it queues, and the products archive ("mtxprods") that carries it
// beside the store's product list and the badge counts.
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

// The products archive's three parts.
struct ProductsArchive {
    CoreUserInfo userInfo;
    // Sell id text to the product's archive.
    Value products = Value::MakeDictionary();
    Value badges = Value::MakeDictionary();
};

inline constexpr const char* kProductsArchiveKey = "mtxprods";
// What a damaged products archive is renamed to, for the log.
inline constexpr const char* kDamagedProductsArchiveName = "mtxprods.damaged";

// `SaveProductsData`: the archive in the SDK's documents folder, marked to
// be left out of backups. False when it could not be written.
bool SaveProductsArchive(const ProductsArchive& archive);
// `LoadProductsData`: nothing when there is no archive. A damaged one (not
// an archive, not a list of three, a user info that does not read) gives a
// fresh store and is kept beside as kDamagedProductsArchiveName.
std::optional<ProductsArchive> LoadProductsArchive();

} // namespace zorb
