// The back-end's time, asked of its "/time" service: a download request
// whose answer is read as the back-end's Unix time in milliseconds. Its
// monitor reaches kMonitorDone once it has finished; the game thread polls
// that and reads the status and the time after it.
#pragma once

#include "ruckus/URLResource.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace qf::ruckus {

class RuckusRequestGetTime : public URLResource {
public:
    static constexpr int32_t kMonitorDone = 3;
    // GetStatus's values.
    static constexpr int32_t kStatusPending = 0;
    static constexpr int32_t kStatusSucceeded = 3;
    static constexpr int32_t kStatusFailed = 4;

    explicit RuckusRequestGetTime(std::string url);

    // kStatusSucceeded once the answer held a time; kStatusFailed for any
    // failure (no answer, a status other than 200, no number in it).
    int32_t GetStatus() const;
    // The back-end's Unix time in milliseconds; read after a success.
    uint64_t GetEpochMilliseconds() const { return m_EpochMilliseconds; }
    // How long ago the time was read, in milliseconds: the game thread may
    // look at the answer much later, and the back-end's clock ran on
    // meanwhile. 0 before an answer was read.
    int64_t GetAnswerAgeMilliseconds() const;

    // The answer handler: reads the time out of a complete body. Public so
    // that the fuzz target can feed it bytes directly.
    bool ReadAnswer(std::string& failure) override;

private:
    uint64_t m_EpochMilliseconds = 0;
    std::chrono::steady_clock::time_point m_ReadAt {};
    bool m_HasReadAt = false;
};

} // namespace qf::ruckus
