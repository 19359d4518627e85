/*
 * Builds the overlay's category bar from a named layout, with fixed frames to fall back on, and
 * turns its taps into calls on a delegate. create() loads the view at once; loadView makes the
 * views and wires the buttons, and viewDidLoad records the two x positions that flipNavImage later
 * counts from. A tap selects nothing here: it goes to the delegate, and the highlight moves when
 * selectCat is called. selectCat keeps the highlight images, the buttons' selected state and the
 * badge's look in step, and getCurrCatString reads the buttons back.
 */
#include "zorb/ui/KOTAN_CatBarViewController.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <cstring>

namespace zorb {

namespace {

constexpr float kButtonFontSize = 12.0f;
// The news badge sits this far right of the News button's left edge.
constexpr float kBadgeShift = 15.0f;

// Where the views stand when the layout lacks their nodes: a 320-point row
// in portrait, an 80-point column in landscape.
struct BarDefaults {
    // The size goes to the layout source as its default and is also the fallback frame of the
    // background image.
    qf::ui::Size size;
    qf::ui::Rect news, friends, profile, logo, close, badge;
};
// The category buttons stand side by side, each starting where the one before ends: 40, 120, 200.
// The badge's x of 55 is the News button's 40 plus kBadgeShift, so unflipping leaves it in place.
const BarDefaults kPortraitDefaults{
    {320, 49},
    qf::ui::MakeRect(40, 0, 80, 49),
    qf::ui::MakeRect(120, 0, 80, 49),
    qf::ui::MakeRect(200, 0, 80, 49),
    qf::ui::MakeRect(4, 7, 34, 36),
    qf::ui::MakeRect(282, 7, 36, 36),
    qf::ui::MakeRect(55, 2, 22, 22),
};
// Here the categories are stacked 60 points apart and share x 0, which puts the badge at 0 + 15.
const BarDefaults kLandscapeDefaults{
    {80, 320},
    qf::ui::MakeRect(0, 60, 80, 60),
    qf::ui::MakeRect(0, 120, 80, 60),
    qf::ui::MakeRect(0, 180, 80, 60),
    qf::ui::MakeRect(20, 8, 40, 44),
    qf::ui::MakeRect(0, 260, 80, 50),
    qf::ui::MakeRect(15, 62, 22, 22),
};

// The pictures in the overlay's pack (none without it): the logo button's,
// and the highlight under the selected category.
constexpr const char* kCatBarLogoImage = "kotan_logo_button.png";
constexpr const char* kCatBarHighlightImage = "kotan_cat_highlight.png";

// Changes the x and keeps y and size. frame() is edited as a copy, so it has to be written back.
void MoveX(const std::shared_ptr<qf::ui::View>& view, float x)
{
    qf::ui::Rect frame = view->frame();
    frame.origin.x = x;
    view->setFrame(frame);
}

} // namespace

std::shared_ptr<KOTAN_CatBarViewController> KOTAN_CatBarViewController::create(const char* nibName)
{
    // The constructor is private, so std::make_shared cannot reach it. The shared_ptr must own the
    // bar before view() runs, because loadView calls weak_from_this, which gives an empty pointer
    // on an object without an owner, and the taps would then do nothing.
    std::shared_ptr<KOTAN_CatBarViewController> bar(new KOTAN_CatBarViewController(nibName));
    bar->view();
    return bar;
}

KOTAN_CatBarViewController::~KOTAN_CatBarViewController() = default;

bool KOTAN_CatBarViewController::isLandscapeLayout() const
{
    // Exact match: any other layout name gets the portrait defaults.
    return m_NibName == kLandscapeNibName;
}

void KOTAN_CatBarViewController::loadView()
{
    const BarDefaults& defaults = isLandscapeLayout() ? kLandscapeDefaults : kPortraitDefaults;
    const KOTAN_LayoutSource source(m_NibName.c_str(), defaults.size);
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, defaults.size.width, defaults.size.height);
    m_NavImgView = std::make_shared<qf::ui::ImageView>(source.frame("mNavImgView", whole));
    // Each highlight image has the same default frame as its button, so it lies right under it.
    m_NewsImgView = std::make_shared<qf::ui::ImageView>(source.frame("mNewsImgView", defaults.news));
    m_FriendsImgView = std::make_shared<qf::ui::ImageView>(source.frame("mFriendsImgView", defaults.friends));
    m_ProfileImgView = std::make_shared<qf::ui::ImageView>(source.frame("mProfileImgView", defaults.profile));
    m_NewsBtnView = std::make_shared<qf::ui::Button>(source.frame("mNewsBtnView", defaults.news));
    m_FriendsBtnView = std::make_shared<qf::ui::Button>(source.frame("mFriendsBtnView", defaults.friends));
    m_ProfileBtnView = std::make_shared<qf::ui::Button>(source.frame("mProfileBtnView", defaults.profile));
    m_LogoImgView = std::make_shared<qf::ui::Button>(source.frame("mLogoImgView", defaults.logo));
    m_CloseImgView = std::make_shared<qf::ui::Button>(source.frame("mCloseImgView", defaults.close));
    const qf::ui::Rect badge = source.frame("mNewsBadgeCounter", defaults.badge);
    // The badge's own layout decides its size, and the bar's layout contributes just the origin.
    // When that layout yields no view, a counter is built with the whole badge frame instead.
    m_NewsBadgeCounter = KOTAN_CounterView::counterViewFromNib();
    if (m_NewsBadgeCounter)
        m_NewsBadgeCounter->setFrame(qf::ui::Rect{badge.origin, m_NewsBadgeCounter->frame().size});
    else
        m_NewsBadgeCounter = std::make_shared<KOTAN_CounterView>(badge);

