/*
 * Builds a selectable avatar from two stacked buttons, one for the picture and one for the
 * selection frame. The factory makes the view at the layout's size, then moves both buttons to the
 * layout's places. Setting an avatar starts a cache request whose delivery puts the image on the
 * picture button. The view itself is the key under which pending requests are cancelled, both for
 * a new avatar and in the destructor. A tap on either button goes to the delegate, whose answer
 * decides whether the view becomes selected.
 */
#include "zorb/ui/KOTAN_AvatarView.h"

#include "zorb/core/SwitchboardCalls.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"

namespace zorb {

namespace {

const qf::ui::Size kAvatarDefaultSize{70, 70};
const qf::ui::Rect kAvatarDefaultImage = qf::ui::MakeRect(5, 5, 60, 60);

} // namespace

std::shared_ptr<KOTAN_AvatarView> KOTAN_AvatarView::avatarViewFromNib()
{
    const KOTAN_LayoutSource source(kNibName, kAvatarDefaultSize);
    const qf::ui::Rect frame = source.view()->frame();
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height);
    auto avatar = std::make_shared<KOTAN_AvatarView>(frame);
    avatar->setOutlets(source.frame("mAvatarImg", kAvatarDefaultImage), source.frame("mAvatarBtn", whole));
    if (source.hasLayout()) {
        // The avatar already carries the layout's position, so the layout's view moves to the
        // origin; index 0 puts it behind both buttons.
        source.view()->setFrame(whole);
        avatar->insertSubviewAtIndex(source.view(), 0);
    }
    return avatar;
}

KOTAN_AvatarView::KOTAN_AvatarView(const qf::ui::Rect& frame) : View(frame)
{
    const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, frame.size.width, frame.size.height);
    m_AvatarImg = std::make_shared<qf::ui::Button>(kAvatarDefaultImage);
    m_AvatarBtn = std::make_shared<qf::ui::Button>(whole);
    addSubview(m_AvatarImg);
    addSubview(m_AvatarBtn);
    // Both buttons take the tap: the frame lies over the picture.
    auto tapped = [this](qf::ui::Button&) { gameBtnAction(); };
    m_AvatarImg->addAction(tapped);
    m_AvatarBtn->addAction(tapped);
}

KOTAN_AvatarView::~KOTAN_AvatarView()
{
    SBCancelGetImageFromCache(this);
}

void KOTAN_AvatarView::setOutlets(const qf::ui::Rect& image, const qf::ui::Rect& frame)
{
    m_AvatarImg->setFrame(image);
    m_AvatarBtn->setFrame(frame);
}

void KOTAN_AvatarView::setAvatarInfo(const IdentityAvatar& avatar)
{
    m_AvatarInfo = avatar;
    // A late delivery for the previous avatar could otherwise replace the new picture.
    SBCancelGetImageFromCache(this);
    // The cache drops this view's deliveries when it goes away, so the
    // delivery never outlives it.
    SBGetImageFromCache(m_AvatarInfo.imageUrl, this, [this](const PictureDelivery& delivery) {
        iconUrlDoneLoading(delivery);
    });
}

void KOTAN_AvatarView::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    if (auto image = KOTAN_ImageFromPicture(delivery.image))
        m_AvatarImg->setImage(image, qf::ui::ControlState::Normal);
}

void KOTAN_AvatarView::gameBtnAction()
{
    if (m_Delegate == nullptr)
        return;
    // Selecting this avatar deselects no other; that is left to code outside this view.
    if (m_Delegate->avatarSelected(*this, m_AvatarImg->imageForState(qf::ui::ControlState::Normal)))
        selectAvatar();
}

void KOTAN_AvatarView::selectAvatar()
{
    m_AvatarBtn->setSelected(true);
}

void KOTAN_AvatarView::deselectAvatar()
{
    m_AvatarBtn->setSelected(false);
}

} // namespace zorb
