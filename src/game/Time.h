// The game's notion of the current time: the device clock corrected by the
// back-end's offset (measured when the back-end's time is fetched) and by the
// save's time skip, with the wait for the back-end's time that blocks the
// game, and the calendar helpers of the game clock. Times are seconds since
// 1970 UTC. The clock reads may come from any thread; everything else runs on
// the game thread.
#pragma once

#include "qf/RefCounted.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace qf::ruckus {
class RuckusSession;
class RuckusRequestGetTime;
} // namespace qf::ruckus

namespace qf::app {

class ITimeLayer;

class Time {
public:
    Time();
    ~Time();
    Time(const Time&) = delete;
    Time& operator=(const Time&) = delete;

    static Time& Get() { return m_Time; }

    // --- reading the clock (any thread) ---

    // Device UTC minus the correction (the server and skip offsets, or
    // nothing while waiting for the server).
    int64_t NowUTC() const;
    int64_t NowUTC_unsafe() const { return NowUTC(); }
    // Device local time plus the loaded save's skip; the server offset and
    // the wait play no part.
    int64_t NowLocal() const;
    // Device Unix seconds minus both offsets, whatever the wait, as 32 bits.
    int32_t NowUnix() const;
    int32_t NowUnix_unsafe() const { return NowUnix(); }
    // The device's local time minus its UTC time, in seconds (the C
    // library's, so the TZ variable drives it).
    static int64_t GetTzOffset();
    static int64_t GetDayInSecs() { return 86400; }
    // The device's local time, uncorrected.
    int64_t DeviceLocal() const { return DeviceUTC() + GetTzOffset(); }
    // NowLocal at 00:00:00 of its day.
    int64_t GetStartOfDayLocal() const;
    // The start of the current week, Monday 00:00, in local seconds (as
    // NowLocal counts); a Sunday belongs to the week that began six days
    // before.
    int64_t GetStartOfWeekLocal() const;
    // `t` with the weekday set to Monday and the time of day to 00:00:00,
    // within the Sunday-to-Saturday week: a Sunday gives the next day.
    static int64_t GetStartOfWeekBefore(int64_t t);

    // --- the wait for the back-end's time (game thread) ---

    bool IsWaitingForServer() const { return m_WaitingForServer.load(); }
    void SetWaitingForServer(bool waiting) { m_WaitingForServer.store(waiting); }
    // The game scene runs its load step before it updates again.
    bool IsLoadPending() const { return m_LoadPending.load(); }
    void SetLoadPending(bool pending) { m_LoadPending.store(pending); }

    // Asks the back-end for its time (replacing any outstanding request) and
    // starts a content-update run; sets the load-pending flag.
    void RequestUpdateFromServer();
    // The same, after setting the waiting-for-server flag.
    void UpdateFromServerRequired();
    // One connecting step: ends the wait when the answer (and the content
    // update) is in, or shows the waiting screen. `callback` (may be empty)
    // runs when the wait ends well.
    void ShowConnectingLayer(const std::function<void()>& callback, int frameMilliseconds);
    // The next connecting step ends the wait at once (developer cheat).
    void SkipTimeLayer() { m_Skip = true; }
    bool HasOutstandingRequest() const { return static_cast<bool>(m_Request); }

    // The loaded save applies its pending skip; the skip offset follows it.
    void ApplyOffsetIncrement();

    // --- leaving and returning ---

    void TakeSnapshot();
    // Requests the back-end's time when the wall clock moved more than 10
    // seconds against the time that really passed since TakeSnapshot.
    void CheckSnapshot();
    bool HasSecondsElapsedSinceLastSnapshot(int seconds) const;
    int GetDesyncCount() const { return m_DesyncCount; }

    void RefreshDataUpdateCheats();

    // --- offsets ---

    // Device UTC minus the back-end's time, in seconds.
    int64_t GetServerOffset() const { return m_ServerOffset.load(); }
    void SetServerOffset(int64_t seconds) { m_ServerOffset.store(seconds); }
    // -60 times the save's skip minutes.
    int64_t GetSkipOffset() const { return m_SkipOffset.load(); }

    // Drops the back-end client, the request and the waiting screen.
    void Release();

    // --- the device clocks, fixed by tests ---

    // The device's UTC clock reads `seconds` until ClearFixedNowUTC.
    void SetFixedNowUTC(int64_t seconds);
    void ClearFixedNowUTC() { m_HasFixedNow.store(false); }
    // The monotonic clock reads `seconds` until ClearFixedMonotonic.
    void SetFixedMonotonicSeconds(int64_t seconds);
    void ClearFixedMonotonic() { m_HasFixedMonotonic = false; }

    // The game's server-synchronised clock.
    static Time m_Time;

private:
    int64_t DeviceUTC() const;
    int64_t MonotonicSeconds() const;
    int64_t Correction() const;
    // Whether the back-end's time (Unix seconds) lies within a year of the
    // device clock or of the loaded save's last save.
    bool IsBelievableAnswer(int64_t backEndSeconds) const;
    // Takes and shows the waiting screen unless one is held; offline, tells
    // it at once that the request failed.
    void HoldAndShowLayer();
    void EndWaitWithSuccess(const std::function<void()>& callback);
    void ReleaseLayer();

    bool m_Skip = false;
    std::shared_ptr<ruckus::RuckusSession> m_Client;
    Ref<ruckus::RuckusRequestGetTime> m_Request;
    std::atomic<int64_t> m_ServerOffset {0};
    std::atomic<int64_t> m_SkipOffset {0};
    ITimeLayer* m_Layer = nullptr;
    std::atomic<bool> m_WaitingForServer {false};
    std::atomic<bool> m_LoadPending {true};
    int64_t m_SnapshotTime = 0;
    int64_t m_SnapshotMonotonic = 0;
    int32_t m_WaitedMilliseconds = 0;
    int m_DesyncCount = 0;

    std::atomic<int64_t> m_FixedNow {0};
    std::atomic<bool> m_HasFixedNow {false};
    int64_t m_FixedMonotonic = 0;
    bool m_HasFixedMonotonic = false;
};

// True when the local date lies strictly between 2012-09-20 00:00:00 and
// 2013-09-01 00:00:00. The clock no longer lets this date turn a failed
// request into a success.
bool CheckDateForValidCertificate_HACK();

} // namespace qf::app
