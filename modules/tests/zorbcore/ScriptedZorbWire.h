// Test fakes of the SDK core's outside: a wire that answers each core state
// as the test scripted it (or never), and a sink that records every event
// that leaves the core, with a headless main thread on a hand-moved clock.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbWire.h"

#include "qf/MainThreadQueue.h"
#include "zorb/core/Preferences.h"

#include "TestSupport.h"

#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zt {

class ScriptedZorbWire : public zorb::IZorbWire {
public:
    struct Answer {
        int event = 0;
        zorb::Value data;
    };
    // State → its answer; a state without one is never answered.
    std::map<int, Answer> answers;
    // State → answers taken one per request before `answers` is looked at,
    // for chains that send the same state again (retries).
    std::map<int, std::deque<Answer>> answersInOrder;
    // The records handed to the network, in order.
    std::vector<zorb::Value> sent;
    uint64_t freeSpace = uint64_t(1) << 30;
    bool appStartPaused = false;
    int appStartPendingRequestId = -1;
    zorb::DownloadProgress progress;
    // Sends are refused (the record stays queued) while set.
    bool refuseSends = false;
    // The request ids a cancel was asked for, in order.
    std::vector<int> cancelled;

    // Built records take "url" and "postData" from the global parameters.
    void PrepareAndQueueRequest(int requestId, const zorb::Value* /*parameters*/) override
    {
        zorb::CoreController& controller = zorb::CoreController::Get();
        const zorb::Value& params = zorb::GetGlobalRequestParams();
        zorb::Value record = zorb::Value::MakeDictionary();
        record.SetText("requestId", std::to_string(requestId));
        record.SetText("currState", std::to_string(controller.iCurrState));
        record.SetText("moduleId", "0");
        record.SetText("url", params.TextOf("url"));
        if (const zorb::Value* body = params.Find("postData"))
            record.Set("postData", *body);
        controller.addRequestWithDictionary(std::move(record));
    }
    // As the request engine does, the requests that hold the queue pause it
    // until their answer has been handed on.
    bool SendQueuedRequest(zorb::Value& record) override
    {
        if (refuseSends)
            return false;
        // The wire marks what it sent; the queue must not mind.
        record.SetText("sentBy", "wire");
        sent.push_back(record);
        int state = zorb::IntOf(record.Find("currState"));
        for (int holding : {1, 3, 4, 5, 8, 52, 81, 82})
            if (state == holding)
                zorb::CoreController::Get().pausePendingRequests();
        const Answer* answer = nullptr;
        Answer next;
        auto inOrder = answersInOrder.find(state);
        if (inOrder != answersInOrder.end() && !inOrder->second.empty()) {
            next = std::move(inOrder->second.front());
            inOrder->second.pop_front();
            answer = &next;
        } else if (auto fixed = answers.find(state); fixed != answers.end()) {
            answer = &fixed->second;
        }
        if (answer) {
            zorb::Value response = zorb::Value::MakeDictionary();
            response.SetText("requestId", record.TextOf("requestId"));
            response.SetNumber("event", answer->event);
            response.Set("data", answer->data);
            zorb::CoreController::Get().responseQ.push_back(std::move(response));
        }
        return true;
    }
    bool SendQueuedResponse(zorb::Value& response) override
    {
        const zorb::Value* data = response.Find("data");
        zorb::CoreController::Get().unpausePendingRequests();
        zorb::MTX_Events_Send_By_CRManager(zorb::IntOf(response.Find("event")), zorb::IntOf(response.Find("requestId")),
                                           data ? *data : zorb::Value(), false);
        return true;
    }
    // Every request is answered as it is sent, so none is running when a
    // cancel comes: it goes to the chain of that id, as the wire does.
    void CancelNetworkRequest(int requestId) override
    {
        cancelled.push_back(requestId);
        zorb::ChainedRequestManager::getInstance().cancelChainedRequest(requestId);
    }
    // "W", "G" or "N" (no network), as the test sets it.
    std::string networkType = "W";
    std::string GetNetworkConnectionType() override { return networkType; }
    uint64_t getFreeSpace() override { return freeSpace; }
    std::optional<std::string> GetKeyChainDeviceId() override { return std::nullopt; }
    bool StoreKeyChainDeviceId(const std::string&) override { return true; }
    void RemoveKeyChainDeviceId() override {}
    bool IsAppStartInPausedPhase() override { return appStartPaused; }
    int GetAppStartPendingRequestId() override { return appStartPendingRequestId; }
    zorb::DownloadProgress GetDownloadProgress() override { return progress; }

