// The ad-tracking list, its switches, its file and the upload's body.
#include "zorb/core/AdTracking.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ValueArchive.h"

#include "qf/Platform.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zorb {

namespace {

// "FR" of "fr_FR.UTF-8"; empty when the locale names no country.
std::string LocaleCountry()
{
    // The first variable that is set and not empty decides alone. With LC_ALL "C" and LANG
    // "fr_FR.UTF-8" the result is empty, because "C" has no underscore and LANG is not reached.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* locale = std::getenv(name);
        if (!locale || !*locale)
            continue;
        const std::string text(locale);
        const size_t underscore = text.find('_');
        if (underscore == std::string::npos)
            return std::string();
        // For "fr_FR.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 characters
        // are taken: "FR". Without a "." or "@" the search gives npos, and substr cuts the huge
        // count at the end of the text.
        return text.substr(underscore + 1, text.find_first_of(".@", underscore) - underscore - 1);
    }
    return std::string();
}

// Text that is no number parses as 0 and so gives an empty result, as do "nan" and infinities.
// "1.5" becomes "1.50".
std::string PriceText(const std::string& price)
{
    const double value = std::strtod(price.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) < 0.00001)
        return std::string();
    char text[64];
    // snprintf cuts an overlong number to the buffer and still terminates it.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// DecodeAdEvents reads this layout back, so the key names must stay the same in both. A value is
// written only together with its key type; a key type without a value gets an empty text.
Value EventArchive(const AdTrackingEvent& event)
{
    Value archived = Value::MakeDictionary();
    archived.SetText("type", IntToNSString(event.mType));
    archived.SetText("name", event.mName);
    if (event.mKeyType01) {
        archived.SetText("keyType01", *event.mKeyType01);
        archived.SetText("keyValue01", event.mKeyValue01.value_or(std::string()));
    }
    if (event.mKeyType02) {
        archived.SetText("keyType02", *event.mKeyType02);
        archived.SetText("keyValue02", event.mKeyValue02.value_or(std::string()));
    }
    archived.SetNumber("timestamp", double(event.mTimestamp));
    return archived;
}

// Keeps a missing entry apart from an empty text, which TextOf would merge. An entry of another
// kind counts as missing.
std::optional<std::string> OptionalText(const Value& archived, const char* key)
{
    const Value* value = archived.Find(key);
    if (!value || !value->IsText())
        return std::nullopt;
    return value->AsText();
}

} // namespace

AdTrackingDevice ReadAdTrackingDevice()
{
    AdTrackingDevice device;
    device.bundleId = ApplicationProperty("CFBundleIdentifier");
    device.appName = ApplicationProperty("CFBundleDisplayName");
    device.appVersion = ApplicationProperty("CFBundleVersion");
    struct utsname system {};
    // When uname fails, both system fields stay empty and the upload carries them as empty texts.
    if (uname(&system) == 0) {
        device.systemName = system.sysname;
        device.systemVersion = system.release;
    }
    device.deviceType = GetHardwareVersion();
    device.countryCode = LocaleCountry();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    // tm_gmtoff is in seconds east of UTC, daylight saving included, so it can change between two
    // uploads.
    if (localtime_r(&now, &local)) {
        device.timezone = local.tm_zone ? local.tm_zone : "";
        device.gmtOffset = local.tm_gmtoff;
    }
    device.advertiserID = ApplicationProperty("AdvertisingIdentifier");
    const std::string tracking = ApplicationProperty("AdvertisingTrackingEnabled");
    // Just these three spellings switch tracking on. Anything else, a missing property included,
    // leaves it off, and prepareEventsData then withholds the advertising identifier.
    device.advertisingTrackingEnabled = tracking == "1" || tracking == "true" || tracking == "YES";
    const std::string facebook = ApplicationProperty("FacebookAppID");
    // Left unset rather than set to an empty text, since prepareEventsData sends the field
    // whenever the optional holds a value.
    if (!facebook.empty())
        device.fbAppId = facebook;
    device.macAddress = CoreController::Get().getMACAddress(true);
    return device;
}

