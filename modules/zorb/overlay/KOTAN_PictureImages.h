// The picture cache's decoded pictures as images the overlay's views show,
// and the avatar every row shows while it has no picture of its own.
#pragma once

#include "zorb/core/PictureImageCache.h"

#include <memory>

namespace qf::ui {
class Image;
}

namespace zorb {

inline constexpr const char* kKOTANDefaultAvatarImage = "default_avatar_40x40.png";

// Null for a missing or damaged picture.
std::shared_ptr<qf::ui::Image> KOTAN_ImageOfPicture(const PictureRef& picture);
// The default avatar of the overlay's pack; null without the pack.
std::shared_ptr<qf::ui::Image> KOTAN_DefaultAvatar();

} // namespace zorb
