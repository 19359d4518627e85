// The avatar row's editor: the chosen picture above a grid of the gallery's
// avatars, five to a line, of which at most one is selected; the cell grows
// a line at a time as avatars are added.
#pragma once

#include "zorb/core/IdentityAvatar.h"
#include "zorb/ui/KOTAN_AvatarView.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingCell.h"

#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class Image;
class ImageView;
}

namespace zorb {

class KOTAN_ProfileSettingsEditingImageCell : public KOTAN_ProfileSettingsEditingCell,
                                              public KOTAN_AvatarViewDelegate {
public:
    static constexpr int kAvatarsPerLine = 5;
    static constexpr float kLineHeight = 63.0f;
    // Above the grid: the title and the chosen picture.
    static constexpr float kGridTop = 55.0f;
    static const char* getNibName() { return "KOTAN_ProfileSettingsEditingImageCell"; }
    static constexpr const char* kReuseIdentifier = "CellEditImage";

    KOTAN_ProfileSettingsEditingImageCell();
    ~KOTAN_ProfileSettingsEditingImageCell() override;

    // The cell's height for `count` avatars: a line of 63 per five begun,
    // below the top of 55 (no count below 0).
    static float getNewHeight(int count);

    // Takes every avatar view off the cell; none is selected.
    void removeAvatars();
    // The next avatar of the grid, read from its layout, placed after the
    // others and listened to; the cell grows to hold it.
    void addAvatar(const IdentityAvatar& avatar);
    void setIcon(const std::string& url) { m_Icon.setIcon(url); }
    void iconUrlDoneLoading(const PictureDelivery& delivery) { m_Icon.iconUrlDoneLoading(delivery); }
    // The previously selected avatar lets go, the sender is the choice and
    // its picture shows as the chosen one; the listener hears.
    bool avatarSelected(KOTAN_AvatarView& view, const std::shared_ptr<qf::ui::Image>& image) override;
    // The chosen avatar's record, or none.
    std::optional<IdentityAvatar> getSelectedAvatar() const;

    const std::shared_ptr<qf::ui::ImageView>& getMIconImgView() const { return mIconImgView; }
    int getMNumAvatars() const { return mNumAvatars; }
    KOTAN_AvatarView* getSelectedAvatarView() const { return selectedAvatar; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::ImageView> mIconImgView;
    KOTAN_ProfileSettingsIcon m_Icon;
    int mNumAvatars = 0;
    KOTAN_AvatarView* selectedAvatar = nullptr;
};

} // namespace zorb
