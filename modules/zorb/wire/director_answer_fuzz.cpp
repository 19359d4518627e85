// Any bytes through the director's answers (direction, sell-id status,
// switches, ad-tracking rules), the first byte picking which: ids and
// addresses of any kind are taken or refused, never a crash or a loop.
#include "zorb/wire/DirectorAnswer.h"
#include "zorb/wire/ResponseHandling.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ServerAddresses.h"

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
    static const int kStates[] = {zorb::MTX_STATE_GETHWID, zorb::MTX_STATE_GETSELLIDSTATUS,
                                  zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, zorb::MTX_STATE_ADTRACK_GET_STATUS,
                                  zorb::MTX_STATE_ADTRACK_POST_EVENTS};
    const int state = kStates[data[0] % 5];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    zorb::NetworkHandler_CallBack(state, body, body.size(), 9, 0, 0, "");
    zorb::CoreController::Get().requestsQ.clear();
    zorb::ResetServerAddresses("dev");
    return 0;
}
