// The store screen's navigation and category bars.
#include "zorb/store/ui/MTXStoreBars.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/store/ui/MTXStoreRequests.h"
#include "zorb/store/ui/MTXStoreSupport.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "qf/scene2dnew/IFont.h"

#include <algorithm>

namespace zorb {

using storeui::Telemetry;
using storeui::Wide;

namespace {

using qf::ui::MakeRect;

// Kept outside the bar, so a bar built later goes on from the message the last one showed. It is
// -1 until a message has been shown.
int s_CurrTickerIdx = -1;

std::string OrientedBar(const char* landscape, const char* portrait)
{
    return LANDSCAPE_MODE ? landscape : portrait;
}

// Empty data gives a null image, which MTXStoreCatButton::renderAtPoint accepts: the slot keeps
// its place without a picture.
std::shared_ptr<qf::ui::Image> DecodedImage(const Value::Bytes& data)
{
    return data.empty() ? nullptr : qf::ui::Image::imageWithData(data.data(), data.size());
}

// Gives an empty text while there is no store info, so the bars can be built without one.
std::string ScreenText(const char* key)
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return info ? info->getString(key) : std::string();
}

std::shared_ptr<qf::ui::Image> KeyedImage(const char* key)
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return StoreImage(info ? info->getImageName(key) : std::string());
}

bool InMyStuff()
{
    const MTXStoreInfo* info = mtxStoreInfo();
    return info && info->m_CurrCat == "MyStuff";
}

} // namespace

// --- navigation bar ------------------------------------------------------------

MTXStoreNavBar::MTXStoreNavBar(const qf::ui::Rect& frame, MTXStoreViewController& screen)
    : View(frame), m_Screen(screen)
{
    // The order of the addSubview calls is the stacking order: background, ticker, the two
    // patches, then the buttons. The patches make the moving text vanish before it reaches the
    // buttons, so a view added out of turn would let the text run over them.
    const float w = frame.size.width;
    const float h = frame.size.height;
    const std::shared_ptr<qf::ui::Image> background = StoreImage(OrientedBar("topbarbg.png", "topbarbg_port.png"));
    m_Background = std::make_shared<qf::ui::ImageView>(MakeRect(0, 0, w, h));
    m_Background->setImage(background);
    addSubview(m_Background);

    m_Ticker = std::make_shared<qf::ui::Label>(MakeRect(60, 14.5f, 0, 17));
    m_Ticker->setFont(storeui::StoreFont(L"Helvetica", 14));
    m_Ticker->setTextColor(qf::Color(0, 0, 0, 255));
    addSubview(m_Ticker);

    // Pieces of the bar's background over the ticker, under the buttons.
    m_PatchR = std::make_shared<qf::ui::ImageView>(MakeRect(w - 203, 0, MAIN_SCREEN_WIDTH - (w - 203), h));
    m_PatchR->setImage(background);
    m_PatchL = std::make_shared<qf::ui::ImageView>(MakeRect(0, 0, 70, h));
    m_PatchL->setImage(background);
    addSubview(m_PatchR);
    addSubview(m_PatchL);

    m_StoreAvailable = ZorbStore().IsStoreAvailable();
    // `image` is a key into the store's image names, not a file name. The action is a member
    // function of this bar, called through the captured `this`, so a button must not be pressed
    // once the bar is gone.
    auto makeButton = [&](const qf::ui::Rect& box, const char* image, bool highlighted, void (MTXStoreNavBar::*action)()) {
        auto button = std::make_shared<qf::ui::Button>(box);
        const std::shared_ptr<qf::ui::Image> picture = KeyedImage(image);
        button->setImage(picture, qf::ui::ControlState::Normal);
        if (highlighted)
            button->setImage(picture, qf::ui::ControlState::Highlighted);
        if (m_StoreAvailable) {
            button->titleLabel()->setNumberOfLines(0);
            button->titleLabel()->setFont(storeui::StoreFont(L"Helvetica-Bold", 11));
            button->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
        }
        button->addAction([this, action](qf::ui::Button&) { (this->*action)(); });
        return button;
    };
    // Exit and Back share one rectangle, so only one of them may be in the bar at a time;
    // showBackOnly and hideBackOnly swap them.
    m_ExitBt = makeButton(MakeRect(5, 5, 50, 33), "ExitImg", true, &MTXStoreNavBar::exitAction);
    m_BackBt = makeButton(MakeRect(5, 5, 50, 33), "BackImg", false, &MTXStoreNavBar::backAction);
    // Made here but not added: Restore belongs to My Stuff, and updateTicker(-1) or hideBackOnly
    // puts it in. From the right edge the buttons leave 5 points between them: on a bar 480 wide
    // Restore covers 292 to 365, More Games 370 to 426 and Help 431 to 475.
    m_RestoreBt = makeButton(MakeRect(w - 188, 5, 73, 33), "RestoreImg", true, &MTXStoreNavBar::restoreItemsAction);
    m_MgBt = makeButton(MakeRect(w - 110, 5, 56, 33), "MoreGamesImg", true, &MTXStoreNavBar::moreGamesAction);
    m_HelpBt = makeButton(MakeRect(w - 49, 5, 44, 33), "HelpImg", true, &MTXStoreNavBar::helpAction);
    addSubview(m_ExitBt);
    addSubview(m_MgBt);
    addSubview(m_HelpBt);
}

