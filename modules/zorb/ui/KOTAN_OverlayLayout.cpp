/*
 * Works out where the overlay's background, content column, bars, screens and popups go, and moves
 * them when the device turns. The host's UI mode selects the arrangement: 0 is portrait, 1
 * landscape, 2 tablet, and 3 follows the current orientation. loadView and viewDidLoad build the
 * views, viewWillAppear settles the category bar, and the place methods then fit a screen into the
 * space left over. A turn goes through autoRotateToOrientation, which rebuilds the bars in mode 3
 * and slides the existing views sideways in mode 2. The sizes depend on the stored orientation and
 * on the category bar, so both must be current before a frame is computed.
 */
#include "zorb/ui/KOTAN_OverlayLayout.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"
#include "zorb/ui/KOTAN_NavBarViewController.h"

#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"

#include <algorithm>
#include <cstdio>

namespace zorb {

namespace {

// The portrait background has two uses: it fills the whole main view in portrait and serves as the
// content column in landscape.
constexpr const char* kPortraitBackground = "global_bg.png";
constexpr const char* kLandscapeBackground = "land_global_bg.png";
constexpr const char* kTabletPortraitBackground = "ipad_portrait_black_bg.png";
constexpr const char* kTabletLandscapeBackground = "ipad_landscape_black_bg.png";
constexpr const char* kTabletColumn = "ipad_global_bg.png";
constexpr const char* kTabletNavBar = "ipad_global_top_header_bar.png";

// The content column is 320 points wide on every device.
constexpr float kColumnWidth = 320.0f;
// The landscape column stops this far above the screen's bottom.
constexpr float kLandscapeColumnCut = 58.0f;
// Screens start this far up, under the navigation bar's lower edge.
constexpr float kScreenRise = 22.0f;
// The tablet's column and bars sit this far down and in.
constexpr float kTabletTop = 10.0f;
constexpr float kTabletBarGap = 15.0f;
// The tablet column's height limits, and a popup's height there.
constexpr float kTabletShortest = 425.0f;
// With its top at 10, a column of 748 ends at 758 of the 768 points in landscape, and one of 1000
// ends at 1010 of 1024 in portrait.
constexpr float kTabletLandscapeTallest = 748.0f;
constexpr float kTabletTallest = 1000.0f;
constexpr float kTabletAccountHeight = 367.0f;

// The numbers match qf::ui::InterfaceOrientation, to which they are cast further down. Values such
// as 0 or 5 are neither landscape nor portrait, so a false here does not mean portrait.
bool IsLandscapeOrientation(int orientation)
{
    return orientation == 3 || orientation == 4;
}

bool IsPortraitOrientation(int orientation)
{
    return orientation == 1 || orientation == 2;
}

// Moves a view sideways and leaves its y and size alone. The view must not be null.
void SetX(const std::shared_ptr<qf::ui::View>& view, float x)
{
    qf::ui::Rect frame = view->frame();
    frame.origin.x = x;
    view->setFrame(frame);
}

} // namespace

// Builds no views. Until loadView and viewDidLoad have run, the main view and the bars are
// missing, which is why many methods test for them first.
KOTAN_OverlayLayout::KOTAN_OverlayLayout(KOTAN_OverlayLayoutHost& host, KOTAN_UniversalUtilities& metrics)
    : m_Host(host), m_Metrics(metrics)
{
}

KOTAN_OverlayLayout::~KOTAN_OverlayLayout() = default;

// For modes 0 to 3 exactly one of the three layout tests is true. A tablet counts as neither
// landscape nor portrait here however it is held; its turn is read from kotanOrientation instead.
bool KOTAN_OverlayLayout::isLandscapeLayout()
{
    const int mode = m_Host.getKOTANUIMode();
    return mode == 1 || (mode == 3 && m_Metrics.isLandscape());
}

bool KOTAN_OverlayLayout::isTabletLayout()
{
    return m_Host.getKOTANUIMode() == 2;
}

bool KOTAN_OverlayLayout::isPortraitLayout()
{
    const int mode = m_Host.getKOTANUIMode();
    return mode == 0 || (mode == 3 && !m_Metrics.isLandscape());
}

// This is the long side of a phone's screen whichever way it is held, since the landscape layout
// uses it as a width.
float KOTAN_OverlayLayout::deviceHeight()
{
    return m_Metrics.getDeviceScreenHeight();
}

// --- geometry ------------------------------------------------------------------

qf::ui::Rect KOTAN_OverlayLayout::getMainRect()
{
    // The phone's sides swap: a device height of 480 gives 480 by 320 in landscape and 320 by 480
    // in portrait.
    if (isLandscapeLayout())
        return qf::ui::MakeRect(0, 0, deviceHeight(), kColumnWidth);
    if (isTabletLayout()) {
        const qf::ui::Rect screen = qf::ui::Device::screenBounds();
        return qf::ui::MakeRect(0, 0, screen.size.width, screen.size.height);
    }
    return qf::ui::MakeRect(0, 0, kColumnWidth, deviceHeight());
}

float KOTAN_OverlayLayout::getScreenWidth()
{
    if (isLandscapeLayout())
        return deviceHeight();
    // The tablet's width follows kotanOrientation, not the screen bounds, so during a turn the new
    // orientation has to be stored before this is asked.
    if (isTabletLayout())
        return IsLandscapeOrientation(kotanOrientation) ? 1024.0f : 768.0f;
    return kColumnWidth;
}

float KOTAN_OverlayLayout::getScreenHeight()
{
    if (isLandscapeLayout())
        return kColumnWidth;
    if (isTabletLayout())
        return IsLandscapeOrientation(kotanOrientation) ? 768.0f : 1024.0f;
    return deviceHeight();
}

// The left edge of the content column. In landscape it is centred: with a device height of 480 it
// starts at (480 - 320) / 2 = 80. On the tablet it stands 15 points beside the category bar: for a
// bar 100 wide on a 1024-point screen that is 115, or 1024 - 115 - 320 = 589 with the bar on the
// right. Without a bar its width counts as 0, so create the bar first.
float KOTAN_OverlayLayout::getContentXOffset()
{
    if (isLandscapeLayout())
        return (deviceHeight() - kColumnWidth) * 0.5f;
    if (isTabletLayout()) {
        const float barWidth = m_CatBar ? m_CatBar->view()->frame().size.width : 0.0f;
        if (mRightNavBar)
            return getScreenWidth() - (barWidth + kTabletBarGap) - kColumnWidth;
        return barWidth + kTabletBarGap;
    }
    return 0.0f;
}

float KOTAN_OverlayLayout::getNavBarHeight()
{
    // In mode 1 the bar object exists but is not shown, so it takes up no height.
    if (m_Host.getKOTANUIMode() == 1)
        return 0.0f;
    return m_NavBar ? m_NavBar->view()->frame().size.height : 0.0f;
}

float KOTAN_OverlayLayout::getCatBarHeight()
{
    // Only in portrait does the category bar lie along the bottom; at the side it costs no height.
    if (!isPortraitLayout())
        return 0.0f;
    return m_CatBar ? m_CatBar->view()->frame().size.height : 0.0f;
}

// Keeps the popup's width, centres it over the content column and limits its height to the layout.
// The origin of the frame passed in is ignored, so a popup can be placed again from its present
// frame.
qf::ui::Rect KOTAN_OverlayLayout::getLoadingPopupRect(const qf::ui::Rect& frame, bool forceFullScreen)
{
    const float w = frame.size.width;
    const float h = frame.size.height;
    if (isLandscapeLayout()) {
        // Capped at the 320 points available. A popup of 280 by 400 on a device height of 480
        // lands at x 80 + 20 = 100, y 0, with height 320. forceFullScreen makes no difference
        // here.
        const float height = std::min(h, kColumnWidth);
        return qf::ui::MakeRect(getContentXOffset() + (kColumnWidth - w) * 0.5f, (kColumnWidth - height) * 0.5f, w,
                                height);
    }
    if (isTabletLayout()) {
        const std::shared_ptr<qf::ui::View> screen = m_Host.getCurrentScreenView();
        const float c = screen ? screen->frame().size.height : 0.0f;
        // A popup taller than the current screen is cut to the navigation bar plus that screen.
        // With a bar of 44 and a screen of 600, a height of 700 becomes 644 and y comes to 10,
        // while a height of 200 stays and is centred at y 232.
        float height = h;
        if (screen && h > c)
            height = getNavBarHeight() + c;
        // With no screen shown, the device height stands in for its height when centring.
        const float k = screen ? c : deviceHeight();
        float y = 0.0f;
        if (!forceFullScreen) {
            y = (getNavBarHeight() + k - height) * 0.5f + kTabletTop;
        } else {
            // Full screen replaces the height found above. It follows the column's limits: a
            // screen under 425, or none at all, gives 425, one of 1000 or more gives its own
            // height, and anything between gives the full height less 10 points at top and bottom,
            // 748 in landscape.
            y = kTabletTop;
            if (c < kTabletShortest)
                height = kTabletShortest;
            else if (c >= kTabletTallest)
                height = c;
            else
                height = getScreenHeight() - 2 * kTabletTop;
        }
        return qf::ui::MakeRect(getContentXOffset() + (kColumnWidth - w) * 0.5f, y, w, height);
    }
    const float screenHeight = deviceHeight();
    float height = std::min(h, screenHeight);
    // In portrait the full-screen request counts in mode 3 alone; in mode 0 the popup keeps its
    // own height, up to the screen's.
    if (forceFullScreen && m_Host.getKOTANUIMode() == 3)
        height = screenHeight;
    return qf::ui::MakeRect((kColumnWidth - w) * 0.5f, (screenHeight - height) * 0.5f, w, height);
}

// Fits the tablet column to a content height and returns the height used, or 0 when there is no
// tablet column to resize. A height of 367 is raised to 425; 900 becomes 748 in landscape but
// stays 900 in portrait.
float KOTAN_OverlayLayout::resizeBGImage(float height)
{
    if (!isTabletLayout() || !defaultBGImgView)
        return 0.0f;
    float fitted = kTabletShortest;
    if (height >= kTabletShortest)
        fitted = std::min(height, mOrientationLandscape ? kTabletLandscapeTallest : kTabletTallest);
    qf::ui::Rect frame = defaultBGImgView->frame();
    frame.size.height = fitted;
    defaultBGImgView->setFrame(frame);
    return fitted;
}

void KOTAN_OverlayLayout::stretchSelfToSuperViewBounds()
{
    // Before the main view is put into a parent there are no bounds to fill, so its frame is left
    // as it was.
    if (!m_MainView || m_MainView->superview() == nullptr)
        return;
    const qf::ui::Rect bounds = m_MainView->superview()->bounds();
    m_MainView->setFrame(qf::ui::MakeRect(0, 0, bounds.size.width, bounds.size.height));
}

// --- building --------------------------------------------------------------------

void KOTAN_OverlayLayout::setBackground(const qf::ui::Rect& frame, const char* image)
{
    // The background image view is used unchecked, so loadView must have run before this is
    // called.
    m_BGImage->setFrame(frame);
    m_BGImage->setImage(qf::ui::Image::imageNamed(image));
    m_BGImageName = image;
}

// Creates a new main view and background on each call; viewDidLoad calls it just when there is no
// main view yet. The background goes in at index 0 so that whatever is added later lies above it.
std::shared_ptr<qf::ui::View> KOTAN_OverlayLayout::loadView()
{
    m_MainView = std::make_shared<qf::ui::View>(getMainRect());
    m_BGImage = std::make_shared<qf::ui::ImageView>(getMainRect());
    // A tablet starts with the portrait picture; autoRotateToOrientation swaps it for the
    // landscape one when needed.
    const char* image = kPortraitBackground;
    if (isLandscapeLayout())
        image = kLandscapeBackground;
    else if (isTabletLayout())
        image = kTabletPortraitBackground;
    setBackground(getMainRect(), image);
    m_MainView->insertSubviewAtIndex(m_BGImage, 0);
    return m_MainView;
}

// Returns a bar that is not yet placed. The caller has to remove the old bar's view, frame the new
// one and add it to the main view.
std::shared_ptr<KOTAN_CatBarViewController> KOTAN_OverlayLayout::makeCatBar(const char* nibName)
{
    auto bar = KOTAN_CatBarViewController::create(nibName);
    bar->setMDelegate(m_Host.catBarDelegate());
    return bar;
}

// Puts the bar at the left edge or, with mRightNavBar, flush with the right one: 100 wide on a
// 1024-point screen gives x 924. Its size stays as loaded.
void KOTAN_OverlayLayout::frameSideCatBar()
{
    const std::shared_ptr<qf::ui::View>& bar = m_CatBar->view();
    const qf::ui::Size size = bar->frame().size;
    bar->setFrame(qf::ui::MakeRect(mRightNavBar ? getScreenWidth() - size.width : 0.0f, 0, size.width, size.height));
}

// Turns the logo's frame from the bar's coordinates into the main view's by adding the bar's
// origin: a logo at x 10 in a bar at 924 is kept as 934. Call it after the bar has been placed, or
// the old position is stored.
void KOTAN_OverlayLayout::takeCatLogoFrame()
{
    qf::ui::Rect logo = m_CatBar->mLogoImgView()->frame();
    const qf::ui::Point bar = m_CatBar->view()->frame().origin;
    logo.origin.x += bar.x;
    logo.origin.y += bar.y;
    mCatLogoFrame = logo;
}

void KOTAN_OverlayLayout::insertLandscapeColumn()
{
    const qf::ui::Rect frame =
        qf::ui::MakeRect(getContentXOffset(), 0, kColumnWidth, deviceHeight() - kLandscapeColumnCut);
    // The column is created once and reused on later turns, so its frame is set again below for
    // the case where it already exists.
    if (!defaultBGImgView) {
        defaultBGImgView = std::make_shared<qf::ui::ImageView>(frame);
        defaultBGImgView->setImage(qf::ui::Image::imageNamed(kPortraitBackground));
        m_ColumnImageName = kPortraitBackground;
    }
    defaultBGImgView->setFrame(frame);
    // Just above the background, below everything else.
    defaultBGImgView->removeFromSuperview();
    // Looked up after the column has been taken out, so the index fits the list it is inserted
    // into. With the background at 0 the column goes to 1; if the background is not found it goes
    // to 0.
    const auto& subviews = m_MainView->subviews();
    const auto background = std::find(subviews.begin(), subviews.end(), m_BGImage);
    m_MainView->insertSubviewAtIndex(defaultBGImgView,
                                     background == subviews.end() ? 0 : size_t(background - subviews.begin()) + 1);
}

// The order matters on the tablet: getContentXOffset measures the category bar, so the bar must
// exist before the column and the navigation bar are placed beside it.
void KOTAN_OverlayLayout::viewDidLoad()
{
    if (!m_MainView)
        loadView();
    const int mode = m_Host.getKOTANUIMode();
    if (isLandscapeLayout() || mode == 2) {
        // Records that the side bar is already in place, so viewWillAppear does not exchange it
        // again.
        mIsLandscapeModeCatBarFixChecked = true;
        m_CatBar = makeCatBar(KOTAN_CatBarViewController::kLandscapeNibName);
        frameSideCatBar();
    } else {
        m_CatBar = makeCatBar(KOTAN_CatBarViewController::kPortraitNibName);
        const std::shared_ptr<qf::ui::View>& bar = m_CatBar->view();
        const qf::ui::Size size = bar->frame().size;
        // Rests on the bottom edge: a bar 50 high on a 480-point screen starts at y 430.
        bar->setFrame(
            qf::ui::MakeRect(0, qf::ui::Device::screenBounds().size.height - size.height, size.width, size.height));
    }
    m_MainView->addSubview(m_CatBar->view());

    if (isLandscapeLayout()) {
        if (!defaultBGImgView) {
            defaultBGImgView = std::make_shared<qf::ui::ImageView>(
                qf::ui::MakeRect(getContentXOffset(), 0, kColumnWidth, deviceHeight() - kLandscapeColumnCut));
            defaultBGImgView->setImage(qf::ui::Image::imageNamed(kPortraitBackground));
            m_ColumnImageName = kPortraitBackground;
        }
        m_MainView->addSubview(defaultBGImgView);
    } else if (mode == 2) {
        if (!defaultBGImgView) {
            defaultBGImgView = std::make_shared<qf::ui::ImageView>(
                qf::ui::MakeRect(getContentXOffset(), kTabletTop, kColumnWidth, deviceHeight()));
            defaultBGImgView->setImage(qf::ui::Image::imageNamed(kTabletColumn));
            m_ColumnImageName = kTabletColumn;
        }
        m_MainView->addSubview(defaultBGImgView);
    }

    m_NavBar = KOTAN_NavBarViewController::create();
    if (mode == 2) {
        const qf::ui::Rect frame = m_NavBar->view()->frame();
        // Aligns the bar with the column and lowers it by the same 10 points, keeping the size it
        // was loaded with.
        m_NavBar->view()->setFrame(
            qf::ui::MakeRect(getContentXOffset(), frame.origin.y + kTabletTop, frame.size.width, frame.size.height));
        m_NavBar->setNavImage(qf::ui::Image::imageNamed(kTabletNavBar));
        m_NavBar->disableLogoIcon(true);
    }
    // Mode 1 shows no navigation bar, yet the object is still created, since viewWillAppear uses
    // its view without a test.
    if (mode != 1)
        m_MainView->addSubview(m_NavBar->view());
    m_NavBar->setMDelegate(m_Host.navBarDelegate());
}

void KOTAN_OverlayLayout::viewWillAppear()
{
    if (!m_CatBar)
        viewDidLoad();
    const int mode = m_Host.getKOTANUIMode();
    // Catches a host that is in mode 1 by now although the bars were built for portrait: the side
    // bar, the landscape column and background come in, and the navigation bar goes. The flag
    // makes this happen once.
    if (mode == 1 && !mIsLandscapeModeCatBarFixChecked) {
        m_CatBar->view()->removeFromSuperview();
        m_CatBar = makeCatBar(KOTAN_CatBarViewController::kLandscapeNibName);
        m_CatBar->flipNavImage(mRightNavBar);
        m_MainView->addSubview(m_CatBar->view());
        insertLandscapeColumn();
        setBackground(getMainRect(), kLandscapeBackground);
        m_NavBar->view()->removeFromSuperview();
        mIsLandscapeModeCatBarFixChecked = true;
    }
    if (mode == 1 || mode == 2 || (mode == 3 && isLandscapeLayout()))
        frameSideCatBar();
    // The bar settles itself first, and the logo's position is read afterwards so that it reflects
    // the final layout.
    m_CatBar->viewWillAppear(false);
    takeCatLogoFrame();
}

// Gives a screen its frame and puts it into the main view, building the bars first if there is no
// main view. A null view is ignored.
void KOTAN_OverlayLayout::placeScreenView(const std::shared_ptr<qf::ui::View>& view)
{
    if (!view)
        return;
    if (!m_MainView)
        viewDidLoad();
    const qf::ui::Size size = view->frame().size;
    const float navHeight = m_NavBar ? m_NavBar->view()->frame().size.height : 0.0f;
    const float catHeight = m_CatBar ? m_CatBar->view()->frame().size.height : 0.0f;
    if (isLandscapeLayout()) {
        // The top 22 points lie above the screen's edge and are cut off, and the height grows by
        // as much, so the full 320 points stay filled.
        view->setFrame(qf::ui::MakeRect(getContentXOffset(), -kScreenRise, size.width, kColumnWidth + kScreenRise));
        m_MainView->addSubview(view);
    } else if (isTabletLayout()) {
        view->setFrame(
            qf::ui::MakeRect(getContentXOffset(), navHeight - kScreenRise + kTabletTop, size.width, deviceHeight()));
        m_MainView->addSubview(view);
    } else {
        const qf::ui::Rect main = getMainRect();
        // Fills the space down to the category bar. With a main height of 480, a navigation bar of
        // 44 and a category bar of 50, the view starts at 22 and is 480 - 72 = 408 high, ending at
        // 430 where the bar begins.
        view->setFrame(qf::ui::MakeRect(0, navHeight - kScreenRise, main.size.width,
                                        main.size.height - (navHeight + catHeight - kScreenRise)));
        // Below the navigation bar, whose lower edge it slides under.
        view->removeFromSuperview();
        // The index is taken after the view has been removed, so an earlier position of the view
        // cannot shift it. Inserting at the navigation bar's own index pushes the bar one place
        // up, above the screen.
        const auto& subviews = m_MainView->subviews();
        const auto bar = m_NavBar ? std::find(subviews.begin(), subviews.end(), m_NavBar->view()) : subviews.end();
        if (bar == subviews.end())
            m_MainView->addSubview(view);
        else
            m_MainView->insertSubviewAtIndex(view, size_t(bar - subviews.begin()));
    }
}

// Puts a screen back without giving it the standard portrait size. In the other layouts this is
// the same as placeScreenView.
void KOTAN_OverlayLayout::restoreScreenView(const std::shared_ptr<qf::ui::View>& view)
{
    if (!view)
        return;
    if (!isPortraitLayout()) {
        placeScreenView(view);
        return;
    }
    // Must be read before placeScreenView, which overwrites the frame; the saved size is then put
    // back.
    const qf::ui::Size size = view->frame().size;
    const float navHeight = m_NavBar ? m_NavBar->view()->frame().size.height : 0.0f;
    placeScreenView(view);
    view->setFrame(qf::ui::MakeRect(0, navHeight - kScreenRise, size.width, size.height));
}

// Account views start at the navigation bar's lower edge, without the 22-point rise that screens
// have. In portrait, bars of 44 and 50 on a height of 480 leave 386.
void KOTAN_OverlayLayout::placeAccountFlowView(const std::shared_ptr<qf::ui::View>& view)
{
    if (!view)
        return;
    if (!m_MainView)
        viewDidLoad();
    const float navHeight = m_NavBar ? m_NavBar->view()->frame().size.height : 0.0f;
    const float catHeight = m_CatBar ? m_CatBar->view()->frame().size.height : 0.0f;
    if (isLandscapeLayout()) {
        view->setFrame(qf::ui::MakeRect(getContentXOffset(), 0, kColumnWidth, kColumnWidth));
    } else if (isTabletLayout()) {
        view->setFrame(qf::ui::MakeRect(getContentXOffset(), navHeight, kColumnWidth, kTabletAccountHeight));
        // The column is fitted to 367 as well, which resizeBGImage raises to its minimum of 425.
        resizeBGImage(kTabletAccountHeight);
    } else {
        const qf::ui::Rect main = getMainRect();
        view->setFrame(qf::ui::MakeRect(0, navHeight, main.size.width, main.size.height - navHeight - catHeight));
    }
    m_MainView->addSubview(view);
}

// --- turning ---------------------------------------------------------------------

bool KOTAN_OverlayLayout::canAutoRotateToOrientation(int orientation)
{
    switch (m_Host.getKOTANUIMode()) {
    case 1:
        return IsLandscapeOrientation(orientation);
    case 2:
        return true;
    case 3:
        // In mode 3 a change of orientation is accepted; asked about the present one, the answer
        // is whether it agrees with the layout in use. Unlike autoRotateToOrientation, this method
        // changes nothing.
        if (orientation != kotanOrientation)
            return true;
        return m_Metrics.isLandscape() ? IsLandscapeOrientation(orientation) : IsPortraitOrientation(orientation);
    default:
        return IsPortraitOrientation(orientation);
    }
}

// Sets one bit per allowed orientation, at the position of its number: 2 + 4 = 6 for mode 0, 8 +
// 16 = 24 for mode 1 and 30 for the tablet.
int KOTAN_OverlayLayout::getAllowedAutoRotateOrientationMask()
{
    int mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (canAutoRotateToOrientation(orientation))
            mask |= 1 << orientation;
    return mask;
}

int KOTAN_OverlayLayout::supportedInterfaceOrientations()
{
    if (m_Host.isComposerOpen() && m_Host.getKOTANUIMode() != 2)
        return kComposerOrientationMask;
    return getAllowedAutoRotateOrientationMask();
}

bool KOTAN_OverlayLayout::shouldAutorotateToInterfaceOrientation(int orientation)
{
    // A composer on a phone turns between portrait and the landscapes only.
    if (m_Host.isComposerOpen() && m_Host.getKOTANUIMode() != 2)
        return orientation == 1 || IsLandscapeOrientation(orientation);
    // This is more than a question: the call carries out the turn and in mode 3 may rebuild the
    // bars. The window's orientation is recorded just when the turn was accepted.
    const bool turned = autoRotateToOrientation(orientation);
    if (turned)
        windowOrientation = orientation;
    return turned;
}

void KOTAN_OverlayLayout::willRotateToInterfaceOrientation(int orientation, double)
{
    windowOrientation = orientation;
    // If shouldAutorotateToInterfaceOrientation has already made this turn, mode 3 finds the
    // orientation unchanged and does not rebuild a second time.
    autoRotateToOrientation(orientation);
}

void KOTAN_OverlayLayout::willAnimateRotationToInterfaceOrientation(int, double)
{
    stretchSelfToSuperViewBounds();
}

// Applies an orientation and returns whether the mode accepts it. Modes 0 and 1 merely store and
// judge the value, mode 3 rebuilds on a change, and mode 2 moves its views and accepts any value.
bool KOTAN_OverlayLayout::autoRotateToOrientation(int orientation)
{
    const int mode = m_Host.getKOTANUIMode();
    if (mode == 3 && orientation != kotanOrientation) {
        kotanOrientation = orientation;
        // The metrics must learn the orientation before the rebuild, because updateUniversalUI and
        // the layout tests read landscape or portrait from them.
        m_Metrics.setOrientation(orientation);
        updateUniversalUI();
        return true;
    }
    kotanOrientation = orientation;
    switch (mode) {
    case 1:
        return IsLandscapeOrientation(orientation);
    case 3:
        return isLandscapeLayout() ? IsLandscapeOrientation(orientation) : IsPortraitOrientation(orientation);
    case 2:
        break;
    default:
        return IsPortraitOrientation(orientation);
    }
    // Reached in mode 2 alone. kotanOrientation is already stored, so the widths used in there are
    // those of the new orientation.
    orientationChanged(orientation);
    if (m_BGImage) {
        if (IsLandscapeOrientation(orientation)) {
            setBackground(qf::ui::MakeRect(0, 0, 1024, 768), kTabletLandscapeBackground);
            // Set before the screen is told, so that a resizeBGImage call made in response uses
            // the height limit of the new orientation.
            mOrientationLandscape = true;
        } else {
            setBackground(qf::ui::MakeRect(0, 0, 768, 1024), kTabletPortraitBackground);
            mOrientationLandscape = false;
        }
    }
    m_Host.currentScreenOrientationChanged();
    return true;
}

void KOTAN_OverlayLayout::rotateKotanMainViewToOrientation(int orientation)
{
    // Only 1 to 4 may be cast to the status bar's type; other values still go on to
    // autoRotateToOrientation.
    if (orientation >= 1 && orientation <= 4)
        qf::ui::Device::setStatusBarOrientation(static_cast<qf::ui::InterfaceOrientation>(orientation));
    autoRotateToOrientation(orientation);
}

// Chooses the orientation to open in. With the device reporting 5 and the status bar at 4, mode 0
// falls back to 1, mode 1 keeps 4, and the other modes keep 4 and write a log line.
void KOTAN_OverlayLayout::showKOTANUI_HandleOrientation(int deviceOrientation)
{
    const int statusBar = static_cast<int>(qf::ui::Device::statusBarOrientation());
    // Read before the turn below, which may change the status bar, so this holds the orientation
    // from before the overlay was shown.
    gameOrientation = statusBar;
    const int d = deviceOrientation;
    int orientation = gameOrientation;
    switch (m_Host.getKOTANUIMode()) {
    case 0:
        orientation = IsPortraitOrientation(d) ? d : (gameOrientation == 2 ? 2 : 1);
        break;
    case 1:
        orientation = IsLandscapeOrientation(d) ? d : (gameOrientation == 4 ? 4 : 3);
        break;
    default:
        if (d >= 1 && d <= 4) {
            orientation = d;
        } else {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "ShowKotanUI::Unknown device orientation. DeviceOrientation(%d) GameOrientation(%d) "
                          "StatusBarOrientation(%d)",
                          d, gameOrientation, statusBar);
            PrintLog(line);
        }
        break;
    }
    rotateKotanMainViewToOrientation(orientation);
}

