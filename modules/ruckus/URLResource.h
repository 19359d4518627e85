// One download request of the back-end client: its URL, its response body and
// whether it has settled. The client's worker thread fills and settles it;
// the game thread tests the settled state without blocking and reads the body
// only after that.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/RefCounted.h"
#include "qf/ThreadMonitor.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace qf::ruckus {

class URLResource : public RefCounted {
public:
    enum class State : int32_t { Pending, Succeeded, Failed };
    // The monitor's conditions.
    static constexpr int32_t kMonitorPending = 0;
    static constexpr int32_t kMonitorSettled = 1;

    explicit URLResource(std::string url);

    const std::string& GetURL() const { return m_URL; }
    // The response body. Complete once the request has succeeded; empty after
    // a failure (a failed answer's body is never handed on).
    MemoryBuffer GetBuffer() const { return m_Buffer; }
    // Reaches kMonitorSettled (or the subclass's own condition) once the request has finished either way;
    // Wait on it to block, or test IsSettled.
    ThreadMonitor& GetMonitor() { return m_Monitor; }

    // Never blocks.
    bool IsSettled() const { return GetState() != State::Pending; }
    State GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsSucceeded() const { return GetState() == State::Succeeded; }
    // The answer's HTTP status; 0 when no answer arrived. Read once settled.
    long GetHttpStatus() const { return m_HttpStatus; }
    // Why the request failed, for logs; empty on success. Read once settled.
    const std::string& GetFailure() const { return m_Failure; }

    // --- the client's side ---------------------------------------------------

    // Where the body goes while the transfer runs.
    MemoryBuffer& GetBufferForTransfer() { return m_Buffer; }
    // Succeeded or failed, once. Later calls change nothing. A success whose
    // body ReadAnswer refuses settles as failed.
    void Settle(bool succeeded, long httpStatus, std::string failure);

protected:
    // A request whose monitor reaches `settledCondition` (instead of
    // kMonitorSettled) once it has finished.
    URLResource(std::string url, int32_t settledCondition);
    // Reads the complete body of a successful answer before the request is
    // published as settled; false (with the reason) makes it a failure. On
    // the thread that settles the request.
    virtual bool ReadAnswer(std::string& /*failure*/) { return true; }

private:
    const std::string m_URL;
    MemoryBuffer m_Buffer;
    long m_HttpStatus = 0;
    std::string m_Failure;
    std::atomic<State> m_State {State::Pending};
    const int32_t m_SettledCondition = kMonitorSettled;
    ThreadMonitor m_Monitor {kMonitorPending};
};

} // namespace qf::ruckus