MTXStoreNavBar::~MTXStoreNavBar() = default;

int MTXStoreNavBar::currentTickerIndex()
{
    return s_CurrTickerIdx;
}

// Shows the message after `index` and starts it at the right edge. With -1 it also fits the
// Restore button and the right patch to the current category, which the plain step from one
// message to the next leaves alone.
void MTXStoreNavBar::updateTicker(int index)
{
    const MTXStoreInfo* info = mtxStoreInfo();
    if (index == -1) {
        // Taken out first whatever the category, so that leaving My Stuff or opening help drops
        // the button and only the branch below brings it back.
        m_RestoreBt->removeFromSuperview();
        qf::ui::Rect patch = m_PatchR->frame();
        if (InMyStuff() && !showingHelp) {
            addSubview(m_RestoreBt);
            // The patch starts 15 points left of the leftmost button shown: Restore begins 188
            // from the right edge, hence 203, and without it More Games begins at 110, hence 125.
            // The ticker gets the freed width.
            patch.origin.x = static_cast<float>(MAIN_SCREEN_WIDTH - 203);
        } else {
            patch.origin.x = static_cast<float>(MAIN_SCREEN_WIDTH - 125);
        }
        m_PatchR->setFrame(patch);
    }
    // Hiding the ticker also stops it, since update() returns at once for a hidden label. It stays
    // so until a call made in another category.
    if (InMyStuff()) {
        m_Ticker->setHidden(true);
        return;
    }
    m_Ticker->setHidden(false);
    // With no messages the old text, link and index stay as they were.
    if (!info || info->mtxTickerList.empty())
        return;
    // Of three messages, index 2 gives 3 and wraps to 0, and -1 gives 0. The same test catches an
    // index kept from a longer list or from an earlier bar.
    int next = index + 1;
    if (next >= static_cast<int>(info->mtxTickerList.size()) || next < 0)
        next = 0;
    s_CurrTickerIdx = next;
    const Ticker& ticker = info->mtxTickerList[static_cast<size_t>(next)];
    m_TickerLink = ticker.m_URL;
    m_TickerId = ticker.m_iTickerId;
    m_Ticker->setText(Wide(ticker.m_Message));
    // The measured width, at most 3000, decides when the text has left the screen. The label
    // itself is made 100 points wider, so its frame is not what update() may compare with.
    m_TickerMsgWidth = std::min(3000.0f, m_Ticker->sizeThatFits(qf::ui::Size{3000, 14}).width);
    m_Ticker->setFrame(MakeRect(static_cast<float>(MAIN_SCREEN_WIDTH), 14.5f, m_TickerMsgWidth + 100,
                                m_StoreAvailable ? 17.0f : 16.0f));
}

// Moves one point a call, so the speed depends on how often it is called. A text 200 wide on a
// screen 480 wide goes from 480 to -200 in 680 calls, and the next call brings the following
// message.
void MTXStoreNavBar::update()
{
    if (m_Ticker->isHidden())
        return;
    qf::ui::Rect frame = m_Ticker->frame();
    if (frame.origin.x > -m_TickerMsgWidth) {
        frame.origin.x -= 1.0f;
        m_Ticker->setFrame(frame);
    } else {
        updateTicker(s_CurrTickerIdx);
    }
}

