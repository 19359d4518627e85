// The worker of one back-end session: performs the session's requests one at
// a time through one libcurl handle, with passes, pauses and the
// authentication chain, and keeps finished requests until the run-loop tick
// runs their callbacks.
#pragma once

#include "qf/RefCounted.h"
#include "qf/ThreadLock.h"
#include "qf/ThreadMonitor.h"
#include "ruckus/RuckusRequestBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qf::ruckus {

class RuckusSession;
struct RuckusCurl;
struct RuckusSettings;

class RuckusThread {
public:
    // Starts the thread at once.
    RuckusThread(RuckusSession& session, const RuckusSettings& settings, const RuckusCurl& curl);
    // Stop, then waits for the thread: what was still queued is cancelled.
    ~RuckusThread();
    RuckusThread(const RuckusThread&) = delete;
    RuckusThread& operator=(const RuckusThread&) = delete;

    // Any thread. A session without a base address gets the server-address
    // request ahead of the first request of an empty queue.
    void Add(const Ref<RuckusRequestBase>& request);
    // Ends the loop at the next wake and aborts the transfer in flight.
    void Stop();
    // The run-loop thread: the finished requests' callbacks, in order, under
    // the worker's (recursive) lock, so that a callback may add requests.
    void FlushEvents();

private:
    void Run();
    void DoRequestFromQueue(RuckusRequestBase& request);
    int32_t DoRequest(RuckusRequestBase& request);
    int32_t DoDummyRequest(RuckusRequestBase& request);
    int32_t XMLParse(RuckusRequestBase& request);
    int32_t DoRequestAuthentication();
    int32_t DoRequestUserID();
    int32_t DoRequestSessionKey();
    // False when the worker was stopped meanwhile.
    bool Pause(float seconds);
    bool IsStopping() const { return !m_Running.load(); }

    static size_t ReceiveData(char* bytes, size_t size, size_t count, void* worker);
    static size_t ReceiveHeader(char* bytes, size_t size, size_t count, void* worker);

    ThreadLock m_Lock;
    ThreadMonitor m_Wake {0};
    std::atomic<bool> m_Running {true};
    // Pauses end early on Stop.
    std::mutex m_PauseLock;
    std::condition_variable m_PauseWake;
    RuckusSession& m_Session;
    const RuckusSettings& m_Settings;
    const RuckusCurl& m_Curl;
    void* m_Handle = nullptr;
    void* m_Multi = nullptr;
    const std::string m_ClientVersion;
    std::deque<Ref<RuckusRequestBase>> m_Queue;
    std::deque<Ref<RuckusRequestBase>> m_Finished;
    RuckusRequestBase* m_Current = nullptr;
    int64_t m_ReceivedBytes = 0;
    bool m_OverCap = false;
    std::vector<char> m_Receive;
    std::thread m_Thread;
};

// The text libcurl's trace shows of a header block, with the values of the
// secret headers ("rux_session_key", "rux_auth_params", "Content-MD5") as
// "***".
std::string MaskSecretHeaders(const std::string& text);

} // namespace qf::ruckus