// Serials stay 0 here; Reload hands them out afterwards. A caller that adds these events to the
// tracker some other way must number them too, or clearAdEvents could not tell them apart.
std::vector<AdTrackingEvent> DecodeAdEvents(const std::vector<uint8_t>& bytes)
{
    std::vector<AdTrackingEvent> events;
    Value list;
    if (bytes.empty() || !UnarchiveValue(bytes.data(), bytes.size(), list) || !list.IsArray())
        return events;
    for (const Value& archived : list.Elements()) {
        // Counts the events accepted so far, not the entries read, so malformed entries do not use
        // up any of the 50 places.
        if (events.size() == AdTracking::kMaxEvents)
            break;
        if (!archived.IsDictionary() || !archived.Find("type"))
            continue;
        AdTrackingEvent event;
        event.mType = IntOf(archived.Find("type"));
        event.mName = archived.TextOf("name");
        event.mKeyType01 = OptionalText(archived, "keyType01");
        // A value without its key type is dropped, which keeps the pairing that EventArchive
        // writes.
        event.mKeyValue01 = event.mKeyType01 ? OptionalText(archived, "keyValue01") : std::nullopt;
        event.mKeyType02 = OptionalText(archived, "keyType02");
        event.mKeyValue02 = event.mKeyType02 ? OptionalText(archived, "keyValue02") : std::nullopt;
        const Value* timestamp = archived.Find("timestamp");
        const double seconds = timestamp ? timestamp->AsNumber() : 0;
        // The limit is 2^53, up to which a double holds every whole second exactly. Converting a
        // double that does not fit the integer type is undefined, so larger values become 0; NaN
        // fails the comparison and becomes 0 as well.
        event.mTimestamp = std::fabs(seconds) <= 9007199254740992.0 ? std::time_t(seconds) : 0;
        events.push_back(std::move(event));
    }
    return events;
}

AdTracking& AdTracking::sharedInstance()
{
    static AdTracking tracker;
    return tracker;
}

AdTracking::AdTracking()
{
    Reload();
    // Kept as the fallback for an upload whose device facts have no address.
    mMACAddress = CoreController::Get().getMACAddress(true);
}

void AdTracking::Reload()
{
    mAdEventsDisabled = false;
    mDisabledEventsList.clear();
    // The sent marks go with the old list, so an upload still under way across a reload removes
    // nothing when it succeeds.
    mSentSerials.clear();
    mEventsList.clear();
    if (const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kFileName, false)) {
        mEventsList = DecodeAdEvents(*bytes);
        if (mEventsList.empty() && !bytes->empty())
            PRINT_LOG("AdTracking: the stored events could not be read; starting with none.");
    }
    // mNextSerial is not set back on a reload, so the events get numbers no earlier event of this
    // run had.
    for (AdTrackingEvent& event : mEventsList)
        event.mSerial = mNextSerial++;
}

// The service lists types as texts, so the number is compared in text form: 105 matches "105" but
// not "0105".
bool AdTracking::IsDisabled(int type) const
{
    if (mAdEventsDisabled)
        return true;
    const std::string text = IntToNSString(type);
    return std::find(mDisabledEventsList.begin(), mDisabledEventsList.end(), text) != mDisabledEventsList.end();
}