// A tap on the news opens its link. In My Stuff the ticker is hidden and with the browser open it
// is out of the bar, so both cases are left out before anything else happens.
void MTXStoreNavBar::touchesEnded(const qf::ui::Touch& touch)
{
    if (showingBrowser || InMyStuff())
        return;
    m_Screen.hideProductPage();
    const qf::ui::Point point = locationOfTouch(touch);
    // The ticker runs on beneath the patches, so a tap there must not open a link the player can't
    // see.
    if (m_PatchL->frame().contains(point) || m_PatchR->frame().contains(point))
        return;
    // A message with an id but no link is still reported; it just opens nothing. Only one with
    // neither is passed over.
    if (m_TickerLink.empty() && m_TickerId == 0)
        return;
    Telemetry(30014, 16, std::to_string(m_TickerId), 0, std::string());
    if (const MTXStoreInfo* info = mtxStoreInfo(); info && !m_TickerLink.empty())
        info->launchURL(m_TickerLink);
}

// The views taken out live on through the bar's own pointers. The ticker is removed, not hidden,
// so update() still moves it and it comes back further along.
void MTXStoreNavBar::showBackOnly()
{
    showingBrowser = true;
    for (const auto& view : std::vector<std::shared_ptr<qf::ui::View>>{m_ExitBt, m_Ticker, m_RestoreBt, m_MgBt, m_PatchR,
                                                                       m_PatchL, m_HelpBt})
        view->removeFromSuperview();
    addSubview(m_BackBt);
}

void MTXStoreNavBar::hideBackOnly()
{
    showingBrowser = false;
    m_BackBt->removeFromSuperview();
    // Repeats the constructor's stacking, with the ticker first, the patches over it and the
    // buttons last. The background was never taken out, so it is still at the bottom.
    for (const auto& view :
         std::vector<std::shared_ptr<qf::ui::View>>{m_Ticker, m_PatchR, m_PatchL, m_ExitBt, m_MgBt, m_HelpBt})
        addSubview(view);
    qf::ui::Rect patch = m_PatchR->frame();
    if (InMyStuff()) {
        addSubview(m_RestoreBt);
        patch.origin.x = static_cast<float>(MAIN_SCREEN_WIDTH - 193);
    } else {
        patch.origin.x = static_cast<float>(MAIN_SCREEN_WIDTH - 115);
    }
    m_PatchR->setFrame(patch);
}

void MTXStoreNavBar::exitAction()
{
    m_Screen.hideProductPage();
    // Set before the call that leaves the store, after which the controller may be gone. The
    // controller's Run() reads the flag to give back the status bar's orientation and stop its
    // timer.
    if (MTXStoreController* controller = OpenMTXStoreController())
        controller->m_bExitFromStore = true;
    MTXStore_ExitFromStore();
}

void MTXStoreNavBar::helpAction()
{
    m_Screen.hideProductPage();
    // While this is set updateTicker(-1) keeps the Restore button out, even in My Stuff.
    // backAction clears it.
    showingHelp = true;
    if (const MTXStoreController* controller = OpenMTXStoreController())
        m_Screen.displayWebViewFromData(controller->getHelpText());
}

void MTXStoreNavBar::backAction()
{
    // Back has two levels. From a page opened inside the store it returns to the help text and the
    // bar keeps its Back button; from the help itself it closes the web view and brings the full
    // bar back.
    if (showingInGameBrowser) {
        m_Screen.hideWebView();
        if (const MTXStoreController* controller = OpenMTXStoreController())
            m_Screen.displayWebViewFromData(controller->getHelpText());
        return;
    }
    showingHelp = false;
    m_Screen.hideWebView();
    hideBackOnly();
}

void MTXStoreNavBar::restoreItemsAction()
{
    m_Screen.hideProductPage();
    MTXStoreController* controller = OpenMTXStoreController();
    if (!controller)
        return;
    // Restoring only makes sense for paid items: without any, a message is shown and no request is
    // sent. Otherwise the loading message goes up before the request, whose id becomes the
    // controller's current one.
    if (HasPaidMTXItems()) {
        m_Screen.setRestoreDownloading(false);
        MTXStore_StartLoading(kStoreLoadingRestore);
        controller->m_currRequestId = SBRestoreMTXItems(kSBOwnerStore);
    } else {
        m_Screen.showMessage(ScreenText("FreeItemsRestoreMsg"), true);
    }
}