    m_LogoImgView->setImage(qf::ui::Image::imageNamed(kCatBarLogoImage), qf::ui::ControlState::Normal);
    for (const auto& highlight : {m_NewsImgView, m_FriendsImgView, m_ProfileImgView})
        highlight->setImage(qf::ui::Image::imageNamed(kCatBarHighlightImage));
    // The logo button is left out because it shows a picture and gets no title.
    for (const auto& button : {m_NewsBtnView, m_FriendsBtnView, m_ProfileBtnView, m_CloseImgView}) {
        button->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", kButtonFontSize));
        button->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
        button->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
    }
    const std::shared_ptr<qf::ui::View>& view = source.view();
    // The background goes in first, then the highlights, the buttons and the badge, so with
    // back-to-front drawing the highlights stay behind the titles and the badge stays on top. The
    // casts give the braced list one element type, without which the loop would not compile.
    for (const std::shared_ptr<qf::ui::View>& child :
         {std::static_pointer_cast<qf::ui::View>(m_NavImgView), std::static_pointer_cast<qf::ui::View>(m_NewsImgView),
          std::static_pointer_cast<qf::ui::View>(m_FriendsImgView),
          std::static_pointer_cast<qf::ui::View>(m_ProfileImgView), std::static_pointer_cast<qf::ui::View>(m_NewsBtnView),
          std::static_pointer_cast<qf::ui::View>(m_FriendsBtnView),
          std::static_pointer_cast<qf::ui::View>(m_ProfileBtnView), std::static_pointer_cast<qf::ui::View>(m_LogoImgView),
          std::static_pointer_cast<qf::ui::View>(m_CloseImgView),
          std::static_pointer_cast<qf::ui::View>(m_NewsBadgeCounter)})
        view->addSubview(child);

    // The bar owns the buttons and the buttons own their actions, so a strong pointer in an action
    // would be a cycle that keeps the bar alive for good. The lock also holds the bar for the
    // length of a tap, even if the delegate lets go of it meanwhile.
    std::weak_ptr<ViewController> self = weak_from_this();
    auto on = [self](void (KOTAN_CatBarViewController::*action)()) {
        return [self, action](qf::ui::Button&) {
            if (auto bar = std::static_pointer_cast<KOTAN_CatBarViewController>(self.lock()))
                ((*bar).*action)();
        };
    };
    m_NewsBtnView->addAction(on(&KOTAN_CatBarViewController::newsFeedPressed));
    m_FriendsBtnView->addAction(on(&KOTAN_CatBarViewController::friendsPressed));
    m_ProfileBtnView->addAction(on(&KOTAN_CatBarViewController::profilePressed));
    m_LogoImgView->addAction(on(&KOTAN_CatBarViewController::logoPressed));
    // The exit button shares the logo's action, so the delegate cannot tell the two apart.
    m_CloseImgView->addAction(on(&KOTAN_CatBarViewController::logoPressed));
    setView(view);
}

void KOTAN_CatBarViewController::viewDidLoad()
{
    setTexts();
    m_NewsBadgeCounter->hilightNumberCounter(false);
    // Taken before anything is moved. One x serves all three highlights and one all the buttons,
    // which fits the vertical layout, where they share a column.
    arrowImgXPos = m_ProfileImgView->frame().origin.x;
    buttonsXPos = m_NewsBtnView->frame().origin.x;
    setNewsBadgeCounter(0);
    // No category is selected yet, so no highlight image shows.
    selectCat(0);
}

