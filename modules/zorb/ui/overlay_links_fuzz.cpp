// Any bytes as a deep link into the open overlay, with or without a login
// running: bad escapes and bad UTF-8 land on the friend finder, and every
// link ends on a screen (or waits for the login), never in a crash.
#include "zorb/core/OverlayEntries.h"
#include "zorb/social/KOTAN_DataManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTANUIMainViewControllerEntries.h"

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
    return 0;
}
