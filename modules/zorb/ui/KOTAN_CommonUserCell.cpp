/*
 * Lays out and fills the rows that show one person, and the loading row built on the same base.
 * The constructor makes the views at default frames, takeLayout moves them to the layout's places,
 * and initialize then records the label frames that setDesc and shiftLabelsLeft measure from, so
 * it has to come after takeLayout. Avatars arrive later through the picture cache, in requests
 * keyed by the cell's address.
 */
#include "zorb/ui/KOTAN_CommonUserCell.h"

#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/overlay/KOTAN_PictureImages.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "qf/LogBuffer.h"
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

#include <algorithm>

namespace zorb {

namespace {

qf::log::LogBuffer s_UserCellLog("zorb", nullptr, true, false);

constexpr int kTableLoadingKey = 136;

} // namespace

KOTAN_CommonUserCell::KOTAN_CommonUserCell(std::string reuseIdentifier)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, kDefaultHeight))
{
    // Added first, so that it lies behind the other views, and hidden until highlightCell shows
    // it.
    m_SelBGImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(0, 0, kDefaultWidth, kDefaultHeight));
    m_SelBGImgView->setHidden(true);
    m_IconImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(10, 8, 50, 50));
    m_NameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(70, 8, 210, 20));
    m_DescLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(70, 28, 210, 18));
    m_TimeLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(70, 46, 210, 16));
    m_MoreImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(295, 25, 10, 16));
    m_MoreImgView->setImage(qf::ui::Image::imageNamed("arrow_more.png"));
    m_NameLblView->setFont(KOTAN_ArialFont(14.0f));
    m_DescLblView->setFont(KOTAN_ArialFont(12.0f));
    m_TimeLblView->setFont(KOTAN_ArialFont(11.0f));
    addSubview(m_SelBGImgView);
    addSubview(m_IconImgView);
    addSubview(m_NameLblView);
    addSubview(m_DescLblView);
    addSubview(m_TimeLblView);
    addSubview(m_MoreImgView);
}

KOTAN_CommonUserCell::~KOTAN_CommonUserCell()
{
    // The pending request's callback holds a bare this; without the cancel a late picture would
    // reach a destroyed cell.
    CancelGetImageFromCache(this);
}

void KOTAN_CommonUserCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mSelBGImgView", *m_SelBGImgView);
    placeOutlet(source, "mIconImgView", *m_IconImgView);
    placeOutlet(source, "mNameLblView", *m_NameLblView);
    placeOutlet(source, "mDescLblView", *m_DescLblView);
    placeOutlet(source, "mTimeLblView", *m_TimeLblView);
    placeOutlet(source, "mMoreImgView", *m_MoreImgView);
}

void KOTAN_CommonUserCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    // Later calls must not record again: by then setDesc may have shortened the description or
    // shiftLabelsLeft moved the labels, and those frames would become the new originals.
    if (mOnce)
        return;
    mOnce = true;
    mOriginalNameRect = m_NameLblView->frame();
    mOriginalDescRect_ = m_DescLblView->frame();
    mOriginalTimeRect = m_TimeLblView->frame();
}