void KOTAN_CatBarViewController::viewWillAppear(bool)
{
    // Again each time, so that a change of language shows.
    setTexts();
}

void KOTAN_CatBarViewController::setTexts()
{
    KOTAN_StringManager& strings = *KOTAN_StringManager::getSharedInstance();
    m_NewsBtnView->setTitle(KOTAN_ShownText(strings.getStringWithKey(kNewsKey)), qf::ui::ControlState::Normal);
    m_FriendsBtnView->setTitle(KOTAN_ShownText(strings.getStringWithKey(kFriendsKey)), qf::ui::ControlState::Normal);
    m_ProfileBtnView->setTitle(KOTAN_ShownText(strings.getStringWithKey(kProfileKey)), qf::ui::ControlState::Normal);
    m_CloseImgView->setTitle(KOTAN_ShownText(strings.getStringWithKey(kExitKey) + "  "), qf::ui::ControlState::Normal);
}

void KOTAN_CatBarViewController::selectCat(int category)
{
    // Stored as given, even out of range: after selectCat(7) getMHighlightedCat returns 7 while
    // nothing is highlighted.
    mHighlightedCat = category;
    // A highlight image shows only under its selected category.
    const std::shared_ptr<qf::ui::ImageView> images[] = {m_NewsImgView, m_FriendsImgView, m_ProfileImgView};
    const std::shared_ptr<qf::ui::Button> buttons[] = {m_NewsBtnView, m_FriendsBtnView, m_ProfileBtnView};
    // Categories count from 1 and the arrays from 0: selectCat(2) matches at i = 1, the Friends
    // entry.
    for (int i = 0; i < 3; ++i) {
        images[i]->setHidden(category != i + 1);
        buttons[i]->setSelected(category == i + 1);
    }
    m_NewsBadgeCounter->hilightNumberCounter(category == 1);
}

void KOTAN_CatBarViewController::setNewsBadgeCounter(int count)
{
    m_NewsBadgeCounter->setLblValue(count);
}

std::string KOTAN_CatBarViewController::getCurrCatString() const
{
    // Reads the buttons and not mHighlightedCat, so an out-of-range category also ends in the
    // default text. selectCat selects at most one button, so the order of the checks does not
    // matter.
    if (m_NewsBtnView->isSelected())
        return "Newsfeed";
    if (m_FriendsBtnView->isSelected())
        return "Friends";
    if (m_ProfileBtnView->isSelected())
        return "Profile";
    return "Default At Entrance";
}

// Positions are counted from the recorded values, not the current frames, so flipping twice does
// not shift twice. With the landscape defaults a flip puts the highlights at x 1, News and Friends
// at 2, Profile and exit at 4 and the badge at 17; unflipping returns the badge to 15.
void KOTAN_CatBarViewController::flipNavImage(bool flip)
{
    if (!flip) {
        // Only the badge goes back: the other elements keep any earlier shift.
        m_NavImgView->setTransform(qf::ui::AffineTransform::Identity());
        MoveX(m_NewsBadgeCounter, buttonsXPos + kBadgeShift);
        return;
    }
    // A scale of -1 in x mirrors the picture left to right without changing its size.
    m_NavImgView->setTransform(qf::ui::AffineTransform::MakeScale(-1.0f, 1.0f));
    for (const auto& image : {m_NewsImgView, m_FriendsImgView, m_ProfileImgView})
        MoveX(image, arrowImgXPos + 1);
    MoveX(m_NewsBtnView, buttonsXPos + 2);
    MoveX(m_FriendsBtnView, buttonsXPos + 2);
    MoveX(m_NewsBadgeCounter, buttonsXPos + 2 + kBadgeShift);
    MoveX(m_ProfileBtnView, buttonsXPos + 4);
    MoveX(m_CloseImgView, buttonsXPos + 4);
}

void KOTAN_CatBarViewController::newsFeedPressed()
{
    // Without a delegate the tap is dropped. The pointer is not owned, so a delegate that goes
    // away before the bar must first be cleared with setMDelegate(nullptr).
    if (mDelegate != nullptr)
        mDelegate->goToNewsFeed();
}

void KOTAN_CatBarViewController::friendsPressed()
{
    if (mDelegate != nullptr)
        mDelegate->goToFriends();
}

void KOTAN_CatBarViewController::profilePressed()
{
    if (mDelegate != nullptr)
        mDelegate->goToProfile();
}

void KOTAN_CatBarViewController::logoPressed()
{
    if (mDelegate != nullptr)
        mDelegate->logoPressed();
}

} // namespace zorb
