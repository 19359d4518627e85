// The back-end's time, asked of its "/time" service: the answer's
// "epochMilliseconds" inside "Time" is the back-end's Unix time in
// milliseconds. Its monitor reaches kMonitorDone once it has finished; the
// game thread polls that and reads the status and the time after it.
#pragma once

#include "qf/MemoryBuffer.h"
#include "ruckus/RuckusRequestBase.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace qf::ruckus {

class RuckusRequestGetTime : public RuckusRequest<RuckusRequestGetTime> {
public:
    static constexpr int32_t kMonitorDone = ProgressDone;
    // GetStatus's values.
    static constexpr int32_t kStatusPending = ResultPending;
    static constexpr int32_t kStatusSucceeded = ResultSuccess;
    static constexpr int32_t kStatusFailed = ResultFailed;

    RuckusRequestGetTime();

    // The request's state: kStatusSucceeded once the answer held a time.
    int32_t GetStatus() const { return GetRequestResult(); }
    // The back-end's Unix time in milliseconds; read after a success.
    uint64_t GetEpochMilliseconds() const { return m_EpochMilliseconds; }
    // How long ago the time was read, in milliseconds: the game thread may
    // look at the answer much later, and the back-end's clock ran on
    // meanwhile. 0 before an answer was read.
    int64_t GetAnswerAgeMilliseconds() const;

    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;

    // Finishes a request answered without the worker: on success the body
    // in GetBufferForTransfer is read as the answer would be.
    void Settle(bool succeeded, long httpStatus, std::string failure);
    MemoryBuffer& GetBufferForTransfer() { return m_Answer; }

private:
    uint64_t m_EpochMilliseconds = 0;
    std::chrono::steady_clock::time_point m_ReadAt {};
    bool m_HasReadAt = false;
    MemoryBuffer m_Answer;
};

} // namespace qf::ruckus