void KOTAN_CommonUserCell::setName(const std::string& text)
{
    m_NameLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_CommonUserCell::setTime(const std::string& text)
{
    m_TimeLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_CommonUserCell::setDesc(const std::string& text)
{
    // A scratch label does the measuring, so the visible one changes once, at the end. Font and
    // line count are copied because the height depends on them.
    qf::ui::Label measured(m_DescLblView->frame());
    measured.setFont(m_DescLblView->font());
    measured.setNumberOfLines(m_DescLblView->numberOfLines());
    measured.setText(KOTAN_ShownText(text));
    const qf::ui::Size limit = mOriginalDescRect_.size;
    // With a recorded size of 210 by 18, a text that needs 14 points gets 14 and one that needs 30
    // is held at 18.
    const float height = std::min(measured.sizeThatFits(limit).height, limit.height);
    // The current origin stays but the width returns to the recorded one, so the widening of
    // shiftLabelsLeft(true) lasts if it is done after setDesc.
    const qf::ui::Rect now = m_DescLblView->frame();
    m_DescLblView->setFrame(qf::ui::MakeRect(now.origin.x, now.origin.y, limit.width, height));
    m_DescLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_CommonUserCell::setIconUrl(const std::string& url)
{
    setIconDefault();
    // A reused row may still wait for its previous person's picture; cancelling first keeps that
    // one from landing on the new person.
    CancelGetImageFromCache(this);
    GetImageFromCache(url, this, [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

void KOTAN_CommonUserCell::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    // A delivery that gives no image falls back to the default avatar instead of an empty view.
    auto image = KOTAN_ImageOfPicture(delivery.image);
    m_IconImgView->setImage(image ? image : KOTAN_DefaultAvatar());
}

void KOTAN_CommonUserCell::setIconDefault()
{
    m_IconImgView->setImage(KOTAN_DefaultAvatar());
}

void KOTAN_CommonUserCell::setIcon(const std::shared_ptr<qf::ui::Image>&)
{
    s_UserCellLog.GetStream() << "KOTAN_CommonUserCell setIcon:: Please use PictureImageCache to load images.\n";
}

void KOTAN_CommonUserCell::setSelectable(bool selectable)
{
    m_MoreImgView->setHidden(!selectable);
    // The arrow says the row opens something; the row itself never lights.
    mIsSelectable = false;
}

void KOTAN_CommonUserCell::highlightCell(bool highlighted)
{
    m_SelBGHighlighted = highlighted;
    m_SelBGImgView->setHidden(!highlighted);
}

// The width grows by the distance moved, which holds the right edge: a label at x 70, 210 wide,
// moved to x 10 becomes 270 wide and still ends at 280. Moving it to the same x again changes
// nothing.
void KOTAN_CommonUserCell::shiftLabelLeft(qf::ui::View& label, float x)
{
    const qf::ui::Rect frame = label.frame();
    label.setFrame(qf::ui::MakeRect(x, frame.origin.y, frame.size.width + frame.origin.x - x, frame.size.height));
}

void KOTAN_CommonUserCell::shiftLabelsLeft(bool shift)
{
    if (shift) {
        const float x = m_IconImgView->frame().origin.x;
        shiftLabelLeft(*m_NameLblView, x);
        shiftLabelLeft(*m_DescLblView, x);
        shiftLabelLeft(*m_TimeLblView, x);
    } else {
        m_NameLblView->setFrame(mOriginalNameRect);
        // This brings back the full recorded height too, undoing the fit made by setDesc.
        m_DescLblView->setFrame(mOriginalDescRect_);
        m_TimeLblView->setFrame(mOriginalTimeRect);
    }
}

void KOTAN_FriendCell::initialize()
{
    // The base records its frames once, but the text and avatar below are reset on every call.
    KOTAN_CommonUserCell::initialize();
    m_DescLblView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_STR")));
    setIconDefault();
}

void KOTAN_FriendCell::viewWillAppear(bool)
{
    // Replaces a description set before the row appears. A picture request still pending is not
    // cancelled, so its picture can arrive afterwards.
    m_DescLblView->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_LAST_LOGIN_STR")));
    setIconDefault();
}

KOTAN_TableLoadingCell::KOTAN_TableLoadingCell() : KOTAN_CommonUserCell(getNibName())
{
    m_StatusLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(100, 23, 200, 20));
    m_StatusLblView->setFont(KOTAN_ArialFont(13.0f));
    // The spinner spans x 70 to 90, which leaves 10 points before the status text.
    m_ActivityView = std::make_shared<qf::ui::ActivityIndicatorView>(qf::ui::Image::imageNamed("spinner.png"));
    m_ActivityView->setFrame(qf::ui::MakeRect(70, 23, 20, 20));
    addSubview(m_StatusLblView);
    addSubview(m_ActivityView);
}

KOTAN_TableLoadingCell::~KOTAN_TableLoadingCell() = default;

void KOTAN_TableLoadingCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_CommonUserCell::takeLayout(source);
    placeOutlet(source, "mStatusLblView", *m_StatusLblView);
    placeOutlet(source, "mActivityView", *m_ActivityView);
}

void KOTAN_TableLoadingCell::initialize()
{
    KOTAN_CommonUserCell::initialize();
    m_StatusLblView->setTextColor(KOTAN_CustomTextColor());
    m_StatusLblView->setText(KOTAN_ShownText(KOTAN_StringManager::getSharedInstance()->getStringWithKey(kTableLoadingKey)));
    m_ActivityView->startAnimating();
}

} // namespace zorb
