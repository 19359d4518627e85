/*
 * Builds a message bubble, fits it to its texts and picture, and places it so that its arrow's tip
 * points at an anchor. loadView creates the views, viewDidLoad measures them while they are still
 * as laid out, and initialize fills them and starts layoutContentView. That runs its steps in a
 * fixed order: content across, content down, background around it, then placing. A downloaded
 * picture goes through the same layout again, which starts from the measured frames, so repeated
 * layouts do not add up. Taps on the two buttons are passed to the delegate.
 */
#include "zorb/ui/KOTAN_LogoMessageViewController.h"

#include "zorb/core/SwitchboardCalls.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorb {

namespace {

constexpr float kBubbleTitleFontSize = 14.0f;
constexpr float kBubbleMessageFontSize = 12.0f;
constexpr float kBubbleButtonFontSize = 12.0f;
// Room the close button needs beside it, and the text's shift when the
// bubble has no picture.
constexpr float kCloseButtonGap = 6.0f;
// This much is taken from the content's width and from the texts' x alike, so the texts keep their
// distance from the right edge.
constexpr float kNoPictureShift = 40.0f;
// Shifts smaller than this count as none, which spares an exact comparison of floats with zero.
constexpr float kEpsilon = 0.00001f;
// The background's margins around the content: the side bubble's arrow
// takes more room across.
constexpr float kSideBubbleMarginX = 36.0f;
constexpr float kUprightBubbleMarginX = 24.0f;
// The margins must agree with the default layouts below: an upright content of 236 by 100 plus 24
// and 30 gives their 260 by 130.
constexpr float kBubbleMarginY = 30.0f;
constexpr float kButtonGap = 2.0f;
constexpr float kBubblePieceOverlap = 2.0f;

// The pictures of the bubble's background, top to bottom, for each shape:
// the middle one stretches with the text, the arrow stays in the top one.
struct BubblePictures {
    const char* top;
    const char* middle;
    const char* bottom;
};
const BubblePictures kUprightPictures{"logo_message_top.png", "logo_message_middle.png", "logo_message_bottom.png"};
const BubblePictures kSidePictures{"logo_message_land_top.png", "logo_message_land_middle.png",
                                   "logo_message_land_bottom.png"};
constexpr const char* kBubbleButtonPlate = "logo_message_button.png";
constexpr const char* kBubbleCloseCross = "logo_message_close.png";

// Where the views stand when the layout lacks their nodes. The upright
// bubble's arrow points up from its top right corner, the side bubble's
// left from its top left; the close button sits at the left of the upright
// bubble and at the right of the side bubble.
struct BubbleDefaults {
    // Three coordinate systems meet here. Background and content are placed in the whole view;
    // top, middle, bottom and anchor count from the background's corner; title, message, button,
    // close and image count from the content's corner.
    qf::ui::Size size;
    qf::ui::Rect background, top, middle, bottom, anchor;
    qf::ui::Rect content, title, message, button, close, image;
};
// The pieces stack without gaps, 30 + 70 + 30 = 130. The anchor's centre, (230, 4), is the arrow's
// tip, so moving that rectangle moves the point the bubble is hung by.
const BubbleDefaults kUprightDefaults{
    {260, 130},
    qf::ui::MakeRect(0, 0, 260, 130),
    qf::ui::MakeRect(0, 0, 260, 30),
    qf::ui::MakeRect(0, 30, 260, 70),
    qf::ui::MakeRect(0, 100, 260, 30),
    qf::ui::MakeRect(222, 0, 16, 8),
    qf::ui::MakeRect(12, 15, 236, 100),
    qf::ui::MakeRect(80, 2, 150, 20),
    qf::ui::MakeRect(80, 24, 150, 18),
    qf::ui::MakeRect(130, 46, 100, 28),
    qf::ui::MakeRect(4, 0, 24, 24),
    qf::ui::MakeRect(34, 4, 40, 40),
};
// Here the margin across is 36, so 236 + 36 = 272 and 80 + 30 = 110. The tip is at (4, 30), and
// the content's centre lies 6 to the right of the background's to leave the arrow its room.
const BubbleDefaults kSideDefaults{
    {272, 110},
    qf::ui::MakeRect(0, 0, 272, 110),
    qf::ui::MakeRect(0, 0, 272, 30),
    qf::ui::MakeRect(0, 30, 272, 50),
    qf::ui::MakeRect(0, 80, 272, 30),
    qf::ui::MakeRect(0, 26, 8, 8),
    qf::ui::MakeRect(24, 15, 236, 80),
    qf::ui::MakeRect(50, 2, 150, 20),
    qf::ui::MakeRect(50, 24, 150, 18),
    qf::ui::MakeRect(130, 46, 100, 28),
    qf::ui::MakeRect(208, 0, 24, 24),
    qf::ui::MakeRect(4, 4, 40, 40),
};

qf::ui::Point BubbleCenterOf(const qf::ui::Rect& rect)
{
    return qf::ui::Point{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

void SetBubbleX(const std::shared_ptr<qf::ui::View>& view, float x)
{
    qf::ui::Rect frame = view->frame();
    frame.origin.x = x;
    view->setFrame(frame);
}

void SetBubbleY(const std::shared_ptr<qf::ui::View>& view, float y)
{
    qf::ui::Rect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

void SetBubbleSize(const std::shared_ptr<qf::ui::View>& view, float width, float height)
{
    qf::ui::Rect frame = view->frame();
    frame.size = qf::ui::Size{width, height};
    view->setFrame(frame);
}

// Puts `view` into `parent`, just below `below` when that is one of its
// subviews, else on top.
void AttachBubble(qf::ui::View& parent, const std::shared_ptr<qf::ui::View>& view, const std::shared_ptr<qf::ui::View>& below)
{
    if (below) {
        const auto& subviews = parent.subviews();
        const auto found = std::find(subviews.begin(), subviews.end(), below);
        if (found != subviews.end()) {
            // Taking the index of `below` pushes that view one up: with `below` at 2, the bubble
            // gets 2 and `below` moves to 3.
            parent.insertSubviewAtIndex(view, static_cast<size_t>(found - subviews.begin()));
            return;
        }
    }
    parent.addSubview(view);
    parent.bringSubviewToFront(view);
}

} // namespace

std::shared_ptr<KOTAN_LogoMessageViewController> KOTAN_LogoMessageViewController::createLogoMessageViewController(
    const KOTAN_LogoMessageParams& params)
{
    // The bubble must be owned by a shared pointer before its view is built, because loadView
    // takes weak_from_this for the button actions.
    std::shared_ptr<KOTAN_LogoMessageViewController> bubble(new KOTAN_LogoMessageViewController(params));
    const std::shared_ptr<qf::ui::View>& view = bubble->view();
    // The window wins when both parents are given. With neither, the bubble is returned unattached
    // and the caller has to add its view.
    if (params.mParentWindow)
        AttachBubble(*params.mParentWindow, view, params.mBelowSubView);
    else if (params.mParentView)
        AttachBubble(*params.mParentView, view, params.mBelowSubView);
    return bubble;
}

KOTAN_LogoMessageViewController::KOTAN_LogoMessageViewController(const KOTAN_LogoMessageParams& params)
    : m_InitParams(params), m_ArrowStyle(params.mArrowStyle)
{
}

KOTAN_LogoMessageViewController::~KOTAN_LogoMessageViewController()
{
    // The picture request is filed under this object's address, so it is withdrawn before that
    // address can belong to something else.
    SBCancelGetImageFromCache(this);
}

void KOTAN_LogoMessageViewController::loadView()
{
    // Style 1 alone takes the side layout; every other value takes the upright one.
    const bool side = m_ArrowStyle == 1;
    const BubbleDefaults& d = side ? kSideDefaults : kUprightDefaults;
    const KOTAN_LayoutSource source(side ? kLandscapeNibName : kPortraitNibName, d.size);
    m_BackgroundView = std::make_shared<qf::ui::View>(source.frame("mBackgroundView", d.background));
    m_InternalContentView = std::make_shared<qf::ui::View>(source.frame("mInternalContentView", d.content));
    // The outlets inside these two views are looked up in the whole view's coordinates, so both
    // origins are needed before any child is made. The defaults are already relative and are used
    // as they stand.
    const qf::ui::Point background = m_BackgroundView->frame().origin;
    const qf::ui::Point content = m_InternalContentView->frame().origin;
    m_BkgTopImageView = std::make_shared<qf::ui::ImageView>(source.frameIn("mBkgTopImageView", d.top, background));
    m_BkgMiddleImageView =
        std::make_shared<qf::ui::ImageView>(source.frameIn("mBkgMiddleImageView", d.middle, background));
    m_BkgBottomImageView =
        std::make_shared<qf::ui::ImageView>(source.frameIn("mBkgBottomImageView", d.bottom, background));
    m_AnchorButton = std::make_shared<qf::ui::Button>(source.frameIn("mAnchorButton", d.anchor, background));
    m_TitleLblView = std::make_shared<qf::ui::Label>(source.frameIn("mTitleLblView", d.title, content));
    m_MessageLblView =
        std::make_shared<KOTAN_AutoSizeLabel>(source.frameIn("mMessageLblView", d.message, content));
    m_ButtonView = std::make_shared<qf::ui::Button>(source.frameIn("mButtonView", d.button, content));
    m_CloseButtonView = std::make_shared<qf::ui::Button>(source.frameIn("mCloseButtonView", d.close, content));
    m_ImageView = std::make_shared<qf::ui::ImageView>(source.frameIn("mImageView", d.image, content));

    m_TitleLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kBubbleTitleFontSize));
    m_MessageLblView->setFont(qf::IFont::CreatePlatformFont(L"Arial", kBubbleMessageFontSize));
    m_ButtonView->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", kBubbleButtonFontSize));
    m_ButtonView->titleLabel()->setTextAlignment(qf::ui::TextAlignment::Center);
    // The marker only tells where the arrow's tip is.
    m_AnchorButton->setHidden(true);
    // Being hidden and closed to touches, the marker cannot take a tap meant for the views around
    // it.
    m_AnchorButton->setUserInteractionEnabled(false);
    const BubblePictures& pictures = side ? kSidePictures : kUprightPictures;
    m_BkgTopImageView->setImage(qf::ui::Image::imageNamed(pictures.top));
    m_BkgMiddleImageView->setImage(qf::ui::Image::imageNamed(pictures.middle));
    m_BkgBottomImageView->setImage(qf::ui::Image::imageNamed(pictures.bottom));
    // Without its pictures (a pack that lacks them) the bubble is still a
    // box its texts can be read on.
    if (!m_BkgTopImageView->image() || !m_BkgMiddleImageView->image() || !m_BkgBottomImageView->image())
        m_BackgroundView->setBackgroundColor(qf::Color(255, 255, 255, 255));
    // The title is white on the button's plate, and stays dark on the white
    // box without it.
    if (auto plate = qf::ui::Image::imageNamed(kBubbleButtonPlate)) {
        m_ButtonView->setImage(plate, qf::ui::ControlState::Normal);
        m_ButtonView->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
    }
    m_CloseButtonView->setImage(qf::ui::Image::imageNamed(kBubbleCloseCross), qf::ui::ControlState::Normal);

    // The middle below its neighbours, which hide its ends (see
    // layoutBackgroundPieces).
    for (const auto& piece : {m_BkgMiddleImageView, m_BkgTopImageView, m_BkgBottomImageView})
        m_BackgroundView->addSubview(piece);
    m_BackgroundView->addSubview(m_AnchorButton);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it. The close button comes last and so lies in front of the others.
    for (const std::shared_ptr<qf::ui::View>& child :
         {std::static_pointer_cast<qf::ui::View>(m_ImageView), std::static_pointer_cast<qf::ui::View>(m_TitleLblView),
          std::static_pointer_cast<qf::ui::View>(m_MessageLblView), std::static_pointer_cast<qf::ui::View>(m_ButtonView),
          std::static_pointer_cast<qf::ui::View>(m_CloseButtonView)})
        m_InternalContentView->addSubview(child);
    const std::shared_ptr<qf::ui::View>& view = source.view();
    view->addSubview(m_BackgroundView);
    // The content is a sibling of the background and not its child, so mirroring the background
    // never mirrors the texts.
    view->addSubview(m_InternalContentView);

    // The buttons belong to this controller, so an action holding it strongly would keep both
    // alive for good. With the weak pointer, a tap after the bubble is gone does nothing.
    std::weak_ptr<ViewController> self = weak_from_this();
    auto on = [self](void (KOTAN_LogoMessageViewController::*action)()) {
        return [self, action](qf::ui::Button&) {
            if (auto bubble = std::static_pointer_cast<KOTAN_LogoMessageViewController>(self.lock()))
                ((*bubble).*action)();
        };
    };
    m_ButtonView->addAction(on(&KOTAN_LogoMessageViewController::button1Pressed));
    m_CloseButtonView->addAction(on(&KOTAN_LogoMessageViewController::closeMessage));
    setView(view);
}

void KOTAN_LogoMessageViewController::viewDidLoad()
{
    // Stays 0 for styles other than 1 and 2, which puts the close button right at the content's
    // edge.
    mCloseButtonDistanceToNearEdge = 0.0f;
    // Everything from here on must be measured before initialize runs, since its layout changes
    // these same frames and then relies on the measured ones.
    m_OriginalCloseButtonFrame = m_CloseButtonView->frame();
    const qf::ui::Rect content = m_InternalContentView->frame();
    const qf::ui::Rect button = m_ButtonView->frame();
    // In the default layouts this is 236 - (130 + 100) = 6. The button keeps this gap on the right
    // when the content gets narrower.
    mButtonOffsetFromEdge = content.size.width - (button.origin.x + button.size.width);
    m_OriginalInternalContentViewFrame = content;
    m_OriginalTitleLabelViewFrame = m_TitleLblView->frame();
    m_OriginalMessageLabelViewFrame = m_MessageLblView->frame();
    m_OriginalButtonViewFrame = button;
    m_OriginalImageViewFrame = m_ImageView->frame();
    const qf::ui::Rect close = m_OriginalCloseButtonFrame;
    // The near edge is the one the close button was laid out at: the right one for the side
    // bubble, 236 - (208 + 24) = 4, and the left one for the upright bubble, also 4 by default.
    if (m_ArrowStyle == 1)
        mCloseButtonDistanceToNearEdge = content.size.width - (close.origin.x + close.size.width);
    else if (m_ArrowStyle == 2)
        mCloseButtonDistanceToNearEdge = close.origin.x;

    const qf::ui::Rect background = m_BackgroundView->frame();
    m_OriginalBoundsFromXib = qf::ui::MakeRect(0, 0, background.size.width, background.size.height);
    // The marker's frame counts from the background's corner, so it is compared with half sizes
    // and not with the background's centre in the view.
    const qf::ui::Point anchor = BubbleCenterOf(m_AnchorButton->frame());
    const float halfWidth = background.size.width / 2;
    const float halfHeight = background.size.height / 2;
    // The distances are kept without sign and the direction separately. The upright default has
    // its tip at (230, 4) and its centre at (130, 65), so the offset is (100, 61) with signs +1
    // across and -1 down.
    m_OriginalOffsetToArrow = qf::ui::Point{std::fabs(halfWidth - anchor.x), std::fabs(halfHeight - anchor.y)};
    m_ArrowSideX = anchor.x >= halfWidth ? 1.0f : -1.0f;
    m_ArrowSideY = anchor.y >= halfHeight ? 1.0f : -1.0f;
    const qf::ui::Point contentCenter = BubbleCenterOf(content);
    const qf::ui::Point backgroundCenter = BubbleCenterOf(background);
    m_OriginalOffsetToContentCenter =
        qf::ui::Point{contentCenter.x - backgroundCenter.x, contentCenter.y - backgroundCenter.y};
    // The end pieces keep these heights at any bubble size; just the middle one gives way.
    m_BkgTopHeight = m_BkgTopImageView->frame().size.height;
    m_BkgBottomHeight = m_BkgBottomImageView->frame().size.height;
    initialize(m_InitParams);
}

void KOTAN_LogoMessageViewController::initialize(const KOTAN_LogoMessageParams& params)
{
    // viewDidLoad passes the stored parameters themselves, which then need no copy.
    if (&params != &m_InitParams)
        m_InitParams = params;
    m_TitleLblView->setText(KOTAN_ShownText(params.mTitle.value_or(std::string())));
    m_MessageLblView->setFrame(m_OriginalMessageLabelViewFrame);
    // Setting the text resizes the label, and the frame it ends with is stored as the original.
    // Without that, the reset at the start of each layout would cut the label back to its laid-out
    // height.
    m_MessageLblView->setText(params.mMessage.value_or(std::string()));
    m_OriginalMessageLabelViewFrame = m_MessageLblView->frame();
    if (params.mButtonTitle) {
        m_ButtonView->setTitle(KOTAN_ShownText(*params.mButtonTitle), qf::ui::ControlState::Normal);
        m_ButtonView->setHidden(false);
    } else {
        m_ButtonView->setHidden(true);
    }
    // A null picture leaves the one already shown in place.
    if (params.mImage)
        m_ImageView->setImage(params.mImage);
    if (params.mImageLinkUrl) {
        // The earlier request goes first, so its picture cannot arrive later and replace the new
        // one. The callback holds the bubble weakly, so a pending download does not keep it alive.
        SBCancelGetImageFromCache(this);
        std::weak_ptr<ViewController> self = weak_from_this();
        SBGetImageFromCache(*params.mImageLinkUrl, this, [self](const PictureDelivery& delivery) {
            if (auto bubble = std::static_pointer_cast<KOTAN_LogoMessageViewController>(self.lock()))
                bubble->iconUrlDoneLoading(delivery);
        });
    }
    m_Delegate = params.mDelegate;
    // The style must be stored before the layout, which takes its shifts, margins, mirroring and
    // pad from it.
    m_ArrowStyle = params.mArrowStyle;
    layoutContentView();
}

void KOTAN_LogoMessageViewController::placeLogoMessageAtAnchorPoint(qf::ui::Point anchor, float pad, int logoPosition,
                                                                    int orientation, bool insideVeloraUI)
{
    // The values are stored before the check for the views, so a call made too early is not lost:
    // the first layout places the bubble with them.
    m_AnchorPoint = anchor;
    m_AnchorPointPadDistance = pad;
    m_LogoPosition = logoPosition;
    m_UIOrientation = orientation;
    m_InVeloraUI = insideVeloraUI;
    if (!m_InternalContentView || !m_BackgroundView)
        return;
    if (!insideVeloraUI) {
        // The game's window does not turn with the interface: the bubble does.
        float angle = 0.0f;
        // A half turn for 2 and quarter turns either way for 3 and 4. Any other orientation sets
        // the angle back to 0, which undoes an earlier turn. applyOffsetFromAnchor has to turn its
        // offset by the same angles.
        if (orientation == 2)
            angle = std::numbers::pi_v<float>;
        else if (orientation == 3)
            angle = std::numbers::pi_v<float> / 2;
        else if (orientation == 4)
            angle = -std::numbers::pi_v<float> / 2;
        view()->setTransform(qf::ui::AffineTransform::MakeRotation(angle));
    }
    // The logo position may have changed since the last layout, so the mirroring is redone before
    // the offset is applied.
    applyBackgroundViewFlip();
    applyOffsetFromAnchor();
}

// Each step uses what the one before it left: the width decides where things stand across, the
// label's bottom gives the height, the background is wrapped around both, and the offset needs the
// final background size.
void KOTAN_LogoMessageViewController::layoutContentView()
{
    shrinkFrameRightIfNoImage();
    layoutAutoLabel();
    shrinkToInternalContents();
    placeLogoMessageAtAnchorPoint(m_AnchorPoint, m_AnchorPointPadDistance, m_LogoPosition, m_UIOrientation,
                                  m_InVeloraUI);
}

bool KOTAN_LogoMessageViewController::hasPicture() const
{
    return m_ImageView->image() != nullptr;
}

void KOTAN_LogoMessageViewController::shrinkFrameRightIfNoImage()
{
    // All frames go back to the measured ones first, because the shifts below are relative.
    // Without this, every further layout would move the texts again.
    m_InternalContentView->setFrame(m_OriginalInternalContentViewFrame);
    m_TitleLblView->setFrame(m_OriginalTitleLabelViewFrame);
    m_MessageLblView->setFrame(m_OriginalMessageLabelViewFrame);
    m_ButtonView->setFrame(m_OriginalButtonViewFrame);
    m_ImageView->setFrame(m_OriginalImageViewFrame);

    // Room for the close button on the side away from the logo.
    const float closeWidth = m_OriginalCloseButtonFrame.size.width;
    float shift = 0.0f;
    // The shift is subtracted below, so a negative one moves to the right. With the defaults it is
    // 24 + 6 = 30: the side bubble's picture goes from 4 to 34, clear of a close button standing
    // from 4 to 28. In the upright bubble the picture goes from 34 to 4, and its old room on the
    // left closes up.
    if (m_ArrowStyle == 1 && (m_LogoPosition == kTopRight || m_LogoPosition == kBottomRight))
        shift = -(closeWidth + kCloseButtonGap);
    else if (m_ArrowStyle == 2 && (m_LogoPosition == kTopLeft || m_LogoPosition == kBottomLeft))
        shift = closeWidth + kCloseButtonGap;
    const bool picture = hasPicture();
    const float narrower = picture ? 0.0f : kNoPictureShift;
    const float textShift = picture ? shift : shift + kNoPictureShift;
    if (std::fabs(shift) > kEpsilon)
        SetBubbleX(m_ImageView, m_ImageView->frame().origin.x - shift);
    // Without a picture the texts also take over its room. In the upright bubble with the logo at
    // the top right, the title goes from 80 to 40 and still ends at 190, inside the content
    // narrowed to 196.
    if (std::fabs(textShift) > kEpsilon) {
        SetBubbleX(m_TitleLblView, m_TitleLblView->frame().origin.x - textShift);
        SetBubbleX(m_MessageLblView, m_MessageLblView->frame().origin.x - textShift);
    }
    if (narrower > kEpsilon)
        SetBubbleSize(m_InternalContentView, m_InternalContentView->frame().size.width - narrower,
                m_InternalContentView->frame().size.height);

    // Read after the narrowing, since both buttons are placed from the right edge it gives.
    const float contentWidth = m_InternalContentView->frame().size.width;
    m_CloseButtonView->setFrame(m_OriginalCloseButtonFrame);
    // With the logo on the left the close button goes to the right end: in a content of 196 that
    // is 196 - 4 - 24 = 168. Otherwise it stands 4 from the left.
    if (m_LogoPosition == kTopLeft || m_LogoPosition == kBottomLeft)
        SetBubbleX(m_CloseButtonView, contentWidth - mCloseButtonDistanceToNearEdge - closeWidth);
    else
        SetBubbleX(m_CloseButtonView, mCloseButtonDistanceToNearEdge);
    // In a content of 196 a button 100 wide lands at 196 - 6 - 100 = 90.
    SetBubbleX(m_ButtonView, contentWidth - mButtonOffsetFromEdge - m_ButtonView->frame().size.width);
}

void KOTAN_LogoMessageViewController::layoutAutoLabel()
{
    // Without a title the message moves up into its line. This comes first because the button and
    // the height below follow the message's bottom.
    if (m_TitleLblView->text().empty())
        SetBubbleY(m_MessageLblView, m_TitleLblView->frame().origin.y);
    float height = 0.0f;
    if (!m_ButtonView->isHidden()) {
        // A message at 24 that has grown to 36 high ends at 60, so the button starts at 62 and,
        // being 28 high, makes the content 90 high.
        const float y = m_MessageLblView->frame().maxY() + kButtonGap;
        SetBubbleY(m_ButtonView, y);
        height = y + m_ButtonView->frame().size.height;
    } else {
        height = m_MessageLblView->frame().maxY();
        // A short message may end above the picture: at 42 against 44 in the upright default,
        // where 44 wins so that the picture stays inside.
        if (hasPicture())
            height = std::max(height, m_ImageView->frame().maxY());
    }
    SetBubbleSize(m_InternalContentView, m_InternalContentView->frame().size.width, height);
}

void KOTAN_LogoMessageViewController::shrinkToInternalContents()
{
    const qf::ui::Size content = m_InternalContentView->frame().size;
    const float marginX = m_ArrowStyle == 1 ? kSideBubbleMarginX : kUprightBubbleMarginX;
    // An upright content of 196 by 72 gets a background of 220 by 102. The whole view takes the
    // same size at the end, so the centre that placing sets is the background's centre too.
    SetBubbleSize(m_BackgroundView, content.width + marginX, content.height + kBubbleMarginY);
    layoutBackgroundPieces();
    applyBackgroundViewFlip();
    const qf::ui::Size background = m_BackgroundView->frame().size;
    SetBubbleSize(view(), background.width, background.height);
}

void KOTAN_LogoMessageViewController::layoutBackgroundPieces()
{
    const qf::ui::Size size = m_BackgroundView->frame().size;
    // In a bubble lower than its end pieces the top takes what there is and the bottom the rest,
    // down to 0, so no height turns negative.
    const float top = std::min(m_BkgTopHeight, size.height);
    const float bottom = std::min(m_BkgBottomHeight, size.height - top);
    m_BkgTopImageView->setFrame(qf::ui::MakeRect(0, 0, size.width, top));
    // Pictures are sampled smoothly, so each piece fades out at its edges
    // into the transparent texels around it in the pack: the middle reaches
    // under its neighbours, and where they fade it shows instead of the game.
    const float middleTop = std::max(0.0f, top - kBubblePieceOverlap);
    // With a height of 102 and ends of 30, the middle runs from 28 to 74, two points under each
    // neighbour. The limits keep it inside the bubble when an end piece is lower than the overlap.
    const float middleBottom = std::min(size.height, size.height - bottom + kBubblePieceOverlap);
    m_BkgMiddleImageView->setFrame(qf::ui::MakeRect(0, middleTop, size.width, middleBottom - middleTop));
    m_BkgBottomImageView->setFrame(qf::ui::MakeRect(0, size.height - bottom, size.width, bottom));
    // The tip keeps its distance from the bubble's edge across and its share
    // of the width along, as the offsets to it assume.
    const qf::ui::Rect& laidOut = m_OriginalBoundsFromXib;
    // A background laid out without width would divide by zero, so it counts as unscaled.
    const float sx = laidOut.size.width > 0 ? size.width / laidOut.size.width : 1.0f;
    // For a bubble 220 by 102 made from 260 by 130, x is 110 + 220 / 260 * 100, about 194.6, the
    // same share of the width as 230 of 260. y is 51 - (51 - 4) = 4, as far from the top as laid
    // out.
    const float tipX = size.width / 2 + m_ArrowSideX * sx * m_OriginalOffsetToArrow.x;
    const float tipY =
        size.height / 2 + m_ArrowSideY * (size.height / 2 - (laidOut.size.height / 2 - m_OriginalOffsetToArrow.y));
    const qf::ui::Size marker = m_AnchorButton->frame().size;
    m_AnchorButton->setFrame(qf::ui::MakeRect(tipX - marker.width / 2, tipY - marker.height / 2, marker.width,
                                              marker.height));
}

void KOTAN_LogoMessageViewController::applyBackgroundViewFlip()
{
    float sx = 1.0f;
    float sy = 1.0f;
    // The upright arrow is drawn at the right and the side arrow at the left, so they need
    // mirroring for opposite logo sides: the upright one for a logo on the left, the side one for
    // a logo on the right. A logo at the bottom turns either of them upside down.
    const bool upright = m_ArrowStyle == 2;
    switch (m_LogoPosition) {
    case kTopLeft:
        if (upright)
            sx = -1.0f;
        break;
    case kTopRight:
        if (!upright)
            sx = -1.0f;
        break;
    case kBottomRight:
        sy = -1.0f;
        if (!upright)
            sx = -1.0f;
        break;
    case kBottomLeft:
        sy = -1.0f;
        if (upright)
            sx = -1.0f;
        break;
    default:
        break;
    }
    // The scale is set anew each time and not added to the old one, so calling this twice in one
    // layout does not mirror the background back.
    m_BackgroundView->setTransform(qf::ui::AffineTransform::MakeScale(sx, sy));
}

// Works out (o, m), the way from the bubble's centre to the anchor, and sets the centre that far
// back from it. The signs depend on the logo's corner: a logo at the top right lies right of the
// centre and above it, so o stays positive and m turns negative.
void KOTAN_LogoMessageViewController::applyOffsetFromAnchor()
{
    const qf::ui::Size background = m_BackgroundView->frame().size;
    const qf::ui::Rect& laidOut = m_OriginalBoundsFromXib;
    const float sx = laidOut.size.width > 0 ? background.width / laidOut.size.width : 1.0f;
    const float sy = laidOut.size.height > 0 ? background.height / laidOut.size.height : 1.0f;
    // The arrow keeps its distance from the bubble's edge while it grows.
    float o = sx * m_OriginalOffsetToArrow.x;
    // For 220 by 102 this is 51 - (65 - 61) = 47. These sums must match those in
    // layoutBackgroundPieces, or the marker and the real tip would part.
    float m = background.height / 2 - (laidOut.size.height / 2 - m_OriginalOffsetToArrow.y);
    // The pad lengthens the offset along the arrow's direction, down for the upright bubble and
    // across for the side one. It is added before the signs and the turn, so it always leads away
    // from the anchor.
    if (m_ArrowStyle == 2)
        m += m_AnchorPointPadDistance;
    else if (m_ArrowStyle == 1)
        o += m_AnchorPointPadDistance;
    switch (m_LogoPosition) {
    case kTopLeft:
        o = -o;
        m = -m;
        break;
    case kTopRight:
        m = -m;
        break;
    case kBottomLeft:
        o = -o;
        break;
    default:
        break;
    }
    if (!m_InVeloraUI) {
        // Both values are copied first, since each result is made from the other one's old value.
        const float x = o;
        const float y = m;
        // The bubble itself is turned, so the way from its centre to its tip turns with it. A
        // quarter turn takes (x, y) to (-y, x), the opposite one to (y, -x), and a half turn
        // changes both signs.
        if (m_UIOrientation == 3) {
            o = -y;
            m = x;
        } else if (m_UIOrientation == 4) {
            o = y;
            m = -x;
        } else if (m_UIOrientation == 2) {
            o = -x;
            m = -y;
        }
    }
    // With the anchor at (230, 30), a pad of 20 and an upright bubble of 220 by 102 under a
    // top-right logo, o is about 84.6 and m is -67, so the centre is at (145.4, 97). The bubble's
    // top is then at 46 and its tip at (230, 50), 20 below the anchor.
    view()->setCenter(qf::ui::Point{m_AnchorPoint.x - o, m_AnchorPoint.y - m});
    // The children are placed in the view's own coordinates, so the bounds are used: the frame of
    // a turned view describes it in its parent.
    const qf::ui::Rect bounds = view()->bounds();
    const qf::ui::Point middle = BubbleCenterOf(bounds);
    m_BackgroundView->setCenter(middle);
    m_InternalContentView->setCenter(qf::ui::Point{middle.x + sx * m_OriginalOffsetToContentCenter.x,
                                                   middle.y + sy * m_OriginalOffsetToContentCenter.y});
}

void KOTAN_LogoMessageViewController::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    // A failed download brings no picture, and the one shown so far stays.
    if (auto image = KOTAN_ImageFromPicture(delivery.image))
        m_ImageView->setImage(image);
    // The picture's presence changes the width: with the defaults, the first one to arrive widens
    // the content from 196 to 236. So the whole layout runs again, and it places the bubble at the
    // stored anchor.
    layoutContentView();
}

qf::ui::Size KOTAN_LogoMessageViewController::getInternalContentViewSize() const
{
    return m_InternalContentView->frame().size;
}

void KOTAN_LogoMessageViewController::button1Pressed()
{
    if (m_Delegate != nullptr)
        m_Delegate->logoMessageButtonPressed();
}

// Like the other button, this one just tells the delegate. The bubble stays up until its owner
// takes it down, and without a delegate the tap has no effect.
void KOTAN_LogoMessageViewController::closeMessage()
{
    if (m_Delegate != nullptr)
        m_Delegate->logoMessageDismissed();
}

} // namespace zorb
