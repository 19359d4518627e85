// Install and engagement events (launches, resumes, registrations,
// purchases) for the tracking service's server-to-server upload: a short
// list kept across runs in "adtrackingevents", filtered by the service's
// switches, and the upload's body. Main thread only, like the rest of the
// core.
#pragma once

#include "zorb/core/Value.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorb {

struct AdTrackingEvent {
    int mType = 0;
    std::string mName;
    std::optional<std::string> mKeyType01;
    std::optional<std::string> mKeyValue01;
    std::optional<std::string> mKeyType02;
    std::optional<std::string> mKeyValue02;
    std::time_t mTimestamp = 0;
    // Which upload took the event (this run only, never archived).
    uint64_t mSerial = 0;
};

// What the upload says of the application and the device.
struct AdTrackingDevice {
    std::string bundleId;
    std::string appName;
    std::string appVersion;
    std::string systemName;
    std::string systemVersion;
    std::string deviceType;
    std::string countryCode;
    std::string timezone;
    long gmtOffset = 0;
    // The advertising identifier of the platform's settings (none by
    // default); sent only while the player's tracking setting allows it.
    std::string advertiserID;
    bool advertisingTrackingEnabled = false;
    std::optional<std::string> fbAppId;
    // The device's link-layer address, hashed, or empty.
    std::string macAddress;
};
// The facts of this machine and the application's properties
// ("CFBundleIdentifier", "CFBundleDisplayName", "CFBundleVersion",
// "FacebookAppID", "AdvertisingIdentifier", "AdvertisingTrackingEnabled").
AdTrackingDevice ReadAdTrackingDevice();

class AdTracking {
public:
    static constexpr size_t kMaxEvents = 50;
    static constexpr const char* kFileName = "adtrackingevents";

    // The tracker, made on first use with the list read from its file.
    static AdTracking& sharedInstance();

    // Types 101 and 102 are launches; like all telemetry they are not
    // recorded while the player has opted out of usage sharing.
    void trackAppStart(int type, const std::string& name);
    void trackAppResume(const std::string& name);
    void trackUserRegistered(const std::string& userName);
    // "fvalue" is the price with two decimals, or empty for a price of 0.
    void trackItemPurchased(const std::string& currencyCode, const std::string& price);

    bool areThereEventsToPost() const { return !mEventsList.empty(); }
    // The upload's JSON body for the waiting events; remembers which events
    // it holds, for clearAdEvents.
    std::string prepareEventsData();
    std::string prepareEventsData(const AdTrackingDevice& device);
    // After a successful upload: removes the events the last body held, so
    // events recorded while it was on its way wait for the next one.
    void clearAdEvents();
    // The service's switches: all types off, or the listed type texts off
    // (removed from the waiting events at once).
    void setDisabledEvents(bool allOff, const Value* events);
    // The answer of the posting rules request; an error answer changes
    // nothing.
    void ApplyEventPostingRules(const Value& answer);
    // Writes the list (also an empty one) to "adtrackingevents"; false when
    // it could not be written.
    bool saveAdEvents();

    const std::vector<AdTrackingEvent>& Events() const { return mEventsList; }
    bool AreAdEventsDisabled() const { return mAdEventsDisabled; }
    // Reads the list from its file again and turns every type back on, as a
    // new run starts.
    void Reload();

private:
    AdTracking();
    void Record(int type, const std::string& name, std::optional<std::string> keyType01 = {},
                std::optional<std::string> keyValue01 = {}, std::optional<std::string> keyType02 = {},
                std::optional<std::string> keyValue02 = {});
    bool IsDisabled(int type) const;

    bool mAdEventsDisabled = false;
    std::vector<AdTrackingEvent> mEventsList;
    std::vector<std::string> mDisabledEventsList;
    std::string mMACAddress;
    uint64_t mNextSerial = 1;
    std::set<uint64_t> mSentSerials;
};

// The stored list's events (at most kMaxEvents, malformed entries left out)
// from an archive's bytes; empty for bytes that are no such archive.
std::vector<AdTrackingEvent> DecodeAdEvents(const std::vector<uint8_t>& bytes);

// Installs the tracker as the controller's "events waiting" check.
void InstallAdTracking();

} // namespace zorb