void MTXStoreNavBar::moreGamesAction()
{
    m_Screen.hideProductPage();
    if (MTXStoreController* controller = OpenMTXStoreController())
        controller->m_bMGLaunchedInternal = true;
    SBShowMoreGames("store", kSBOwnerStore);
}

// --- category slots ------------------------------------------------------------

MTXStoreCatButton::MTXStoreCatButton(std::string key, const std::string& display, bool pressed)
    : m_Title(std::move(key)), m_bButPressed(pressed)
{
    // m_Title now holds the slot's key, such as "New" or a category's number, and touches are
    // matched by it. The text the player reads goes only into the label.
    myImgView = std::make_shared<qf::ui::ImageView>(MakeRect(0, 0, BUTTON_WIDTH, BUTTON_HEIGHT));
    myTitleLabel = std::make_shared<qf::ui::Label>();
    myTitleLabel->setText(Wide(display));
    myTitleLabel->setTextColor(qf::Color(255, 255, 255, 255));
    myTitleLabel->setTextAlignment(qf::ui::TextAlignment::Center);
    myTitleLabel->setFont(storeui::StoreFont(L"Helvetica-Bold", 11));
}

// Places the slot's two views for the state it has now; a later change of the pressed flag shows
// only after another call. A picture is centred at its own size and lowered by 3 points: one 20
// points narrower than the slot starts 10 points in. Without a picture the view nearly fills the
// slot.
void MTXStoreCatButton::renderAtPoint(float x, float y, qf::ui::View& parent)
{
    const std::shared_ptr<qf::ui::Image>& picture = m_bButPressed ? m_SelImg : m_RegImg;
    myImgView->setImage(picture);
    if (picture) {
        const qf::ui::Size size = picture->size();
        myImgView->setFrame(MakeRect(x + (BUTTON_WIDTH - size.width) / 2.0f,
                                     y + (BUTTON_HEIGHT - size.height) / 2.0f + 3.0f, size.width, size.height));
    } else {
        myImgView->setFrame(MakeRect(x, y + 3, BUTTON_WIDTH - 2.0f, BUTTON_HEIGHT - 2.0f));
    }
    myTitleLabel->setFrame(MakeRect(x, y + BUTTON_HEIGHT - 10.0f, BUTTON_WIDTH, 12));
    // The label goes in after the picture, so it is drawn over the picture's lower edge.
    parent.addSubview(myImgView);
    parent.addSubview(myTitleLabel);
}

// --- category bar --------------------------------------------------------------

MTXStoreCatBar::MTXStoreCatBar(const qf::ui::Rect& frame, MTXStoreViewController& screen)
    : View(frame), m_Screen(screen), m_ButtonMyStuff("MyStuff", ScreenText("MyStuff"), false),
      m_ButtonNew("New", ScreenText("New"), true), m_ButtonMore("More", ScreenText("More"), false)
{
    // The bar opens on New: its slot was built pressed above, and the current category is set to
    // match below. The two have to agree, because updateCategoriesList later takes the pressed
    // states from the category alone.
    m_Background = std::make_shared<qf::ui::ImageView>(MakeRect(0, 0, MAIN_SCREEN_WIDTH, 49));
    m_Background->setImage(StoreImage(OrientedBar("bottombar.png", "bottombar_port.png")));
    m_ButtonMyStuff.m_RegImg = StoreImage("mystuff_lo.png");
    m_ButtonMyStuff.m_SelImg = StoreImage("mystuff_hi.png");
    m_ButtonNew.m_RegImg = StoreImage("new_lo.png");
    m_ButtonNew.m_SelImg = StoreImage("new_hi.png");
    m_ButtonMore.m_RegImg = StoreImage("more_lo.png");
    m_ButtonMore.m_SelImg = StoreImage("more_hi.png");
    // Ten pictures, the one for n badges at n - 1. renderBadge indexes this list and the counts
    // elsewhere are capped at 10, so the three change together.
    for (int n = 1; n <= 10; ++n)
        m_BadgeImgs.push_back(StoreImage("badge_" + std::to_string(n) + ".png"));
    if (MTXStoreInfo* info = mtxStoreInfo())
        info->m_CurrCat = "New";
}

