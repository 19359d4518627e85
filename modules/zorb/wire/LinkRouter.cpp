#include "zorb/wire/LinkRouter.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbEvents.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"

#include <algorithm>
#include <cctype>

namespace zorb {

namespace {

qf::log::LogBuffer s_LinkLog("zorb", nullptr, true, false);

std::string SchemeOf(const std::string& url)
{
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

bool IsOwnScheme(const std::string& scheme)
{
    const int sellId = GetAppSellIdImmediate();
    const int productId = GetAppProductIdImmediate();
    return (sellId > 0 && scheme == "vn" + std::to_string(sellId)) ||
           (productId > 0 && scheme == "vn" + std::to_string(productId));
}

} // namespace

bool OpenURLFromZORB(const std::string& url)
{
    if (url.empty())
        return true;
    const std::string scheme = SchemeOf(url);
    IZorbOverlay* overlay = GetKOTANUIMainViewController();
    if (IsOwnScheme(scheme)) {
        // The game takes its link over from the overlay.
        if (overlay)
            overlay->exitAndGoToGamePlay();
        // The scheme's last "/" on: "vn1://promo" is "/promo" to the game.
        SBSendGameEvent(Event_HandleInGameURL, 0, Value::MakeText(url.substr(scheme.size() + 2)));
        return true;
    }
    if (overlay && url.find("vnvelora://") != std::string::npos) {
        overlay->setShowUIFullExpand(true);
        overlay->kotanLogoPressed();
        overlay->landOnKOTANScreen(url);
        return true;
    }
    if (url.find("://") != std::string::npos) {
        if (scheme != "http" && scheme != "https") {
            s_LinkLog.GetStream() << "ZORB::OpenURLFromZORB refused a link that is not http or https: " << url << '\n';
            return false;
        }
        PRINT_LOG("Launching External Browser: " + url);
        if (qf::Platform* platform = qf::Platform::GetPlatform())
            platform->OpenURL(qf::StringFromCString(url.c_str()));
        return true;
    }
    if (overlay)
        overlay->exitAndGoToGamePlay();
    SBSendGameEvent(Event_HandleInGameURL, 0, Value::MakeText(url));
    return true;
}

bool OpenServerLink(const std::string& url)
{
    const std::string scheme = SchemeOf(url);
    if (scheme == "http" || scheme == "https" || IsOwnScheme(scheme))
        return OpenURLFromZORB(url);
    s_LinkLog.GetStream() << "ZORB::OpenServerLink refused a link that is neither web nor this app's own: " << url << '\n';
    return false;
}

namespace {

// What the opened game learns of who opened it.
std::string LaunchParameters(const std::string& sourceUI)
{
    return "veloraLaunch=true&veloraLaunchSourceAppProdId=" + std::to_string(GetAppProductIdImmediate()) +
           "&veloraLaunchSourceUI=" + sourceUI;
}

} // namespace

bool SBLaunchGame(int sellId, int productId, const std::string& sourceUI)
{
    const std::string params = LaunchParameters(sourceUI);
    if (OpenURLFromZORB("vn" + std::to_string(sellId) + "://?" + params))
        return true;
    return OpenURLFromZORB("vn" + std::to_string(productId) + "://?" + params);
}

namespace {

// Opens another game's link of `rest` (after "vn<id>") by its sell id, else
// its product id (a negative id stands for this app's); this app's own link
// goes to the game as `ownEvent`, and one that opens nowhere as `errorEvent`
// with the product id's link. True only when another game's link opened.
bool OpenGameLinkOrTellTheGame(int sellId, int productId, const std::string& rest, int ownEvent, int errorEvent)
{
    const int ownSellId = GetAppSellIdImmediate();
    const int ownProductId = GetAppProductIdImmediate();
    if (sellId < 0)
        sellId = ownSellId;
    if (productId < 0)
        productId = ownProductId;
    const std::string bySellId = "vn" + std::to_string(sellId) + rest;
    const std::string byProductId = "vn" + std::to_string(productId) + rest;
    // This game's own challenge is the game's to start.
    if (sellId > 0 && sellId == ownSellId) {
        SBSendGameEvent(ownEvent, 0, Value::MakeText(bySellId));
        return false;
    }
    if (productId > 0 && productId == ownProductId) {
        SBSendGameEvent(ownEvent, 0, Value::MakeText(byProductId));
        return false;
    }
    if (OpenURLFromZORB(bySellId) || OpenURLFromZORB(byProductId))
        return true;
    SBSendGameEvent(errorEvent, 0, Value::MakeText(byProductId));
    return false;
}

} // namespace

bool SBInitiateChallenge(const std::string& challengerId, const std::string& challengedId, int sellId,
                         int productId, const std::string& sourceUI)
{
    // The user ids come from servers: escaped, neither can add or replace a
    // parameter of the link the other game reads.
    const std::string rest = "://velora/initiateChallenge/?targetUid=" + stringURLEncode(challengedId) +
                             "&initiatorUid=" + stringURLEncode(challengerId) + "&" + LaunchParameters(sourceUI);
    return OpenGameLinkOrTellTheGame(sellId, productId, rest, Event_ChallengeInitiated, Event_ChallengeInitiatedError);
}

bool SBAcceptChallenge(const std::string& metadata, int sellId, int productId, const std::string& sourceUI)
{
    // The metadata comes from the challenger's game through a server:
    // escaped like the user ids of a challenge.
    const std::string rest = "://velora/acceptChallenge/?metadata=" + stringURLEncode(metadata) + "&" +
                             LaunchParameters(sourceUI);
    return OpenGameLinkOrTellTheGame(sellId, productId, rest, Event_ChallengeAccepted, Event_ChallengeAcceptedError);
}

bool SBInitiateAppLaunch(int sellId, int productId, const std::string& sourceUI,
                         const std::optional<std::string>& extra)
{
    if (sellId < 0)
        sellId = GetAppSellIdImmediate();
    if (productId < 0)
        productId = GetAppProductIdImmediate();
    std::string params = LaunchParameters(sourceUI);
    if (extra && !extra->empty())
        params += "&veloraLaunchExtra=" + stringURLEncode(*extra);
    if (OpenURLFromZORB("vn" + std::to_string(sellId) + "://?" + params))
        return true;
    return OpenURLFromZORB("vn" + std::to_string(productId) + "://?" + params);
}

} // namespace zorb