void AdTracking::Record(int type, const std::string& name, std::optional<std::string> keyType01,
                        std::optional<std::string> keyValue01, std::optional<std::string> keyType02,
                        std::optional<std::string> keyValue02)
{
    if (IsDisabled(type))
        return;
    // A full list keeps its oldest events and refuses the new one. The disabled check comes first,
    // so a switched-off type does not log a drop.
    if (mEventsList.size() >= kMaxEvents) {
        PRINT_LOG("AdTracking: " + IntToNSString(int(kMaxEvents)) + " events wait already; " + name +
                  " is dropped.");
        return;
    }
    AdTrackingEvent event;
    event.mType = type;
    event.mName = name;
    event.mKeyType01 = std::move(keyType01);
    event.mKeyValue01 = std::move(keyValue01);
    event.mKeyType02 = std::move(keyType02);
    event.mKeyValue02 = std::move(keyValue02);
    event.mTimestamp = std::time(nullptr);
    // The serial identifies the event for clearAdEvents even after events before it have been
    // removed and its position has changed.
    event.mSerial = mNextSerial++;
    mEventsList.push_back(std::move(event));
}

// The opt-out is tested for the two launch types alone; another type passed here goes straight on
// to Record, where the service's switches still apply.
void AdTracking::trackAppStart(int type, const std::string& name)
{
    // The player's opt-out of usage sharing covers launches too.
    if ((type == 101 || type == 102) && mtxUserInfo().m_bUserLoggingDisabled)
        return;
    Record(type, name);
}

void AdTracking::trackAppResume(const std::string& name)
{
    Record(103, name);
}

void AdTracking::trackUserRegistered(const std::string& userName)
{
    Record(104, "Registration", std::string("username"), userName);
}

// The second pair is recorded even when PriceText gives an empty text, so a free item's upload has
// "fvalue" with an empty value instead of lacking the pair.
void AdTracking::trackItemPurchased(const std::string& currencyCode, const std::string& price)
{
    Record(105, "Purchase", std::string("tvalue"), currencyCode, std::string("fvalue"), PriceText(price));
}

// Reads the device facts again for each body, so a changed tracking setting or time zone takes
// effect with the next upload.
std::string AdTracking::prepareEventsData()
{
    return prepareEventsData(ReadAdTrackingDevice());
}

// Besides building the text this marks every waiting event as sent, so it must be called for a
// body that really goes out: a later clearAdEvents removes whatever the latest call put in.
std::string AdTracking::prepareEventsData(const AdTrackingDevice& device)
{
    Value body = Value::MakeDictionary();
    body.SetText("bundleId", device.bundleId);
    body.SetText("sellId", IntToNSString(GetAppSellIdImmediate()));
    body.SetText("appName", device.appName);
    body.SetText("appVersion", device.appVersion);
    // Needs both the switch and an identifier from the controller; otherwise the key is left out
    // altogether.
    if (UseUdid())
        if (const std::optional<std::string> udid = CoreController::Get().getUDID())
            body.SetText("deviceNativeId", *udid);
    body.SetText("deviceId", CoreController::Get().GetDeviceId());
    body.SetText("systemName", device.systemName);
    body.SetText("systemVersion", device.systemVersion);
    body.SetText("deviceType", device.deviceType);
    body.SetText("countryCode", device.countryCode);
    body.SetText("appLanguage", GetLanguage());
    body.SetText("timezone", device.timezone);
    body.SetText("gmtOffset", std::to_string(device.gmtOffset));
    body.SetText("now_timestamp", GetUTCDateINStringFormat(std::time(nullptr)));
    PRINT_LOG("AdvertisingTrackingEnabled(" + IntToNSString(device.advertisingTrackingEnabled ? 1 : 0) + ")");
    // Both conditions are needed, so neither an empty identifier nor one the player's setting
    // forbids gets into the body.
    if (device.advertisingTrackingEnabled && !device.advertiserID.empty())
        body.SetText("advertiserID", device.advertiserID);
    if (device.fbAppId) {
        body.SetText("fbAppId", *device.fbAppId);
        PRINT_LOG("Facebook App ID::" + *device.fbAppId);
    } else {
        PRINT_LOG("Cannot find Facebook App ID from main info plist for S2S");
    }
    // With the switch on the key is present even if both addresses are empty.
    if (UseMacAddress())
        body.SetText("macAddress", device.macAddress.empty() ? mMACAddress : device.macAddress);

    Value events = Value::MakeArray();
    // The marks describe the newest body only. Every body takes the whole waiting list, so events
    // from an earlier, failed upload are marked again here.
    mSentSerials.clear();
    for (const AdTrackingEvent& event : mEventsList) {
        Value object = Value::MakeDictionary();
        object.SetText("eventType", IntToNSString(event.mType));
        object.SetText("eventName", event.mName);
        object.SetText("timestamp", GetUTCDateINStringFormat(event.mTimestamp));
        if (event.mKeyType01) {
            object.SetText("eventKeyType01", *event.mKeyType01);
            object.SetText("eventKeyValue01", event.mKeyValue01.value_or(std::string()));
        }
        if (event.mKeyType02) {
            object.SetText("eventKeyType02", *event.mKeyType02);
            object.SetText("eventKeyValue02", event.mKeyValue02.value_or(std::string()));
        }
        events.Append(std::move(object));
        mSentSerials.insert(event.mSerial);
    }
    body.Set("adEvents", std::move(events));
    return MTX_DictionaryToPostData(body);
}