void KOTAN_OverlayLayout::orientationChanged(int orientation)
{
    if (!isTabletLayout() || !m_MainView)
        return;
    if (m_CatBar) {
        SetX(m_CatBar->view(), mRightNavBar ? getScreenWidth() - m_CatBar->view()->frame().size.width : 0.0f);
        takeCatLogoFrame();
    }
    // Computed from the bar's width and the new screen width. With a bar 100 wide on the right,
    // turning from landscape to portrait moves the column from x 589 to 768 - 115 - 320 = 333.
    const float x = getContentXOffset();
    if (m_NavBar)
        SetX(m_NavBar->view(), x);
    if (defaultBGImgView)
        SetX(defaultBGImgView, x);
    if (auto screen = m_Host.getCurrentScreenView())
        SetX(screen, x);
    if (auto account = m_Host.getAccountFlowView())
        SetX(account, x);
    // Popups come after the column and screen have moved.
    m_Host.reframeScreenPopups(false);
    reframeManagerPopups(false);
    m_Host.placeShownLogoMessage(orientation);
}

void KOTAN_OverlayLayout::reframeManagerPopups(bool phoneRelayout)
{
    KOTAN_PopupMessageManager& popups = *KOTAN_PopupMessageManager::getSharedInstance();
    if (const auto& loading = popups.popupMessageViewController())
        loading->view()->setFrame(getLoadingPopupRect(loading->view()->frame()));
    if (popups.errors().empty())
        return;
    // Just the first error in the list is framed; those behind it are left untouched.
    const std::shared_ptr<KOTAN_PopupErrorMessageViewController>& current = popups.errors().front();
    if (phoneRelayout) {
        // Starts from the original frame, so that sizes from earlier turns do not carry over. The
        // popup is then raised, because the rebuild has just added the bars on top of it.
        current->setFrame(getLoadingPopupRect(current->originalFrameRect(), true));
        if (qf::ui::View* parent = current->view()->superview())
            parent->bringSubviewToFront(current->view());
    } else {
        current->setFrame(getLoadingPopupRect(current->view()->frame(), true));
    }
}