    std::vector<int> SentStates() const
    {
        std::vector<int> states;
        for (const zorb::Value& record : sent)
            states.push_back(zorb::IntOf(record.Find("currState")));
        return states;
    }
};

class RecordingZorbSink : public zorb::IZorbEventSink {
public:
    struct Event {
        char route;  // 'o' owner, 'a' all owners, 'g' game
        int event;
        int requestId;
        zorb::Value data;
        bool operator==(const Event& other) const
        {
            return route == other.route && event == other.event && requestId == other.requestId;
        }
        friend void PrintTo(const Event& e, std::ostream* out)
        {
            *out << e.route << ' ' << e.event << " id " << e.requestId;
        }
    };
    std::vector<Event> events;

    void Dispatch(int event, int requestId, const zorb::Value& data) override
    {
        events.push_back({'o', event, requestId, data});
    }
    void DispatchToAll(int event, int requestId, const zorb::Value& data) override
    {
        events.push_back({'a', event, requestId, data});
    }
    void SendGameEvent(int event, int requestId, const zorb::Value& data) override
    {
        events.push_back({'g', event, requestId, data});
    }
};

// The core on a headless main thread: a fresh controller, bookkeeping and
// chain manager, the scripted wire and the recording sink installed, and a
// clock that moves only when the test says.
// The SDK's reduced store mode switched for a test and put back afterwards.
struct ReducedStoreMode {
    zorb::SdkConfiguration saved = zorb::GetSdkConfiguration();
    explicit ReducedStoreMode(bool on)
    {
        zorb::SdkConfiguration configuration = saved;
        configuration.m_MinimizeMode = on;
        zorb::ApplySdkConfiguration(configuration);
    }
    ~ReducedStoreMode() { zorb::ApplySdkConfiguration(saved); }
};

class ZorbCoreHarness {
public:
    ScriptedZorbWire wire;
    RecordingZorbSink sink;
    double now = 1000;

    ZorbCoreHarness() : ZorbCoreHarness(zt::MakeTempDir("zorb-core")) {}
    // The SDK's folders under `root`.
    explicit ZorbCoreHarness(const std::string& root)
    {
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();
        queue.SetClock([this] { return now; });
        zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
        // The switches an earlier test learned live in memory, not in the
        // fresh folders.
        zorb::ResetDefensiveSwitches();
        zorb::SetZorbWire(&wire);
        // Chains left from before (the process's lazy start among them) end
        // before the recorder listens: their endings are not this test's.
        zorb::ChainedRequestManager::destroyInstance();
        zorb::SetZorbEventSink(&sink);
        zorb::ResetRequestBookkeeping();
        zorb::mtxUserInfo() = zorb::CoreUserInfo();
        zorb::mtxUserInfo().m_iHWID = 77;
        zorb::coreGlobals() = zorb::CoreGlobals();
        // An earlier test's forced post and the process's first request for
        // the event filters are not this test's.
        zorb::forcePosting() = false;
        zorb::refreshEventFilters() = false;
        zorb::CoreController& controller = zorb::CoreController::Get();
        controller.bForcePostEventsData = false;
        controller.dEventsSendStartTime = 0;
        controller.dTimeIntervalForEventsSending = 0;
        controller.dMaxEventsCache = 0;
        controller.mSessionStartedTime.reset();
        zorb::lastEventTypeId() = 0;
        controller.StopMTXTimer();
        controller.Start(3);
        controller.mVNDeviceId = "ABC123";
    }
    ~ZorbCoreHarness()
    {
        zorb::CoreController::Get().StopMTXTimer();
        zorb::ChainedRequestManager::destroyInstance();
        zorb::SetZorbEventSink(nullptr);
        zorb::SetZorbWire(nullptr);
        qf::MainThreadQueue::Get().SetClock({});
    }
    // Moves the clock and lets the main thread run what became due.
    void Advance(double seconds)
    {
        now += seconds;
        qf::MainThreadQueue::Get().Pump();
    }
    // Runs the controller's tick `count` times.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            zorb::CoreController::Get().Run();
    }
};

} // namespace zt
