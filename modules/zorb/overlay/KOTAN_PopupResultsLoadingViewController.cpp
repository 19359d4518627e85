/*
 * Builds the loading popup's views, fits its height to its texts and handles a press of cancel.
 * create() loads the view at once, so the labels are there before setTitle or setMessage is
 * called. viewDidLoad measures the message area and closes it; from then on both setters change
 * the height through moveBottomElements, which starts from the present frames, so the changes add
 * up. Whether the message area is open is not stored: setMessage infers it from the label's text.
 * The cancel button reaches cancelPressed through a weak pointer.
 */
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"

#include "zorb/core/TelemetryRecording.h"
#include "zorb/overlay/KOTANUIRootControllerDelegate.h"
#include "zorb/overlay/KOTAN_LayoutOutlets.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"
#include "viewkit/LayoutView.h"

#include <algorithm>
#include <ctime>

namespace zorb {

namespace {

constexpr int kCancelTelemetryEvent = 80055;
constexpr int kTextKeyType = 15;
constexpr float kLoadingTitleFontSize = 14.0f;
constexpr float kLoadingMessageFontSize = 12.0f;
// The account flow's registration screen.
constexpr int kRegistrationFlowScreen = 2;

// Where the views stand when the layout lacks their nodes.
const qf::ui::Rect kLoadingFrame = qf::ui::MakeRect(0, 0, 260, 150);
const qf::ui::Rect kLoadingMiddle = qf::ui::MakeRect(0, 0, 260, 126);
// Starts where the middle piece ends, at 126, and its 24 fill the 150 of kLoadingFrame; change the
// three together.
const qf::ui::Rect kLoadingBottom = qf::ui::MakeRect(0, 126, 260, 24);
const qf::ui::Rect kLoadingTitle = qf::ui::MakeRect(10, 12, 240, 20);
const qf::ui::Rect kLoadingMessage = qf::ui::MakeRect(10, 38, 240, 20);
const qf::ui::Rect kLoadingLeftDot = qf::ui::MakeRect(100, 68, 16, 16);
const qf::ui::Rect kLoadingMiddleDot = qf::ui::MakeRect(122, 68, 16, 16);
const qf::ui::Rect kLoadingRightDot = qf::ui::MakeRect(144, 68, 16, 16);
const qf::ui::Rect kLoadingCancel = qf::ui::MakeRect(80, 94, 100, 30);

// An absent text and an empty one both end as an empty string. The length goes along with the
// pointer, so the end of the text is not searched for.
qf::String LoadingText(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    return qf::StringFromCString(qf::CString(text->data(), text->size()));
}

void MoveDown(qf::ui::View& view, float distance)
{
    qf::ui::Rect frame = view.frame();
    frame.origin.y += distance;
    view.setFrame(frame);
}

} // namespace

std::shared_ptr<KOTAN_PopupResultsLoadingViewController> KOTAN_PopupResultsLoadingViewController::create()
{
    // The constructor is private, which rules out std::make_shared. The shared pointer has to
    // exist before view() is called, since loadView takes weak_from_this() for the cancel button.
    std::shared_ptr<KOTAN_PopupResultsLoadingViewController> popup(new KOTAN_PopupResultsLoadingViewController());
    popup->view();
    return popup;
}

KOTAN_PopupResultsLoadingViewController::~KOTAN_PopupResultsLoadingViewController()
{
    // The dots are still null if the view was never loaded, hence the test.
    for (const auto& dot : {mActivityIndicatorLeftView, mActivityIndicatorMiddleView, mActivityIndicatorRightView})
        if (dot)
            dot->stopAnimating();
}

void KOTAN_PopupResultsLoadingViewController::loadView()
{
    auto layout = qf::ui::LayoutView::loadLayoutNamed(getNibName(), qf::ui::Size{-1, -1});
    // A layout without a usable width or height takes the fallback size.
    if (layout->frame().size.width <= 0 || layout->frame().size.height <= 0)
        layout->setFrame(kLoadingFrame);
    mBackgroundMiddle = MakeOutletView<qf::ui::ImageView>(*layout, "mBackgroundMiddle", kLoadingMiddle);
    mBackgroundBottom = MakeOutletView<qf::ui::ImageView>(*layout, "mBackgroundBottom", kLoadingBottom);
    mTitleLblView = MakeOutletView<qf::ui::Label>(*layout, "mTitleLblView", kLoadingTitle);
    mMessageLblView = MakeOutletView<qf::ui::Label>(*layout, "mMessageLblView", kLoadingMessage);
    mActivityIndicatorLeftView =
        MakeOutletView<qf::ui::AnimatedImageView>(*layout, "mActivityIndicatorLeftView", kLoadingLeftDot);
    mActivityIndicatorMiddleView =
        MakeOutletView<qf::ui::AnimatedImageView>(*layout, "mActivityIndicatorMiddleView", kLoadingMiddleDot);
    mActivityIndicatorRightView =
        MakeOutletView<qf::ui::AnimatedImageView>(*layout, "mActivityIndicatorRightView", kLoadingRightDot);
    mCancelBtn = MakeOutletView<qf::ui::Button>(*layout, "mCancelBtn", kLoadingCancel);

    mTitleLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kLoadingTitleFontSize));
    // A longer waiting text takes a second line.
    mTitleLblView->setNumberOfLines(2);
    mTitleLblView->setTextColor(qf::Color(255, 255, 255, 255));
    mMessageLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kLoadingMessageFontSize));
    mMessageLblView->setNumberOfLines(0);
    mMessageLblView->setTextColor(qf::Color(255, 255, 255, 255));
    mMessageLblView->setTextAlignment(qf::ui::TextAlignment::Center);
    for (const std::shared_ptr<qf::ui::View>& view :
         {std::static_pointer_cast<qf::ui::View>(mBackgroundMiddle),
          std::static_pointer_cast<qf::ui::View>(mBackgroundBottom),
          std::static_pointer_cast<qf::ui::View>(mTitleLblView),
          std::static_pointer_cast<qf::ui::View>(mMessageLblView),
          std::static_pointer_cast<qf::ui::View>(mActivityIndicatorLeftView),
          std::static_pointer_cast<qf::ui::View>(mActivityIndicatorMiddleView),
          std::static_pointer_cast<qf::ui::View>(mActivityIndicatorRightView),
          std::static_pointer_cast<qf::ui::View>(mCancelBtn)})
        layout->addSubview(view);

    // The controller owns the button and the button owns this action, so a shared pointer here
    // would make a cycle and keep the popup alive for good. A press after the popup is gone fails
    // to lock and does nothing.
    std::weak_ptr<ViewController> self = weak_from_this();
    mCancelBtn->addAction([self](qf::ui::Button&) {
        if (auto popup = std::static_pointer_cast<KOTAN_PopupResultsLoadingViewController>(self.lock()))
            popup->cancelPressed();
    });
    setView(layout);
}

