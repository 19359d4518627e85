// The user info's archive keeps the key names and decimal-text forms older
// versions wrote, so that an update reads what the player's device already
// holds; only the password changed form (sealed).
#include "zorb/wire/CoreUserInfoStore.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/VNMTX_UserInfo.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/ValueJson.h"

#include "qf/LogBuffer.h"
#include "qf/SealedText.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zorb {

namespace {

qf::log::LogBuffer s_UserInfoLog("zorb", nullptr, true, false);

// Values go out as text even when they are 0 or false, so the key is present in each archive: 42
// becomes "42" and false becomes "0".
void SetDecimal(Value& out, std::string_view key, int value) { out.SetText(key, IntToNSString(value)); }
void SetFlag(Value& out, std::string_view key, bool value) { out.SetText(key, value ? "1" : "0"); }

// The fallback also names the kind that is wanted: a value of another kind counts as missing.
// Callers can therefore rely on getting an array or a dictionary without checking again.
Value ObjectAt(const Value& archived, std::string_view key, Value fallback)
{
    const Value* value = archived.Find(key);
    if (!value || value->GetKind() != fallback.GetKind())
        return fallback;
    return *value;
}

std::string NumberText(double number)
{
    char text[64];
    // Whole numbers are printed without a fraction, so 900.0 gives "900". The bound keeps the cast
    // within the range of long long, which ends near 9.2e18. Fractions, larger values, infinities
    // and NaN take the other branch, whose 17 digits are enough to read the same double back.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e18)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
    else
        std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Text is passed through unquoted, true gives "1" and null gives "(null)". Kinds without a case of
// their own, such as arrays and dictionaries, are written as JSON.
std::string DescriptionOf(const Value& value)
{
    switch (value.GetKind()) {
    case Value::Kind::Text:
        return value.AsText();
    case Value::Kind::Number:
        return NumberText(value.AsNumber());
    case Value::Kind::Bool:
        return value.AsBool() ? "1" : "0";
    case Value::Kind::Null:
        return "(null)";
    default:
        return ToJson(value);
    }
}

// An entry without an id matches nothing, not even message 0.
bool IsMessageId(const Value& queued, int messageId)
{
    const Value* id = queued.Find("id");
    return id && IntOf(id) == messageId;
}

bool IsExcluded(const CoreUserInfo& info, int messageId)
{
    // A list that is not an array excludes nothing; FinishMessage creates the array when it first
    // needs one.
    if (!info.m_ExcludedMessageIds.IsArray())
        return false;
    for (const Value& excluded : info.m_ExcludedMessageIds.Elements()) {
        if (IntOf(&excluded) == messageId)
            return true;
    }
    return false;
}

} // namespace

// The id stays a number here, unlike the decimal text used for the ids of the user info.
// UnarchiveIAMessage reads the same keys, so a renamed key has to change in both.
Value ArchiveIAMessage(const IAMessage& message)
{
    Value out = Value::MakeDictionary();
    out.SetText(kArchiveClassKey, kIAMessageClass);
    out.SetNumber("id", message.mID);
    out.SetText("title", message.mTitle);
    out.SetText("message", message.mMessage);
    out.SetText("url", message.mURL);
    out.SetText("but1", message.mBut1Title);
    out.SetText("but2", message.mBut2Title);
    out.SetText("but3", message.mBut3Title);
    return out;
}

// The class key is not looked at, which is why a message of the older class can be read by the
// same code.
IAMessage UnarchiveIAMessage(const Value& archived)
{
    IAMessage message;
    message.mID = IntOf(archived.Find("id"));
    message.mTitle = archived.TextOf("title");
    message.mMessage = archived.TextOf("message");
    message.mURL = archived.TextOf("url");
    message.mBut1Title = archived.TextOf("but1");
    message.mBut2Title = archived.TextOf("but2");
    message.mBut3Title = archived.TextOf("but3");
    return message;
}

// Container fields of the wrong kind are written as empty ones, so the reader finds the kind it
// expects under each of those keys.
Value EncodeCoreUserInfo(const CoreUserInfo& info)
{
    Value out = Value::MakeDictionary();
    out.SetText(kArchiveClassKey, kCoreUserInfoClass);
    out.SetText("username", info.m_UserName);
    out.SetText("email", info.m_Email);
    // An empty password writes no "passcode" key at all. A failed sealing also leaves the key out,
    // with a log line, and the rest of the archive is still written.
    if (!info.m_Password.empty()) {
        if (std::optional<qf::CString> sealed = qf::SealedText::Seal(qf::CString(info.m_Password.c_str())))
            out.SetText("passcode", sealed->c_str());
        else
            s_UserInfoLog.GetStream() << "ZORB::The account password cannot be sealed on this device and is not stored\n";
    }
    out.SetNumber("dob", info.m_DOB);
    out.SetText("langCode", info.m_LangCode);
    out.SetText("appVersion", info.m_AppVersion);
    out.Set("devToken", Value::MakeData(info.m_DeviceToken));
    out.SetNumber("listUpdatedTime", info.m_ListLastUpdatedTime);
    out.SetNumber("itemsUpdatedTime", info.m_ItemsLastUpdatedTime);
    out.Set("trackingData", info.m_TrackingData.IsDictionary() ? info.m_TrackingData : Value::MakeDictionary());
    out.SetText("country", info.m_Country);
    out.Set("eventsCounter", info.m_EventsCounter.IsDictionary() ? info.m_EventsCounter : Value::MakeDictionary());
    out.SetText("bundle_Id", info.m_BundleId);
    out.SetText("vnuid", info.m_VNUID);
    // Written for the format's sake: DecodeCoreUserInfo sets the hardware id back to 0 whatever
    // stands here.
    SetDecimal(out, "hwid", info.m_iHWID);
    SetDecimal(out, "pvqId", info.m_iPVQId);
    SetDecimal(out, "appProdId", info.m_iAppProdId);
    SetDecimal(out, "appSellId", info.m_iAppSellId);
    SetFlag(out, "marketOpt", info.m_bMarketOpt);
    SetFlag(out, "registered", info.m_bUserRegistered);
    SetFlag(out, "userLoggingDisabled", info.m_bUserLoggingDisabled);
    SetFlag(out, "appLoggingDisabled", info.m_bAppLoggingDisabled);
    out.Set("disabledEvents", info.m_DisabledEvents.IsArray() ? info.m_DisabledEvents : Value::MakeArray());
    Value messages = Value::MakeArray();
    if (info.m_Messages.IsArray()) {
        // The round trip through IAMessage drops keys it does not know and puts the plain message
        // class on each entry.
        for (const Value& queued : info.m_Messages.Elements())
            messages.Append(ArchiveIAMessage(UnarchiveIAMessage(queued)));
    }
    out.Set("messages", std::move(messages));
    out.Set("excludedMessages", info.m_ExcludedMessageIds.IsArray() ? info.m_ExcludedMessageIds : Value::MakeArray());
    out.SetText("ruckusGamecode", info.m_RuckusGameCode);
    out.SetText("facebookAppId", info.m_FacebookAppId);
    out.SetText("deviceId", info.m_DeviceId);
    return out;
}

// Everything is read into a local first and moved to the caller's object as the last step, so an
// early return leaves that object as it was. A new field has to be added here and in
// EncodeCoreUserInfo under the same key.
bool DecodeCoreUserInfo(const Value& archived, CoreUserInfo& info)
{
    // The keys are the older versions' (their reader reads both forms of
    // numbers and flags); what changed since is applied after.
    CoreUserInfo decoded;
    std::string passcode;
    if (!DecodeLegacyUserInfo(archived, decoded, &passcode))
        return false;
    if (!passcode.empty()) {
        std::optional<qf::CString> opened = qf::SealedText::Open(qf::CString(passcode.c_str()));
        // A password that does not open costs only itself: decoding goes on and still returns
        // true.
        decoded.m_Password = opened ? std::string(opened->c_str()) : std::string();
    }
    // A hardware id is never carried over a restart: the director issues
    // it afresh.
    decoded.m_iHWID = 0;
    decoded.m_TrackingData = ObjectAt(archived, "trackingData", Value::MakeDictionary());
    decoded.m_EventsCounter = ObjectAt(archived, "eventsCounter", Value::MakeDictionary());
    decoded.m_DisabledEvents = ObjectAt(archived, "disabledEvents", Value::MakeArray());
    decoded.m_ExcludedMessageIds = ObjectAt(archived, "excludedMessages", Value::MakeArray());
    // Every queued message is rebuilt as a plain one, whatever class wrote it.
    decoded.m_Messages = Value::MakeArray();
    // Held in a local because ObjectAt returns by value and the elements have to live as long as
    // the loop.
    const Value messages = ObjectAt(archived, "messages", Value::MakeArray());
    for (const Value& queued : messages.Elements()) {
        // Entries that are not dictionaries are dropped rather than turned into empty messages
        // with id 0.
        if (queued.IsDictionary())
            decoded.m_Messages.Append(ArchiveIAMessage(UnarchiveIAMessage(queued)));
    }
    decoded.m_DeviceId = archived.TextOf("deviceId");
    info = std::move(decoded);
    return true;
}

// The exclusion is checked before the queue, so a finished message stays away when it is sent
// again: after FinishMessage with id 7, adding a message with id 7 returns false.
bool AddMessage(CoreUserInfo& info, const IAMessage& message)
{
    if (IsExcluded(info, message.mID))
        return false;
    // Has to come before the walk and the append, which both need an array.
    if (!info.m_Messages.IsArray())
        info.m_Messages = Value::MakeArray();
    for (const Value& queued : info.m_Messages.Elements()) {
        if (IsMessageId(queued, message.mID))
            return false;
    }
    info.m_Messages.Append(ArchiveIAMessage(message));
    return true;
}

// The message is copied out and stays queued; repeated calls give the same one until FinishMessage
// removes it.
std::optional<IAMessage> FirstMessage(const CoreUserInfo& info)
{
    const Value* first = info.m_Messages.At(0);
    if (!first)
        return std::nullopt;
    return UnarchiveIAMessage(*first);
}

// Rebuilds the queue without the id, keeping the order of the rest and dropping each entry that
// carries it. The id is excluded even when no such message was queued.
void FinishMessage(CoreUserInfo& info, int messageId)
{
    Value kept = Value::MakeArray();
    if (info.m_Messages.IsArray()) {
        for (const Value& queued : info.m_Messages.Elements()) {
            if (!IsMessageId(queued, messageId))
                kept.Append(queued);
        }
    }
    info.m_Messages = std::move(kept);
    if (!info.m_ExcludedMessageIds.IsArray())
        info.m_ExcludedMessageIds = Value::MakeArray();
    // Keeps each id in the list once, so finishing the same message again does not make the
    // archive grow.
    if (!IsExcluded(info, messageId))
        info.m_ExcludedMessageIds.Append(Value::MakeNumber(messageId));
}

// A number 900 is stored as "900". A null value does not clear the id but stores the text
// "(null)".
void assignSignedOutVNID(CoreUserInfo& info, const Value& value)
{
    info.m_VNUID = DescriptionOf(value);
}

} // namespace zorb
