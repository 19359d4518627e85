// The four kinds of native ad view over the base view: a banner strip, a
// precached full-screen interstitial, the network's offer wall and a small
// square ad.
#pragma once

#include "burstly/BurstlyBaseView.h"

#include <memory>

namespace qf::burstly {

class BurstlyBannerView : public BurstlyBaseView {
public:
    BurstlyBannerView(int width, int height) : BurstlyBaseView("BurstlyBannerZoneID", width, height) {}

    void OnAdLoaded(AdManager& manager, bool isInterstitial) override;
    void OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight) override;

private:
    // Main thread: a banner tells its size only once its first ad is in.
    bool m_ReceivedAd = false;
    float m_AdSize[2] = { 0, 0 };
};

class BurstlyInterstitialView : public BurstlyBaseView {
public:
    BurstlyInterstitialView(int width, int height);
    ~BurstlyInterstitialView() override;

    void Initialize() override;
    void Show() override;
    void Hide() override;
    // The close button of the view's own full-screen presentation.
    void DismissAd();
    // The full screen a banner-format ad is shown in by the view itself:
    // the ad with a close button at the screen's bottom-right corner.
    struct OwnFullScreen {
        bool m_Presented = false;
    };
    // Main thread: the view's own full screen, or null.
    const OwnFullScreen* GetOwnController() const { return m_ViewController.get(); }
    // Main thread: how many views' own full screens are on screen.
    static int GetPresentedOwnFullScreens();

    void OnAdLoaded(AdManager& manager, bool isInterstitial) override;
    void OnAdFailed(AdManager& manager, const std::string& network) override;
    void OnFullScreenDismissed(AdManager& manager, const std::string& network) override;

private:
    // Forgets the own full screen; `dismiss` takes it off the screen first.
    void DropController(bool dismiss);

    std::unique_ptr<OwnFullScreen> m_ViewController;
};

class BurstlyOfferwallView : public BurstlyBaseView {
public:
    BurstlyOfferwallView(int width, int height);

    void OnFullScreenDismissed(AdManager& manager, const std::string& network) override;
};

class BurstlyVNSquaredView : public BurstlyBaseView {
public:
    // Larger ads than this, in points on either side, are no square ad.
    static constexpr float kMaxSide = 80;

    BurstlyVNSquaredView(int width, int height) : BurstlyBaseView("BurstlyVNSquaredZoneID", width, height) {}

    void Show() override;
    void OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight) override;
    void OnFullScreenPresented(AdManager& manager, const std::string& network) override;
    void OnFullScreenDismissed(AdManager& manager, const std::string& network) override;
};

} // namespace qf::burstly