MTXStoreCatBar::~MTXStoreCatBar() = default;

// Changes the flags only; the bar looks the same until renderAtPoint runs.
void MTXStoreCatBar::unselectAll()
{
    m_ButtonMyStuff.setButtonPressed(false);
    m_ButtonNew.setButtonPressed(false);
    m_ButtonMore.setButtonPressed(false);
    for (MTXStoreCatButton& category : m_Categories)
        category.setButtonPressed(false);
}

// Rebuilds the slots, badges and thumbnails from the store info and draws the bar. It has to run
// after the categories, the thumbnails or the current category change, since drawing and touches
// both work from the slots made here.
void MTXStoreCatBar::updateCategoriesList()
{
    MTXStoreInfo* info = mtxStoreInfo();
    if (!info)
        return;
    // The old slots are set aside so that unchanged ones can be taken over, which saves decoding
    // their pictures again.
    std::vector<MTXStoreCatButton> previous = std::move(m_Categories);
    m_Categories.clear();
    if (info->m_CurrCat.empty())
        info->m_CurrCat = "New";
    unselectAll();
    m_ButtonMyStuff.setButtonPressed(info->m_CurrCat == "MyStuff");
    m_ButtonNew.setButtonPressed(info->m_CurrCat == "New");
    // At least 2, because s - 1 is the number of categories on a page and is divided by below.
    const int s = std::max(2, NAV_CATS_SLOTS);
    for (size_t i = 0; i < info->mtxCatsList.size(); ++i) {
        const MTXCategory& category = info->mtxCatsList[i];
        const std::string key = std::to_string(category.m_iCategoryId);
        const bool pressed = key == info->m_CurrCat;
        // Turns to the page that holds the current category by rounding its position down to a
        // page start. With s = 5 a page has 4 categories, so position 6 gives 6 - 2 = 4. If no
        // category is current, as in New, the page stays where it was.
        if (pressed)
            m_CurrentArrayPos = static_cast<int>(i) - static_cast<int>(i) % (s - 1);
        // The picture bytes are compared as well as key and title, so a category with a new
        // picture under the same number gets a new slot.
        const auto kept = std::find_if(previous.begin(), previous.end(), [&](const MTXStoreCatButton& slot) {
            return slot.m_Title == key && slot.m_Display == category.m_Title &&
                   slot.m_RegImgData == category.m_RegImgData && slot.m_SelImgData == category.m_SelImgData;
        });
        if (kept != previous.end()) {
            // Moved out before the erase, which would destroy it. Once erased, the old slot can't
            // be taken a second time by a duplicate category.
            MTXStoreCatButton button = std::move(*kept);
            previous.erase(kept);
            button.setButtonPressed(pressed);
            // Set to 0 explicitly, as the kept slot still carries its old count; a new slot starts
            // at 0.
            button.m_iBadges = category.m_BadgesCount > 0 ? std::min(category.m_BadgesCount, 10) : 0;
            m_Categories.push_back(std::move(button));
            continue;
        }
        MTXStoreCatButton button(key, category.m_Title, pressed);
        button.m_RegImg = DecodedImage(category.m_RegImgData);
        button.m_SelImg = DecodedImage(category.m_SelImgData);
        // Kept for the comparison at the next rebuild. A slot without these would be made anew
        // each time.
        button.m_Display = category.m_Title;
        button.m_RegImgData = category.m_RegImgData;
        button.m_SelImgData = category.m_SelImgData;
        if (category.m_BadgesCount > 0)
            button.m_iBadges = std::min(category.m_BadgesCount, 10);
        m_Categories.push_back(std::move(button));
    }
    // Up to 10 the count is shown as it is. With 14 new items the badge reads 10 while another
    // category is open; in New the slot takes the number of items listed, and if that is 14 too,
    // renderBadge draws nothing.
    m_NewBadgesCount = GetNewMTXBadgesCount();
    if (m_NewBadgesCount < 11)
        m_ButtonNew.m_iBadges = m_NewBadgesCount;
    else if (info->m_CurrCat != "New")
        m_ButtonNew.m_iBadges = 10;
    else
        m_ButtonNew.m_iBadges = info->mtxItemsList ? static_cast<int>(info->mtxItemsList->size()) : 0;

    const int c = static_cast<int>(m_Categories.size());
    // Thumbnails use only the places the categories leave free, two at most. With s = 5, four
    // categories leave room for one, three for two, and five or more for none.
    m_ThumbsCount = c < s ? std::min(2, s - c) : 0;
    m_Thumbs.clear();
    m_Thumb1URL.clear();
    m_Thumb2URL.clear();
    if (m_ThumbsCount >= 1 && !info->mtxThumbsList.empty()) {
        const Banner& first = info->mtxThumbsList[0];
        MTXStoreCatButton thumb("Thumb1", std::string(), false);
        thumb.m_RegImg = thumb.m_SelImg = DecodedImage(first.m_ImgData);
        m_Thumb1URL = first.m_URL;
        m_Thumbs.push_back(std::move(thumb));
        // The count is brought down to the banners there are. Touches go by it, so a place without
        // a thumbnail must not be counted.
        if (m_ThumbsCount == 2 && info->mtxThumbsList.size() > 1) {
            const Banner& second = info->mtxThumbsList[1];
            MTXStoreCatButton other("Thumb2", std::string(), false);
            other.m_RegImg = other.m_SelImg = DecodedImage(second.m_ImgData);
            m_Thumb2URL = second.m_URL;
            m_Thumbs.push_back(std::move(other));
        } else {
            m_ThumbsCount = 1;
        }
    } else {
        m_ThumbsCount = 0;
    }
    renderAtPoint();
}

