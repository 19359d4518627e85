// The base of every transfer of the back-end client: flag bits that tell the
// worker how to treat the request, the request's state and libcurl error, the
// completion monitor pollers wait on, and the answer operations the worker
// calls. RuckusRequest<T> adds the typed completion callback that runs on the
// run-loop thread.
#pragma once

#include "qf/RefCounted.h"
#include "qf/ThreadMonitor.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace qf::ruckus {

class JSONNode;
class RequestBuilder;
class XMLNode;

class RuckusRequestBase : public RefCounted {
public:
    // How the worker treats a request.
    enum Flags : uint32_t {
        RequiresUser = 0x01,
        RequiresSessionKey = 0x02,
        RawResponse = 0x04,
        LocalOnly = 0x08,
        CancelQueueOnFailure = 0x10,
        NimboxRequest = 0x20,
        WantsHeaders = 0x40,
        JsonAnswer = 0x80,
        FreshConnection = 0x100,
    };
    // GetRequestResult's values.
    enum Result : int32_t {
        ResultPending = 0,
        ResultFailed = 1,
        ResultUnauthorised = 2,
        ResultSuccess = 3,
        ResultCancelled = 4,
    };
    // The completion monitor's values; only the worker moves it.
    enum Progress : int32_t {
        ProgressNew = 0,
        ProgressQueued = 1,
        ProgressRunning = 2,
        ProgressDone = 3,
    };

    explicit RuckusRequestBase(uint32_t flags) : m_Flags(flags) {}
    ~RuckusRequestBase() override = default;

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    ThreadMonitor& GetMonitor() { return m_Monitor; }
    // True once the worker has finished with the request (monitor done).
    bool IsDone() { return m_Monitor.Get() == ProgressDone; }
    int32_t GetRequestResult() const { return m_State.load(std::memory_order_acquire); }
    int32_t GetCurlError() const { return m_CurlError.load(std::memory_order_acquire); }

    // --- what the worker calls --------------------------------------------

    // Sets URL, method, body, headers and time-out for one transfer.
    virtual void CreateRequest(RequestBuilder& builder) = 0;
    virtual bool SetDocument(const XMLNode& node);
    virtual bool SetDocument(const JSONNode& node);
    virtual bool SetNimboxResponse(void* bytes, unsigned long length);
    // How many passes the worker makes, and the pause before each pass but
    // the first (and before the verdict), in seconds.
    virtual int GetRetryCount() const { return 3; }
    virtual float GetRetrySleep() const { return 1.0f; }
    virtual bool HasCallback() const = 0;
    virtual void InvokeCallback() = 0;
    virtual void ReceiveRawHeader(const char* bytes, unsigned long length);
    virtual void ReceiveRawData(const char* bytes, unsigned long length);
    // The state a raw answer's HTTP status gives.
    virtual int SetRawResponseCode(int status);
    virtual void SetCurlError(int code) { m_CurlError.store(code, std::memory_order_release); }

    // The worker's bookkeeping: the state, then (for pollers) the monitor.
    void SetRequestResult(int32_t state) { m_State.store(state, std::memory_order_release); }
    // Ends a request that never reaches the worker with `state`; its
    // callback is not run.
    void FinishWithoutTransfer(int32_t state);

private:
    const uint32_t m_Flags;
    ThreadMonitor m_Monitor {ProgressNew};
    std::atomic<int32_t> m_State {ResultPending};
    std::atomic<int32_t> m_CurlError {0};
};

// A request with a completion callback that takes the request itself.
template <class T>
class RuckusRequest : public RuckusRequestBase {
public:
    using Callback = std::function<void(T*)>;

    explicit RuckusRequest(uint32_t flags) : RuckusRequestBase(flags) {}

    // Set before the request is submitted; it runs once, on the run-loop
    // thread, after the request has finished (unless it was cancelled).
    void SetCallback(Callback callback) { m_Callback = std::move(callback); }
    bool HasCallback() const override { return static_cast<bool>(m_Callback); }
    void InvokeCallback() override
    {
        if (m_Callback)
            m_Callback(static_cast<T*>(this));
    }

private:
    Callback m_Callback;
};

} // namespace qf::ruckus
