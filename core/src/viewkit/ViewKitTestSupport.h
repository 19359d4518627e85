// Test support for the view kit: images of a chosen size on no texture.
#pragma once

#include "viewkit/ImageView.h"

#include "qf/scene2dnew/TextureImage.h"

#include <memory>

namespace qf::ui::test {

inline std::shared_ptr<Image> MakeImage(int width, int height)
{
    const BaseRectangle<int> rect(0, 0, width, height);
    return std::make_shared<Image>(std::make_shared<TextureImage>(midp::ReferenceCountedPointer<::m3g::Texture2D>(),
                                                                  width, height, rect, rect, false, 1));
}

} // namespace qf::ui::test