// Goes by serial and not by count, because setDisabledEvents may have removed some of the sent
// events meanwhile. If serials 1 and 2 were sent, 1 was switched off and 3 was recorded later,
// this removes 2 and keeps 3. Emptying the marks makes a second call do nothing.
void AdTracking::clearAdEvents()
{
    std::erase_if(mEventsList, [this](const AdTrackingEvent& event) { return mSentSerials.count(event.mSerial) > 0; });
    mSentSerials.clear();
}

// The new switches replace the old ones and are not merged: a null or non-array list turns every
// listed type back on.
void AdTracking::setDisabledEvents(bool allOff, const Value* events)
{
    // Turning everything off only stops Record. Events already waiting stay in the list and can
    // still be uploaded.
    mAdEventsDisabled = allOff;
    mDisabledEventsList.clear();
    if (events && events->IsArray())
        for (const Value& type : events->Elements())
            mDisabledEventsList.push_back(CheckNullString(&type));
    // Marks of events removed here may stay in mSentSerials; they match nothing later because
    // serials are not used twice.
    std::erase_if(mEventsList, [this](const AdTrackingEvent& event) {
        const std::string text = IntToNSString(event.mType);
        return std::find(mDisabledEventsList.begin(), mDisabledEventsList.end(), text) != mDisabledEventsList.end();
    });
}

void AdTracking::ApplyEventPostingRules(const Value& answer)
{
    // Returning before any change keeps the current switches when the request failed.
    if (!answer.IsDictionary() || !answer.TextOf("errorCode").empty())
        return;
    // The flag may come as a boolean or as a number, where nonzero means off. An answer without it
    // counts as "not off", so it switches tracking on again after an earlier "all off".
    const Value* allOff = answer.Find("adEventsDisabled");
    bool off = false;
    if (allOff)
        off = allOff->GetKind() == Value::Kind::Bool ? allOff->AsBool() : IntOf(allOff) != 0;
    setDisabledEvents(off, answer.Find("disabledAdEvents"));
}

bool AdTracking::saveAdEvents()
{
    Value list = Value::MakeArray();
    for (const AdTrackingEvent& event : mEventsList)
        list.Append(EventArchive(event));
    const std::vector<uint8_t> bytes = ArchiveValue(list);
    // An archive that came out empty is not saved, so the previous file is left as it was and the
    // caller gets false.
    return !bytes.empty() && SavePreferences(bytes, kFileName, false, false);
}

void InstallAdTracking()
{
    // The tracker is fetched inside the check, so it is made, and its file read, when the check
    // first runs and not at installation.
    SetAdTrackingHasEvents([] { return AdTracking::sharedInstance().areThereEventsToPost(); });
}

} // namespace zorb
