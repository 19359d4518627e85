// Any bytes as a page of the contacts feed, read into the contacts agent's
// records and handed on as a fetch's result to the social state, which sends
// them as the contacts event. Nothing may crash or hang.
#include "zorb/core/ChainedRequest.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/social/GoogleAgent.h"
#include "zorb/social/Social_Info.h"

#include "FuzzFolder.h"
#include "ScriptedZorbWire.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static zt::FuzzFolder folder("contacts-feed");
    static const bool started = (zorb::CheckMTXController(), true);
    (void)started;
    zt::ZorbCoreHarness core(folder.GetRoot());
    const zorb::GoogleAgent::Page page =
        zorb::GoogleAgent::ParseFeed(std::string_view(reinterpret_cast<const char*>(data), size));
    zorb::Social_Info info;
    zorb::GoogleAgent agent(std::string("http://127.0.0.1:1"));
    agent.setDelegate(&info);
    if (page.m_Parsed)
        agent.contactsFetched(page.m_Contacts);
    else
        agent.contactsFetched(std::nullopt);
    if (page.m_Next)
        (void)zorb::GoogleAgent::IsSameOrigin("http://127.0.0.1:8079/contacts/default/thin", *page.m_Next);
    zorb::ChainedRequestManager::destroyInstance();
    return 0;
}
