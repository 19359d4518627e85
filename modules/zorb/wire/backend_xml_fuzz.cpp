// Any bytes as the body of a game back-end answer: the first byte picks the
// state (54 to 70 but the custom request) and whether a leaderboard is being
// fetched, the rest is the body (not XML, entities, deep nesting, huge
// texts). Handling never crashes, never reads an outside file and always
// releases the response queue the friends' stats by list held.
#include "zorb/wire/BackEndAnswers.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ISocialInfo.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace backend_xml_fuzz {

void PrepareSocialInfo(zorb::ISocialInfo& social, bool gettingLeaderboard)
{
    social.friendsArray.clear();
    for (const char* id : {"c1", "c2", "c3"}) {
        zorb::SocialUser user;
        user.ruckusApplicationUserId = id;
        user.ruckusUserId = std::string("r") + (id + 1);
        social.friendsArray.push_back(user);
    }
    social.gettingLeaderboard = gettingLeaderboard;
    social.leaderboards = zorb::Value::MakeDictionary();
    social.friendsIdsQ = zorb::Value::MakeDictionary();
    social.friendsIdsQ.SetText("7", "f1");
}

} // namespace backend_xml_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qf::MainThreadQueue::Get().SetMainThread();
        zorb::CheckMTXController();
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;
    int state = zorb::MTX_STATE_GET_USER_INDIRECT + data[0] % 17;
    if (state == zorb::MTX_STATE_CUSTOM_RUCKUS_REQUEST)
        state = zorb::MTX_STATE_GET_RUCKUS_IDS;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    zorb::CoreController& controller = zorb::CoreController::Get();
    if (zorb::ISocialInfo* social = zorb::GetSocialInfo())
        backend_xml_fuzz::PrepareSocialInfo(*social, data[0] & 0x80);
    controller.bResponseInPending = true;
    zorb::SocialResponse_CallBack(state, body, 0, 7);
    if (state == zorb::MTX_STATE_POST_USER_LIST_STATS && controller.bResponseInPending)
        __builtin_trap();
    controller.requestsQ.clear();
    controller.responseQ.clear();
    controller.bResponseInPending = false;
    zorb::ChainedRequestManager::destroyInstance();
    return 0;
}
