/*
 * Lays out a growing grid of avatar views under the chosen picture and tracks which one is
 * selected. Filling starts with removeAvatars and continues with one addAvatar per record, where
 * mNumAvatars gives the next free place. The cell is each view's delegate, so a choice comes back
 * through avatarSelected, which updates the picture and tells the listener. The selection is a
 * bare pointer to one of the cell's subviews, so it must be cleared whenever those are removed.
 */
#include "zorb/ui/KOTAN_ProfileSettingsEditingImageCell.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"

#include <cmath>
#include <vector>

namespace zorb {

namespace {

// Between two avatars of a line and between two lines.
constexpr float kSettingsAvatarSpacing = 4.0f;

} // namespace

// The picture view is declared before m_Icon in the class and therefore built first, which
// m_Icon's initializer relies on.
KOTAN_ProfileSettingsEditingImageCell::KOTAN_ProfileSettingsEditingImageCell()
    : KOTAN_ProfileSettingsEditingCell(kReuseIdentifier, getNewHeight(0)),
      mIconImgView(std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(110, 8, 40, 40))),
      m_Icon(mIconImgView, this)
{
    addSubview(mIconImgView);
    mSaveBtnView->setFrame(qf::ui::MakeRect(252, 14, 60, 28));
}

KOTAN_ProfileSettingsEditingImageCell::~KOTAN_ProfileSettingsEditingImageCell() = default;

void KOTAN_ProfileSettingsEditingImageCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileSettingsEditingCell::takeLayout(source);
    placeOutlet(source, "mIconImgView", *mIconImgView);
}

float KOTAN_ProfileSettingsEditingImageCell::getNewHeight(int count)
{
    // Rounded up without adding to the count, which may be as large as an
    // int goes.
    const int lines = count > 0 ? count / kAvatarsPerLine + (count % kAvatarsPerLine != 0 ? 1 : 0) : 0;
    // No avatars give 55, five fill one line for 118, and a sixth begins a second line for 181.
    return static_cast<float>(lines) * kLineHeight + kGridTop;
}

void KOTAN_ProfileSettingsEditingImageCell::removeAvatars()
{
    // The views are gathered first because removing one changes the subview list, which must not
    // happen while it is being walked.
    std::vector<std::shared_ptr<qf::ui::View>> avatars;
    for (const std::shared_ptr<qf::ui::View>& view : subviews())
        if (std::dynamic_pointer_cast<KOTAN_AvatarView>(view))
            avatars.push_back(view);
    for (const std::shared_ptr<qf::ui::View>& view : avatars)
        view->removeFromSuperview();
    selectedAvatar = nullptr;
    mNumAvatars = 0;
}

void KOTAN_ProfileSettingsEditingImageCell::addAvatar(const IdentityAvatar& avatar)
{
    std::shared_ptr<KOTAN_AvatarView> view = KOTAN_AvatarView::avatarViewFromNib();
    view->initialize();
    addSubview(view);
    view->setAvatarInfo(avatar);
    view->setDelegate(this);

    const int n = mNumAvatars;
    const qf::ui::Rect own = view->frame();
    // Subtracting the image's offset inside its view lines up the first column's images with the
    // chosen picture. With that picture at 110, an offset of 5 and a width of 40, the columns
    // start at 105, 149, 193 and so on.
    const float x = (mIconImgView->frame().origin.x - view->mAvatarImg()->frame().origin.x) +
                    (own.size.width + kSettingsAvatarSpacing) * static_cast<float>(n % kAvatarsPerLine);
    const float y = (own.size.height + kSettingsAvatarSpacing) * static_cast<float>(n / kAvatarsPerLine) + kGridTop;
    view->setFrame(qf::ui::MakeRect(x, y, own.size.width, own.size.height));

    const qf::ui::Rect cell = frame();
    // Here n is still the count without the new avatar, hence n + 1.
    setFrame(qf::ui::MakeRect(cell.origin.x, cell.origin.y, cell.size.width, std::trunc(getNewHeight(n + 1))));
    ++mNumAvatars;
}

bool KOTAN_ProfileSettingsEditingImageCell::avatarSelected(KOTAN_AvatarView& view,
                                                           const std::shared_ptr<qf::ui::Image>& image)
{
    // The old view must be told before the pointer moves on, as nothing else remembers it.
    if (selectedAvatar != nullptr)
        selectedAvatar->deselectAvatar();
    selectedAvatar = &view;
    mIconImgView->setImage(image);
    reportModified();
    return true;
}

std::optional<IdentityAvatar> KOTAN_ProfileSettingsEditingImageCell::getSelectedAvatar() const
{
    if (selectedAvatar == nullptr)
        return std::nullopt;
    return selectedAvatar->mAvatarInfo();
}

} // namespace zorb
