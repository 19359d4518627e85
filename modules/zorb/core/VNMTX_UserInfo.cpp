// Decoding of the older archives' user info, key by key as the old class
// wrote them.
#include "zorb/core/VNMTX_UserInfo.h"

#include "zorb/core/CoreRoutines.h"

#include <string_view>

namespace zorb {

namespace {

// An absent key and a value of another kind both give 0. No text is converted here, so "dob":"5"
// would read as 0, while the fields read through IntOf accept a text such as "61".
double NumberAt(const Value& archived, std::string_view key)
{
    const Value* value = archived.Find(key);
    return value ? value->AsNumber() : 0;
}

// Flags were archived as numbers or truth values; texts read as their
// leading number, as the old reader's boolean reading did.
bool FlagAt(const Value& archived, std::string_view key)
{
    const Value* value = archived.Find(key);
    if (!value)
        return false;
    // Truth values are answered first; what remains goes through IntOf, where 1 and "1" both come
    // out as true.
    if (value->GetKind() == Value::Kind::Bool)
        return value->AsBool();
    return IntOf(value) != 0;
}

// Returns a deep copy, so the decoded info does not depend on the archive's lifetime. An absent
// key gives a Null value, and the kind is not checked: whatever stands under the key is passed on.
Value ObjectAt(const Value& archived, std::string_view key)
{
    const Value* value = archived.Find(key);
    return value ? *value : Value();
}

} // namespace

bool DecodeLegacyUserInfo(const Value& archived, CoreUserInfo& info, std::string* migrationPasscode)
{
    if (!archived.IsDictionary())
        return false;
    // Filled aside and moved over `info` at the end, so a field not assigned below gets its
    // default and not what the caller's object held before.
    CoreUserInfo decoded;
    decoded.m_UserName = archived.TextOf("username");
    decoded.m_Email = archived.TextOf("email");
    // Reached only for a dictionary, so a refused archive leaves the caller's string as it was; a
    // dictionary without the key empties it.
    if (migrationPasscode)
        *migrationPasscode = archived.TextOf("passcode");
    decoded.m_DOB = NumberAt(archived, "dob");
    decoded.m_LangCode = archived.TextOf("langCode");
    decoded.m_AppVersion = archived.TextOf("appVersion");
    // Find() gives null for an absent key, which must not be dereferenced; a token of another kind
    // than data becomes empty bytes.
    if (const Value* token = archived.Find("devToken"))
        decoded.m_DeviceToken = token->AsData();
    decoded.m_ListLastUpdatedTime = NumberAt(archived, "listUpdatedTime");
    decoded.m_ItemsLastUpdatedTime = NumberAt(archived, "itemsUpdatedTime");
    decoded.m_TrackingData = ObjectAt(archived, "trackingData");
    decoded.m_EventsCounter = ObjectAt(archived, "eventsCounter");
    decoded.m_Country = archived.TextOf("country");
    decoded.m_BundleId = archived.TextOf("bundle_Id");
    decoded.m_VNUID = archived.TextOf("vnuid");
    decoded.m_iHWID = 0;
    decoded.m_iPVQId = IntOf(archived.Find("pvqId"));
    decoded.m_iAppProdId = IntOf(archived.Find("appProdId"));
    decoded.m_iAppSellId = IntOf(archived.Find("appSellId"));
    decoded.m_bMarketOpt = FlagAt(archived, "marketOpt");
    decoded.m_bUserRegistered = FlagAt(archived, "registered");
    decoded.m_bUserLoggingDisabled = FlagAt(archived, "userLoggingDisabled");
    decoded.m_bAppLoggingDisabled = FlagAt(archived, "appLoggingDisabled");
    decoded.m_DisabledEvents = ObjectAt(archived, "disabledEvents");
    decoded.m_Messages = ObjectAt(archived, "messages");
    decoded.m_ExcludedMessageIds = ObjectAt(archived, "excludedMessages");
    decoded.m_RuckusGameCode = archived.TextOf("ruckusGamecode");
    decoded.m_FacebookAppId = archived.TextOf("facebookAppId");
    info = std::move(decoded);
    return true;
}

} // namespace zorb
