// Where the overlay's own views go for its UI mode (0 phone portrait, 1
// phone landscape, 2 tablet, 3 phone following the device) and, in modes 2
// and 3, the orientation: the full-screen background, the category and
// navigation bars, the content column, the current screen, the account
// flow's view and the popups; the geometry the screens and popups ask for;
// and what a turn of the device changes. The main controller owns one and
// answers its questions through KOTAN_OverlayLayoutHost.
#pragma once

#include "viewkit/Geometry.h"

#include <memory>
#include <string>

namespace qf::ui {
class ImageView;
class View;
}

namespace zorb {

class KOTAN_CATBarDelagate;
class KOTAN_CatBarViewController;
class KOTAN_NAVBarDelagate;
class KOTAN_NavBarViewController;
class KOTAN_UniversalUtilities;

// What the layout asks of the main controller.
class KOTAN_OverlayLayoutHost {
public:
    virtual ~KOTAN_OverlayLayoutHost() = default;
    virtual int getKOTANUIMode() = 0;
    // The listener of the bars the layout builds.
    virtual KOTAN_CATBarDelagate* catBarDelegate() { return nullptr; }
    virtual KOTAN_NAVBarDelagate* navBarDelegate() { return nullptr; }
    // The current screen's view, null without a current screen; and the
    // screen told that the overlay turned.
    virtual std::shared_ptr<qf::ui::View> getCurrentScreenView() { return nullptr; }
    virtual void currentScreenOrientationChanged() {}
    // The account flow's view while it exists, and the flow told of a turn.
    virtual std::shared_ptr<qf::ui::View> getAccountFlowView() { return nullptr; }
    virtual void accountFlowOrientationChanged() {}
    // A mail or text-message composer is open.
    virtual bool isComposerOpen() { return false; }
    // The social UI is switched off (the disabled dialog shows).
    virtual bool isVeloraUIDisabled() { return false; }
    virtual void enableCatBar(bool /*enabled*/) {}
    virtual void updateNewsBadgeCounter() {}
    // The popups of the screens (contacts permission and mail log-in,
    // registration success, sign-in required) placed again after a turn: by
    // the tablet relayout, or by the phone's relayout when `phoneRelayout`.
    virtual void reframeScreenPopups(bool /*phoneRelayout*/) {}
    // A shown logo message placed again for `orientation` (tablet), or made
    // again with `arrowStyle` for the orientation the metrics hold (phone).
    virtual void placeShownLogoMessage(int /*orientation*/) {}
    virtual void rebuildShownLogoMessage(int /*arrowStyle*/) {}
};

class KOTAN_OverlayLayout {
public:
    // Orientation masks: bit 1 << orientation.
    static constexpr int kComposerOrientationMask = 26;

    KOTAN_OverlayLayout(KOTAN_OverlayLayoutHost& host, KOTAN_UniversalUtilities& metrics);
    ~KOTAN_OverlayLayout();
    KOTAN_OverlayLayout(const KOTAN_OverlayLayout&) = delete;
    KOTAN_OverlayLayout& operator=(const KOTAN_OverlayLayout&) = delete;

    // --- which layout --------------------------------------------------------
    // Mode 1, or mode 3 while the metrics say landscape.
    bool isLandscapeLayout();
    bool isTabletLayout();
    // Mode 0, or mode 3 while not landscape.
    bool isPortraitLayout();

    // --- building --------------------------------------------------------------
    // The main view, framed getMainRect, with the background as its first
    // subview.
    std::shared_ptr<qf::ui::View> loadView();
    // The category bar, the content column and the navigation bar. Each
    // step below builds what the steps before it build when they have not
    // run yet.
    void viewDidLoad();
    // Mode 1's bar rebuilt once, the bar framed again for the side it is on,
    // and its logo's frame taken.
    void viewWillAppear();
    // Where a screen's view goes when it is shown, and when it is put back.
    void placeScreenView(const std::shared_ptr<qf::ui::View>& view);
    void restoreScreenView(const std::shared_ptr<qf::ui::View>& view);
    // The account flow's view, framed and added.
    void placeAccountFlowView(const std::shared_ptr<qf::ui::View>& view);

