/*
 * Forwards what the News screen asks of its SDK to free functions of the core, and holds the one
 * object that answers. GetKOTANNewsSdk returns the object given to SetKOTANNewsSdk, or a built-in
 * default while none is installed, so callers need no null check. The forwards add little of their
 * own, such as an absent id or the current time.
 */
#include "zorb/ui/KOTAN_NewsSdk.h"

#include "zorb/core/SocialEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/TelemetryRecording.h"
#include "zorb/wire/LinkRouter.h"

#include <chrono>

namespace zorb {

namespace {

std::shared_ptr<KOTAN_NewsSdk>& InstalledNewsSdk()
{
    // Built at the first call, so the holder is ready even when another file's static initializer
    // installs an SDK. It starts null, which selects the default.
    static std::shared_ptr<KOTAN_NewsSdk> sdk;
    return sdk;
}

} // namespace

std::optional<SocialUser> KOTAN_NewsSdk::CurrentUser() { return SBGetCurrentUser(); }

std::optional<SocialUser> KOTAN_NewsSdk::UserImmediate(const std::string& confluoId)
{
    return SBGetUserImmediate(confluoId);
}

std::optional<SocialUser> KOTAN_NewsSdk::UserImmediateByNodusId(const std::string& nodusId)
{
    return SBGetUserImmediateByNodusId(nodusId);
}

std::optional<Value> KOTAN_NewsSdk::GameInfoImmediate(int sellId) { return SBGetGameInfoImmediate(sellId); }

bool KOTAN_NewsSdk::IsCurrentApp(int sellId, int productId) { return SBIsCurrentApp(sellId, productId); }

bool KOTAN_NewsSdk::IsAppLaunchableOnDevice(int sellId, int productId)
{
    return SBIsAppLaunchableOnDevice(sellId, productId);
}

bool KOTAN_NewsSdk::IsFeedEqualToFirstInCache(const std::string& newsFeedId)
{
    // An empty id goes on as no id at all. The qualified name picks the free function; the bare
    // name would find this method.
    return zorb::IsFeedEqualToFirstInCache(newsFeedId.empty() ? std::nullopt : std::optional<std::string>(newsFeedId));
}

void KOTAN_NewsSdk::ClearReceivedInvites() { zorb::ClearReceivedInvites(); }

void KOTAN_NewsSdk::ExitKotanUI() { SBExitKotanUI(); }

bool KOTAN_NewsSdk::InitiateAppLaunch(int sellId, int productId, const std::string& sourceUI)
{
    return SBInitiateAppLaunch(sellId, productId, sourceUI, std::nullopt);
}

bool KOTAN_NewsSdk::InitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                                      int productId, const std::string& sourceUI)
{
    return SBInitiateChallenge(challengerId, challengedId, sellId, productId, sourceUI);
}

bool KOTAN_NewsSdk::AcceptChallenge(const std::string& metadata, int sellId, int productId,
                                    const std::string& sourceUI)
{
    return SBAcceptChallenge(metadata, sellId, productId, sourceUI);
}

bool KOTAN_NewsSdk::LaunchGame(int sellId, int productId, const std::string& sourceUI)
{
    return SBLaunchGame(sellId, productId, sourceUI);
}

bool KOTAN_NewsSdk::OpenURL(const std::string& url) { return OpenURLFromZORB(url); }

void KOTAN_NewsSdk::LogEvent(int event, int keyType1, const std::string& value1, int keyType2,
                             const std::string& value2)
{
    // Seconds since the clock's epoch with the fraction kept: 1500 ms become 1.5.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    LogVNServer(event, keyType1, value1, keyType2, value2, now);
}

void SetKOTANNewsSdk(std::shared_ptr<KOTAN_NewsSdk> sdk) { InstalledNewsSdk() = std::move(sdk); }

KOTAN_NewsSdk& GetKOTANNewsSdk()
{
    static KOTAN_NewsSdk s_Default;
    const auto& installed = InstalledNewsSdk();
    // The reference shares no ownership, so it must not be kept across a SetKOTANNewsSdk call that
    // may release the object behind it.
    return installed ? *installed : s_Default;
}

} // namespace zorb