void MTXStoreCatBar::renderAtPoint()
{
    // Walks a copy, since removing a child changes the list of subviews itself.
    for (const auto& child : std::vector<std::shared_ptr<qf::ui::View>>(subviews()))
        child->removeFromSuperview();
    m_Drawn.clear();
    addSubview(m_Background);
    const float w = static_cast<float>(BUTTON_WIDTH);
    // Draws a slot and records it in m_Drawn. The recorded badge is 0 where none is drawn: for
    // slots without badges and for counts outside 1 to 10.
    auto draw = [&](MTXStoreCatButton& slot, float x, bool badge) {
        slot.renderAtPoint(x, 0, *this);
        if (badge)
            renderBadge(slot.m_iBadges, x, 0);
        m_Drawn.push_back({slot.m_Title, badge && slot.m_iBadges >= 1 && slot.m_iBadges <= 10 ? slot.m_iBadges : 0,
                           slot.m_bButPressed});
    };
    draw(m_ButtonMyStuff, 0, false);
    draw(m_ButtonNew, w, true);
    const int s = std::max(2, NAV_CATS_SLOTS);
    const int c = static_cast<int>(m_Categories.size());
    // If the categories fit they follow New in order. Otherwise a page of s - 1 is drawn and More
    // takes the last place. With s = 5, seven categories and a page start of 4, categories 4, 5
    // and 6 stand in places 2, 3 and 4, place 5 stays empty and More is in place 6.
    if (c <= s) {
        for (int j = 0; j < c; ++j)
            draw(m_Categories[static_cast<size_t>(j)], (j + 2) * w, true);
    } else {
        for (int j = 0; j < s - 1 && m_CurrentArrayPos + j < c; ++j)
            draw(m_Categories[static_cast<size_t>(m_CurrentArrayPos + j)], (j + 2) * w, true);
        draw(m_ButtonMore, (s + 1) * w, false);
    }
    // Placed from the right edge inwards: the first thumbnail is last in the bar and the second
    // just left of it. receiveTouchPoint expects them in that order.
    if (m_ThumbsCount > 0 && !m_Thumbs.empty())
        draw(m_Thumbs[0], MAIN_SCREEN_WIDTH - w, false);
    if (m_ThumbsCount > 1 && m_Thumbs.size() > 1)
        draw(m_Thumbs[1], MAIN_SCREEN_WIDTH - 2 * w, false);
}

void MTXStoreCatBar::renderBadge(int count, float x, float y)
{
    // Guards the index below, and is also what leaves a count of 0 or one above 10 without a
    // badge.
    if (count < 1 || count > 10)
        return;
    auto badge = std::make_shared<qf::ui::ImageView>(m_BadgeImgs[static_cast<size_t>(count - 1)]);
    badge->sizeToFit();
    const qf::ui::Size size = badge->frame().size;
    badge->setFrame(MakeRect(x + 43, y + 5, size.width, size.height));
    addSubview(badge);
}