void KOTAN_PopupResultsLoadingViewController::viewDidLoad()
{
    // Each dot is blue in its own third of the cycle, all three in step.
    const auto blue = qf::ui::Image::imageNamed(kActiveDotImage);
    const auto grey = qf::ui::Image::imageNamed(kIdleDotImage);
    const std::shared_ptr<qf::ui::AnimatedImageView> dots[] = {
        mActivityIndicatorLeftView, mActivityIndicatorMiddleView, mActivityIndicatorRightView};
    for (int dot = 0; dot < 3; ++dot) {
        // The dot's own index picks its blue frame: the left dot gets blue, grey, grey and the
        // right one grey, grey, blue. At 1.5 seconds a cycle each frame lasts half a second. If
        // either image is missing the list stays empty.
        std::vector<std::shared_ptr<qf::ui::Image>> frames;
        if (blue && grey)
            for (int frame = 0; frame < 3; ++frame)
                frames.push_back(frame == dot ? blue : grey);
        dots[dot]->setImage(grey);
        dots[dot]->setAnimationImages(std::move(frames));
        dots[dot]->setAnimationDuration(kDotCycleSeconds);
        dots[dot]->setAnimationRepeatCount(0);
    }
    // Started in a loop of their own, so that no dot's setup delays the start of the next.
    for (const auto& dot : dots)
        dot->startAnimating();

    // The padding is the message's height plus the gap below the title. With the fallback frames
    // that is 20 + (38 - 12 - 20) = 26. It has to be measured before the move below, which closes
    // the area for a popup that starts without a message.
    const qf::ui::Rect title = mTitleLblView->frame();
    const qf::ui::Rect message = mMessageLblView->frame();
    mMessageTextPadding = int(message.size.height + (message.origin.y - title.origin.y - title.size.height));
    moveBottomElements(-mMessageTextPadding);
}

void KOTAN_PopupResultsLoadingViewController::viewDidUnload()
{
    // Needs the dots made by loadView; there is no null test here.
    for (const auto& dot : {mActivityIndicatorLeftView, mActivityIndicatorMiddleView, mActivityIndicatorRightView})
        dot->stopAnimating();
}

