// What each ad kind adds to the base view's reactions.
#include "burstly/BurstlyViews.h"

#include "qf/IAccelerometer.h"

namespace qf::burstly {

namespace {
// Main thread only.
int s_PresentedOwnFullScreens = 0;
} // namespace

void BurstlyBannerView::OnAdLoaded(AdManager& manager, bool isInterstitial)
{
    BurstlyBaseView::OnAdLoaded(manager, isInterstitial);
    m_ReceivedAd = true;
    // A size told before the first ad was only stored, so it is passed on now. The qualified call
    // goes straight to the base reaction.
    BurstlyBaseView::OnAdSizeChanged(manager, m_AdSize[0], m_AdSize[1], 0, 0);
}

void BurstlyBannerView::OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight)
{
    // Stored even before the first ad, for OnAdLoaded to report.
    m_AdSize[0] = width;
    m_AdSize[1] = height;
    if (m_ReceivedAd)
        BurstlyBaseView::OnAdSizeChanged(manager, width, height, oldWidth, oldHeight);
}

BurstlyInterstitialView::BurstlyInterstitialView(int width, int height)
    : BurstlyBaseView("BurstlyInterstitialZoneID", width, height)
{
}

BurstlyInterstitialView::~BurstlyInterstitialView()
{
    // Takes a full screen still presented out of the shared count before the view is gone.
    DropController(true);
}

int BurstlyInterstitialView::GetPresentedOwnFullScreens()
{
    return s_PresentedOwnFullScreens;
}

void BurstlyInterstitialView::Initialize()
{
    BurstlyBaseView::Initialize();
    // When the base Precache itself called Initialize, m_Precaching is already raised and this
    // call returns at once.
    BurstlyBaseView::Precache();
}

void BurstlyInterstitialView::Show()
{
    // A second Show while showing neither resumes nor refreshes; Hide must lower m_Showing first.
    if (!m_Showing)
        BurstlyBaseView::Show();
}

void BurstlyInterstitialView::Hide()
{
    BurstlyBaseView::Hide();
    // The next ad loads as soon as one is closed.
    BurstlyBaseView::Precache();
}

void BurstlyInterstitialView::DropController(bool dismiss)
{
    // The flag pairs each decrement with the increment in OnAdLoaded, so dropping twice does not
    // count twice.
    if (m_ViewController && m_ViewController->m_Presented && dismiss) {
        m_ViewController->m_Presented = false;
        --s_PresentedOwnFullScreens;
    }
    m_ViewController.reset();
}

void BurstlyInterstitialView::DismissAd()
{
    // Hide then sends the dismiss callback and precaches the next ad.
    DropController(true);
    Hide();
}

void BurstlyInterstitialView::OnAdLoaded(AdManager& manager, bool isInterstitial)
{
    BurstlyBaseView::OnAdLoaded(manager, isInterstitial);
    // An earlier ad's controller goes first, so one view adds at most one to the count.
    DropController(true);
    if (isInterstitial)
        return;
    // A banner-format creative in the interstitial slot gets a full-screen
    // controller of the view's own, with a close button.
    m_ViewController = std::make_unique<OwnFullScreen>();
    m_ViewController->m_Presented = true;
    ++s_PresentedOwnFullScreens;
}

void BurstlyInterstitialView::OnAdFailed(AdManager& manager, const std::string& network)
{
    BurstlyBaseView::OnAdFailed(manager, network);
    if (network == "adserve")
        BurstlyBaseView::Hide();
}

void BurstlyInterstitialView::OnFullScreenDismissed(AdManager& manager, const std::string& network)
{
    BurstlyBaseView::OnFullScreenDismissed(manager, network);
    // A refresh may load a banner-format ad and make a new controller, so the drop comes after it.
    manager.RequestRefreshAd();
    // The own full screen is dismissed with the ad, not left on screen.
    DropController(true);
    Hide();
    if (IAccelerometer* accelerometer = IAccelerometer::GetAccelerometer())
        accelerometer->SetFrequency(accelerometer->GetFrequency());
}

BurstlyOfferwallView::BurstlyOfferwallView(int width, int height)
    : BurstlyBaseView("BurstlyOfferwallZoneID", width, height)
{
    // Each Show asks for a new ad, even within the interval.
    setIgnoreRefreshTimeInterval(true);
}

void BurstlyOfferwallView::OnFullScreenDismissed(AdManager& manager, const std::string& network)
{
    LocalAdNetwork::Get().CheckForBalanceUpdate();
    BurstlyBaseView::OnFullScreenDismissed(manager, network);
    Hide();
}

void BurstlyVNSquaredView::Show()
{
    BurstlyBaseView::Show();
    // Lowered after the base Show, so the first refresh goes through and later Shows ask for none.
    setCanRefreshAdOnShow(false);
}

void BurstlyVNSquaredView::OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight)
{
    // A side of exactly 80 passes. At 81 the ad gets size 0 by 0, which PointInside takes as no
    // ad.
    if (width > kMaxSide || height > kMaxSide)
        BurstlyBaseView::OnAdSizeChanged(manager, 0, 0, oldWidth, oldHeight);
    else
        BurstlyBaseView::OnAdSizeChanged(manager, width, height, oldWidth, oldHeight);
}

void BurstlyVNSquaredView::OnFullScreenPresented(AdManager& manager, const std::string& network)
{
    manager.Pause();
    // Stays hidden after the dismissal until a non-interstitial ad loads and OnAdLoaded shows the
    // view again.
    manager.GetView().m_Hidden = true;
    BurstlyBaseView::OnFullScreenPresented(manager, network);
}

void BurstlyVNSquaredView::OnFullScreenDismissed(AdManager& manager, const std::string& network)
{
    LocalAdNetwork::Get().CheckForBalanceUpdate();
    manager.Resume();
    // Asks the manager directly, so the refresh flag that Show lowered does not hold it back.
    manager.RequestRefreshAd();
    BurstlyBaseView::OnFullScreenDismissed(manager, network);
}

} // namespace qf::burstly
