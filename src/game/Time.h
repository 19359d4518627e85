// The game's clock: UTC seconds corrected by the offset to the server's time.
// Tests fix the time it answers.
#pragma once

#include <atomic>
#include <cstdint>

namespace qf::app {

class Time {
public:
    // The current UTC time in seconds plus the server offset; the fixed time
    // instead while one is set.
    int64_t NowUTC() const;

    // The start of the current week (Monday 00:00) in local time, as seconds
    // counted like NowUTC's.
    int64_t GetStartOfWeekLocal() const;
    // The device's current local time minus its current UTC time, in seconds
    // (the C library's, so the TZ variable drives it).
    static int64_t GetTzOffset();
    // Whether the clock still waits for the server's time; false unless set.
    bool IsWaitingForServer() const { return m_WaitingForServer.load(); }
    void SetWaitingForServer(bool waiting) { m_WaitingForServer.store(waiting); }

    // Server time minus local time, in seconds.
    void SetServerOffset(int64_t seconds) { m_ServerOffset.store(seconds); }
    // Makes NowUTC answer `seconds` until ClearFixedNowUTC.
    void SetFixedNowUTC(int64_t seconds);
    void ClearFixedNowUTC() { m_HasFixedNow.store(false); }

    // The game's server-synchronised clock.
    static Time m_Time;

private:
    std::atomic<int64_t> m_ServerOffset { 0 };
    std::atomic<int64_t> m_FixedNow { 0 };
    std::atomic<bool> m_HasFixedNow { false };
    std::atomic<bool> m_WaitingForServer { false };
};

} // namespace qf::app