// A negative distance shrinks the popup. With the fallback frames and -26, the middle's height
// goes from 126 to 100 and the bottom's y from 126 to 100. Then `up` is -13, so everything comes
// down by 13: the middle spans 13 to 113 and the bottom starts at 113, still joined.
void KOTAN_PopupResultsLoadingViewController::moveBottomElements(int distance)
{
    qf::ui::Rect middle = mBackgroundMiddle->frame();
    middle.size.height += float(distance);
    mBackgroundMiddle->setFrame(middle);
    MoveDown(*mBackgroundBottom, float(distance));
    for (const auto& dot : {mActivityIndicatorLeftView, mActivityIndicatorMiddleView, mActivityIndicatorRightView})
        MoveDown(*dot, float(distance));
    // Half of the growth goes up, so that the popup stays centred.
    const int up = distance / 2;
    // Integer division drops the half towards zero, 25 giving 12 and -25 giving -12, so opening
    // and closing by the same distance returns the views to where they were.
    for (const std::shared_ptr<qf::ui::View>& subview : view()->subviews())
        MoveDown(*subview, -float(up));
}

void KOTAN_PopupResultsLoadingViewController::setTitle(const std::optional<std::string>& title)
{
    const qf::ui::Rect old = mTitleLblView->frame();
    const int lines = mTitleLblView->numberOfLines();
    // An empty title leaves the label no height; a line still bounds the next.
    const float lineHeight = mTitleLblView->font() ? mTitleLblView->font()->GetLineHeight() : 0.0f;
    // With an old height of 20, a line height of 16 and two lines the limit is 40. After an empty
    // title has left the height at 0, it is 2 * 16 = 32 instead of 0.
    const float limit = std::max(old.size.height, lineHeight) * float(lines > 0 ? lines : 1);
    mTitleLblView->setText(LoadingText(title));
    const float height = mTitleLblView->sizeThatFits(qf::ui::Size{old.size.width, limit}).height;
    // Set before the move, which shifts the title along with the other subviews. A title growing
    // from 20 to 32 moves the bottom by 12 and then lifts everything by 6.
    mTitleLblView->setFrame(qf::ui::MakeRect(old.origin.x, old.origin.y, old.size.width, height));
    mTitleLblView->setTextAlignment(qf::ui::TextAlignment::Center);
    moveBottomElements(int(height - old.size.height));
}

void KOTAN_PopupResultsLoadingViewController::setMessage(const std::optional<std::string>& message)
{
    // Read before the new text goes in. Only a change between empty and filled moves anything;
    // replacing one message with another keeps the height, whatever its length.
    const bool had = !mMessageLblView->text().empty();
    const bool has = message && !message->empty();
    if (had && !has)
        moveBottomElements(-mMessageTextPadding);
    else if (!had && has)
        moveBottomElements(mMessageTextPadding);
    mMessageLblView->setText(LoadingText(message));
}

std::string KOTAN_PopupResultsLoadingViewController::screenNameForTelemetry()
{
    KOTANUIRootControllerDelegate* root = GetKOTANUIRootController();
    if (root == nullptr)
        return {};
    // The registration UI takes precedence over the current screen: while it shows, the result is
    // "Registration" or "SignIn", even if the news screen is current. The name is empty without a
    // root controller or for a screen not listed below.
    if (root->isRegUIShowing())
        return root->getRegistrationCurrentScreen() == kRegistrationFlowScreen ? "Registration" : "SignIn";
    switch (root->getCurrentScreen()) {
    case KOTAN_SCREEN_NEWS: return "Newsfeed";
    case KOTAN_SCREEN_FRIENDS: return "Friends";
    case KOTAN_SCREEN_PROFILE:
    case KOTAN_SCREEN_PROFILE_SETTINGS: return "Profile";
    case KOTAN_SCREEN_FRIEND_PROFILE: return "Friend Profile";
    default: return {};
    }
}

void KOTAN_PopupResultsLoadingViewController::cancelPressed()
{
    // Holds the popup until this method returns, as the listener may drop the last other reference
    // to it.
    const std::shared_ptr<ViewController> keep = shared_from_this();
    LogVNServer(kCancelTelemetryEvent, kTextKeyType, "User Canceled", kTextKeyType, screenNameForTelemetry(),
                static_cast<double>(std::time(nullptr)));
    view()->removeFromSuperview();
    // The delegate is a plain pointer that the popup doesn't own, so it must outlive the popup or
    // be reset with setDelegate(nullptr). It is called last, when the view is already off its
    // parent.
    if (m_Delegate != nullptr)
        m_Delegate->resultsLoadingCancelled();
}

} // namespace zorb
