// Any bytes as the answer body of every identity state, as the core hands it
// on (a JSON object as it parses, anything else as text under "data"), read
// by the module and passed through the event handling with a stale friend
// list, then the parked answers replayed once after a friend list and once
// after a failed one. Nothing may crash or hang.
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ValueJson.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/social/KotanEvents.h"
#include "zorb/social/VNMTX_KOTANModule.h"

#include "FuzzFolder.h"
#include "ScriptedZorbWire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace identity_answer_fuzz {

class FuzzSocial : public zorb::DefaultZorbSocial {
public:
    bool stale = true;
    bool MTXKOTAN_IsStarted() override { return true; }
    bool MTXKOTAN_IsLoggedIn() override { return true; }
    std::optional<std::string> MTXKOTAN_GetAuthTokenString() override { return std::string("token"); }
    bool isFriendListStale() override { return stale; }
    int MTXKOTAN_GetFriendIdListPrivate() override { return 7; }
    bool isIdInFriendsList(const std::string& nodusId) override { return nodusId.size() % 2 == 0; }
};

} // namespace identity_answer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace identity_answer_fuzz;
    static zt::FuzzFolder folder("identity-answer");
    static const bool started = (zorb::CheckMTXController(), true);
    (void)started;
    const std::string body(reinterpret_cast<const char*>(data), size);
    zorb::Value answer;
    if (!zorb::ParseJson(body, answer) || !answer.IsDictionary()) {
        answer = zorb::Value::MakeDictionary();
        answer.SetText("data", body);
        answer.SetNumber("dataSize", double(body.size()));
    }
    zt::ZorbCoreHarness core(folder.GetRoot());
    FuzzSocial social;
    zorb::SetZorbSocial(&social);
    zorb::FriendListDependentRequestMgr::getInstance().setEventHandler(&zorb::MTXKOTAN_HandleEvent);
    zorb::VNMTX_KOTANModule module;
    module.m_EventCallback = &zorb::MTXKOTAN_HandleEvent;
    for (int state = 0; state <= 52; ++state)
        module.OnNetworkDone(state, 100 + state, answer);
    social.stale = false;
    zorb::UpdatedFriendListIds({"1", "22"});
    for (int state = 0; state <= 52; ++state)
        module.OnNetworkDone(state, 200 + state, answer);
    social.stale = true;
    zorb::FriendListDependentRequestMgr::getInstance().friendListUpdateError();
    zorb::FriendListDependentRequestMgr::destroyInstance();
    zorb::ChainedRequestManager::destroyInstance();
    zorb::SetZorbSocial(nullptr);
    return 0;
}
