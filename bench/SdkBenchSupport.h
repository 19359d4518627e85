// The SDK's request benchmarks start from one prepared core: the main thread
// set, the controller made with its timer stopped, the request engine as the
// wire, the named services at one address and a known user.
#pragma once

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/wire/RequestEngine.h"

#include "qf/MainThreadQueue.h"

#include <initializer_list>

namespace zt::bench {

inline void PrepareSdkCore(std::initializer_list<zorb::ZorbService> services)
{
    qf::MainThreadQueue::Get().SetMainThreadIfUnset();
    zorb::CheckMTXController();
    zorb::CoreController::Get().StopMTXTimer();
    zorb::SetZorbWire(&zorb::RequestEngine::Get());
    for (zorb::ZorbService service : services)
        zorb::SetServerBase(service, "https://services.example.com");
    zorb::CoreUserInfo& info = zorb::mtxUserInfo();
    info.m_iHWID = 4242;
    info.m_iAppSellId = 2001;
    info.m_iAppProdId = 1001;
    info.m_VNUID = "900000001";
    info.m_LangCode = "en";
    info.m_AppVersion = "1.0.0";
}

} // namespace zt::bench