    // --- geometry --------------------------------------------------------------
    qf::ui::Rect getMainRect();
    float getScreenWidth();
    float getScreenHeight();
    float getContentXOffset();
    float getNavBarHeight();
    float getCatBarHeight();
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame) { return getLoadingPopupRect(frame, false); }
    qf::ui::Rect getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen);
    // The tablet's content column takes `height` within its limits; the new
    // height, or 0 (nothing changed) in the other layouts.
    float resizeBGImage(float height);
    void stretchSelfToSuperViewBounds();

    // --- turning ---------------------------------------------------------------
    bool shouldAutorotate() const { return true; }
    bool canAutoRotateToOrientation(int orientation);
    int getAllowedAutoRotateOrientationMask();
    int supportedInterfaceOrientations();
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void willRotateToInterfaceOrientation(int orientation, double duration);
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration);
    bool autoRotateToOrientation(int orientation);
    void rotateKotanMainViewToOrientation(int orientation);
    // At opening: the orientation to turn to from the device's (an interface
    // orientation number, anything else unknown) and the game's.
    void showKOTANUI_HandleOrientation(int deviceOrientation);
    void orientationChanged(int orientation);
    void updateUniversalUI();

    // --- state -----------------------------------------------------------------
    void setMRightNavBar(bool right) { mRightNavBar = right; }
    bool getMRightNavBar() const { return mRightNavBar; }
    const std::shared_ptr<qf::ui::View>& mainView() const { return m_MainView; }
    const std::shared_ptr<qf::ui::ImageView>& mBGImage() const { return m_BGImage; }
    const std::shared_ptr<qf::ui::ImageView>& getDefaultBGImgView() const { return defaultBGImgView; }
    // The image name the background and the column show.
    const std::string& bgImageName() const { return m_BGImageName; }
    const std::string& columnImageName() const { return m_ColumnImageName; }
    const std::shared_ptr<KOTAN_CatBarViewController>& getCatBar() const { return m_CatBar; }
    const std::shared_ptr<KOTAN_NavBarViewController>& getNavBar() const { return m_NavBar; }
    bool getMOrientationLandscape() const { return mOrientationLandscape; }
    int getGameOrientation() const { return gameOrientation; }
    int getKotanOrientation() const { return kotanOrientation; }
    void setKotanOrientation(int orientation) { kotanOrientation = orientation; }
    int getWindowOrientation() const { return windowOrientation; }
    bool getMIsLandscapeModeCatBarFixChecked() const { return mIsLandscapeModeCatBarFixChecked; }
    const qf::ui::Rect& getMCatLogoFrame() const { return mCatLogoFrame; }

private:
    float deviceHeight();
    void setBackground(const qf::ui::Rect& frame, const char* image);
    std::shared_ptr<KOTAN_CatBarViewController> makeCatBar(const char* nibName);
    // The vertical bar at the side the bars are on.
    void frameSideCatBar();
    void takeCatLogoFrame();
    // The landscape column: framed, made when missing, just above the
    // background.
    void insertLandscapeColumn();
    void reframeManagerPopups(bool phoneRelayout);

    KOTAN_OverlayLayoutHost& m_Host;
    KOTAN_UniversalUtilities& m_Metrics;
    std::shared_ptr<qf::ui::View> m_MainView;
    std::shared_ptr<qf::ui::ImageView> m_BGImage;
    std::string m_BGImageName;
    std::shared_ptr<qf::ui::ImageView> defaultBGImgView;
    std::string m_ColumnImageName;
    std::shared_ptr<KOTAN_CatBarViewController> m_CatBar;
    std::shared_ptr<KOTAN_NavBarViewController> m_NavBar;
    bool mRightNavBar = false;
    bool mOrientationLandscape = false;
    int gameOrientation = 0;
    int kotanOrientation = 0;
    int windowOrientation = 0;
    bool mIsLandscapeModeCatBarFixChecked = false;
    qf::ui::Rect mCatLogoFrame;
};

} // namespace zorb
