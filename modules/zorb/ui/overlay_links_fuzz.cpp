// Any bytes as a deep link into the open overlay, with or without a login
// running: bad escapes and bad UTF-8 land on the friend finder, every link
// ends on a screen (or waits for the login), never in a crash, and the
// overlay, left and dropped, leaves nothing in the window's scene.
#include "zorb/core/OverlayEntries.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"

#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "viewkit/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The SDK answers nothing and records nothing.
struct SilentLinkDataSdk : zorb::KOTAN_DataSdk {
    int Call(const std::string&, const zorb::Value&) override { return 0; }
    bool IsLoggedIn() override { return true; }
};

struct LinkFuzzSdk : zorb::KOTANUIMainSdk {
    bool loggingIn = false;
    void SendGameEvent(int) override {}
    void LogEvent(int, const std::string&, const std::string&) override {}
    bool IsLoggedIn() override { return true; }
    bool IsLoggingIn() override { return loggingIn; }
    bool IsAutoLoggingIn() override { return false; }
    void CancelNetworkRequest(int) override {}
    bool HasFriends() override { return true; }
    void ClearCachedFriendsList() override {}
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return false; }
    void HideVeloraUI() override {}
    bool IsConnectedToNetwork() override { return true; }
    void GetOwnGameInfo() override {}
    std::string SystemVersion() override { return "16.0"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto sdk = std::make_shared<LinkFuzzSdk>();
    static const auto window = [] {
        zorb::KOTAN_DataManager::resetSharedInstance(std::make_unique<SilentLinkDataSdk>());
        zorb::SetKOTANUIMainSdk(sdk);
        zorb::SetOverlayFactory(&zorb::KOTANUIMainViewController::create);
        auto made = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 320, 480));
        made->setRootViewController(std::make_shared<qf::ui::ViewController>());
        return made;
    }();
    // The game draws the window in its layer and updates its scene every
    // frame, which lets go of the nodes of the views that left it; without
    // that update each input's overlay would stay in the window's scene.
    static const auto layer = std::make_shared<qf::ui::WindowLayer>(window);
    // The first byte chooses whether a login runs.
    sdk->loggingIn = size > 0 && (data[0] & 1);
    const std::string link(reinterpret_cast<const char*>(data), size);

    zorb::ResetOverlayEntries();
    zorb::SetGameWindow(window.get());
    zorb::CheckKOTANUIViewController();
    auto& main = *static_cast<zorb::KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
    main.landOnKOTANScreen(link);
    const bool waits = sdk->loggingIn && !link.empty();
    if (!main.isKOTANUIShowing() || (waits ? !main.mLandingPageURL() : main.getCurrentScreen() == 0))
        std::abort();
    // A link that does not decode lands where any other unknown one does.
    if (!waits && !zorb::DecodeOverlayLink(link) && main.getCurrentScreen() != 2)
        std::abort();
    main.exitAndGoToGamePlay();
    if (window->rootViewController() == nullptr || main.isKOTANUIShowing())
        std::abort();
    // A frame later, the dropped controller leaves nothing behind.
    const std::weak_ptr<qf::scene2d_new::Node> overlayNode = main.view()->node();
    layer->OnUpdate(qf::Timestep(16));
    zorb::ResetOverlayEntries();
    if (!overlayNode.expired())
        std::abort();
    return 0;
}