// Rebuilds the phone layout for the orientation now in the metrics. The category bar is replaced
// by one from the other nib, while the screen, the account view, the column and the navigation bar
// are kept and reframed. Without a main view or category bar there is nothing to rebuild.
void KOTAN_OverlayLayout::updateUniversalUI()
{
    if (!m_MainView || !m_CatBar)
        return;
    // The highlighted category and the touch state live in the old bar, so they are saved before
    // it is dropped and applied to the new one at the end.
    const int category = m_CatBar->getMHighlightedCat();
    const bool touchable = m_CatBar->view()->isUserInteractionEnabled();
    m_CatBar->view()->removeFromSuperview();
    m_CatBar.reset();

    const std::shared_ptr<qf::ui::View> screen = m_Host.getCurrentScreenView();
    const std::shared_ptr<qf::ui::View> account = m_Host.getAccountFlowView();
    if (m_Metrics.isLandscape()) {
        m_CatBar = makeCatBar(KOTAN_CatBarViewController::kLandscapeNibName);
        frameSideCatBar();
        m_CatBar->flipNavImage(mRightNavBar);
        m_Host.updateNewsBadgeCounter();
        takeCatLogoFrame();
        insertLandscapeColumn();
        setBackground(getMainRect(), kLandscapeBackground);
        if (m_NavBar)
            m_NavBar->view()->removeFromSuperview();
        if (screen) {
            // The frame is set before the screen is told of the turn, so that it lays itself out
            // in its new size.
            screen->setFrame(qf::ui::MakeRect(getContentXOffset(), -kScreenRise, kColumnWidth, kColumnWidth + kScreenRise));
            m_Host.currentScreenOrientationChanged();
        }
        if (account) {
            account->setFrame(qf::ui::MakeRect(getContentXOffset(), 0, kColumnWidth, kColumnWidth));
            m_Host.accountFlowOrientationChanged();
        }
    } else {
        m_CatBar = makeCatBar(KOTAN_CatBarViewController::kPortraitNibName);
        const qf::ui::Size size = m_CatBar->view()->frame().size;
        m_CatBar->view()->setFrame(
            qf::ui::MakeRect(0, qf::ui::Device::screenBounds().size.height - size.height, size.width, size.height));
        m_Host.updateNewsBadgeCounter();
        if (defaultBGImgView)
            defaultBGImgView->removeFromSuperview();
        setBackground(getMainRect(), kPortraitBackground);
        if (m_NavBar) {
            // Landscape takes the navigation bar out, so portrait has to add it again.
            m_MainView->addSubview(m_NavBar->view());
            m_NavBar->flipImage(!mRightNavBar);
        }
        const qf::ui::Rect main = getMainRect();
        const float navHeight = m_NavBar ? m_NavBar->view()->frame().size.height : 0.0f;
        const float height = main.size.height - (navHeight + size.height - kScreenRise);
        if (screen) {
            screen->setFrame(qf::ui::MakeRect(0, navHeight - kScreenRise, main.size.width, height));
            m_Host.currentScreenOrientationChanged();
        }
        if (account) {
            account->setFrame(qf::ui::MakeRect(0, navHeight, main.size.width, height));
            m_Host.accountFlowOrientationChanged();
        }
    }
    // Added after the screen and the account view have been placed, which leaves the bar on top of
    // them.
    m_MainView->addSubview(m_CatBar->view());
    if (!m_Host.isVeloraUIDisabled())
        m_CatBar->selectCat(category);
    m_Host.enableCatBar(touchable);
    m_Host.updateNewsBadgeCounter();
    // The popups come after both bars are in place, so that those raised to the front end up above
    // them.
    m_Host.reframeScreenPopups(true);
    reframeManagerPopups(true);
    m_Host.rebuildShownLogoMessage(m_Metrics.isLandscape() ? 1 : 2);
}

} // namespace zorb
