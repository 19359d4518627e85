// One picture of the avatar gallery as a selectable button: the picture
// comes from the SDK's picture cache, the selection frame shows while this
// avatar is the chosen one, and a tap tells the listener.
#pragma once

#include "zorb/core/IdentityAvatar.h"

#include "viewkit/View.h"

#include <memory>

namespace qf::ui {
class Button;
class Image;
}

namespace zorb {

struct PictureDelivery;
class KOTAN_AvatarView;

class KOTAN_AvatarViewDelegate {
public:
    virtual ~KOTAN_AvatarViewDelegate() = default;
    // False (the default): the listener does not take taps, and the view
    // ignores them.
    virtual bool avatarSelected(KOTAN_AvatarView& /*view*/, const std::shared_ptr<qf::ui::Image>& /*image*/)
    {
        return false;
    }
};

class KOTAN_AvatarView : public qf::ui::View {
public:
    static constexpr const char* kNibName = "KOTAN_AvatarView";
    // The view of its layout (a plain one of a default size without it).
    static std::shared_ptr<KOTAN_AvatarView> avatarViewFromNib();
    explicit KOTAN_AvatarView(const qf::ui::Rect& frame);
    // Its picture deliveries still pending are cancelled.
    ~KOTAN_AvatarView() override;

    // Stores the avatar, cancels every delivery still pending for this view
    // and asks the picture cache for the avatar's picture.
    void setAvatarInfo(const IdentityAvatar& avatar);
    // A delivery with a picture shows it; one without changes nothing.
    void iconUrlDoneLoading(const PictureDelivery& delivery);
    // The tap on the avatar.
    void gameBtnAction();
    void selectAvatar();
    void deselectAvatar();
    void initialize() {}

    void setDelegate(KOTAN_AvatarViewDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_AvatarViewDelegate* delegate() const { return m_Delegate; }
    const IdentityAvatar& mAvatarInfo() const { return m_AvatarInfo; }
    const std::shared_ptr<qf::ui::Button>& mAvatarImg() const { return m_AvatarImg; }
    const std::shared_ptr<qf::ui::Button>& mAvatarBtn() const { return m_AvatarBtn; }

private:
    void setOutlets(const qf::ui::Rect& image, const qf::ui::Rect& frame);

    KOTAN_AvatarViewDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Button> m_AvatarImg;
    std::shared_ptr<qf::ui::Button> m_AvatarBtn;
    IdentityAvatar m_AvatarInfo;
};

} // namespace zorb