void MTXStoreCatBar::touchesEnded(const qf::ui::Touch& touch)
{
    const qf::ui::Point point = locationOfTouch(touch);
    // A touch that slid off the bar before it ended selects nothing.
    if (bounds().contains(point))
        receiveTouchPoint(point);
}

// Finds the slot under the point by the same places renderAtPoint draws in, then turns the page,
// opens a thumbnail's link or changes the category. A changed category is requested at once, but
// the bar is not redrawn here.
void MTXStoreCatBar::receiveTouchPoint(qf::ui::Point point)
{
    MTXStoreInfo* info = mtxStoreInfo();
    if (!info)
        return;
    const int k = StoreCategorySlotAt(point.x);
    if (k < 0)
        return;
    const int s = std::max(2, NAV_CATS_SLOTS);
    const int c = static_cast<int>(m_Categories.size());
    std::string key;
    if (k == 0) {
        key = "MyStuff";
        m_ButtonMyStuff.setButtonPressed(true);
    } else if (k == 1) {
        key = "New";
        m_ButtonNew.setButtonPressed(true);
    } else {
        const int j = k - 2;
        // Place 2 is the first category. When all fit, j is its position; otherwise it counts from
        // the page start. A place past the last category leaves the key empty.
        if (c <= s) {
            if (j < c) {
                key = m_Categories[static_cast<size_t>(j)].m_Title;
                m_Categories[static_cast<size_t>(j)].setButtonPressed(true);
            }
        } else if (k == s + 1) {
            key = "More";
            handleMoreButtonPress();
        } else if (j + m_CurrentArrayPos < c) {
            key = m_Categories[static_cast<size_t>(j + m_CurrentArrayPos)].m_Title;
            m_Categories[static_cast<size_t>(j + m_CurrentArrayPos)].setButtonPressed(true);
        }
    }
    // Thumbnails exist only when there are fewer than s categories, so these two places can't hold
    // a category or More at the same time.
    if (m_ThumbsCount >= 1 && k == s + 1)
        info->launchURL(m_Thumb1URL);
    else if (m_ThumbsCount == 2 && k == s)
        info->launchURL(m_Thumb2URL);
    // More, an empty place, a thumbnail and the category already open need no request. The redraw
    // shows the page that More turned to.
    if (key == "More" || key.empty() || key == info->m_CurrCat) {
        renderAtPoint();
        return;
    }
    unselectAll();
    // The category being left is noted as visited, once, before the current one is replaced.
    if (!info->m_CurrCat.empty() &&
        std::find(info->m_VisitedCats.begin(), info->m_VisitedCats.end(), info->m_CurrCat) == info->m_VisitedCats.end())
        info->m_VisitedCats.push_back(info->m_CurrCat);
    info->m_CurrCat = key;
    setCategory(key);
    m_Screen.hideProductPage();
}

void MTXStoreCatBar::handleMoreButtonPress()
{
    const int s = std::max(2, NAV_CATS_SLOTS);
    const int c = static_cast<int>(m_Categories.size());
    // Steps to the next page, or back to the first once that would start past the end. With s = 5
    // and nine categories the start goes 0, 4, 8, 0; with eight it goes 0, 4, 0. The start
    // therefore stays below the count it was checked against.
    if (m_CurrentArrayPos + s - 1 <= c - 1)
        m_CurrentArrayPos += s - 1;
    else
        m_CurrentArrayPos = 0;
}

void MTXStoreCatBar::setCategory(const std::string& key)
{
    // The loading message goes up before the request is made. A key other than the two fixed ones
    // is a category's number as text, as updateCategoriesList built it.
    MTXStore_StartLoading(kStoreLoadingItems);
    Telemetry(40001, 3, key, 0, std::string());
    MTXStoreController* controller = OpenMTXStoreController();
    int requestId = 0;
    if (key == "MyStuff")
        requestId = SBGetMyPurchasedMTXItems(kSBOwnerStore);
    else if (key == "New")
        requestId = SBGetNewMTXItems(kSBOwnerStore);
    else
        requestId = SBGetMTXItemsByCategory(key, kSBOwnerStore);
    // The controller keeps the id of the latest request only, so a quick second change of category
    // replaces the first one's.
    if (controller)
        controller->m_currRequestId = requestId;
}

} // namespace zorb
