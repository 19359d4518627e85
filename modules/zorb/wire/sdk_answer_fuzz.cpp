// Any bytes as the body of a core state's answer through the engine's
// answer handling: the first byte picks the state, the rest is the body (not
// JSON, deep nesting, wrong kinds, huge numbers). Handling never crashes or
// loops, and the queue it may add to is emptied after each answer.
#include "zorb/wire/ResponseHandling.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qf::MainThreadQueue::Get().SetMainThread();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    const int state = data[0] % (zorb::MTX_STATE_GETVNDEVICEID + 1);
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    zorb::CoreController& controller = zorb::CoreController::Get();
    zorb::SetDownloadTypeForRequestId(7, data[0] % 3);
    controller.iTotalRestoredItems = 1;
    zorb::NetworkHandler_CallBack(state, body, body.size(), 7, 0x10000, 1, "pack");
    zorb::NetworkHandler_ErrorCallBack(state, 8, 0x10000, 1);
    controller.requestsQ.clear();
    controller.responseQ.clear();
    controller.iReturnState = 0;
    controller.bResponseInPending = false;
    zorb::RestoredItemsList() = zorb::Value::MakeArray();
    zorb::ClearDownloadTypes();
    return 0;
}
