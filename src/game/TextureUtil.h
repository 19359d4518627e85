// Textures from images: a texture over an image with the game's filtering,
// the texture image of a loose scene file that holds one picture, and the
// halving of RGB and RGBA images by 2x2 box averages. Keeps no state.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"

#include <memory>

namespace m3g {
class Image2D;
class Texture2D;
} // namespace m3g

namespace qf {
class TextureImage;
}

namespace qf::app {

class TextureUtil {
public:
    // A new texture over `image`: base-level filtering for an image that
    // stores only its base level, nearest-level filtering otherwise, and
    // linear filtering within a level.
    static midp::ReferenceCountedPointer<::m3g::Texture2D> CreateTexture(::m3g::Image2D* image);

    // The picture of the scene file at `path` with its extension (if any)
    // replaced by ".m3g". Empty for a path that is not absolute, a file that
    // is missing or unreadable, or one whose first object is not an image.
    static std::shared_ptr<TextureImage> LoadLooseTexture(const CString& path);

    // A new image of the source's format, half the source's width on each
    // side, each pixel the average of a 2x2 block of the source (rounded
    // down). Empty for a format other than RGB or RGBA, for an image without
    // pixels and for one less high than wide, whose rows would run out.
    static midp::ReferenceCountedPointer<::m3g::Image2D> BilinearDownsample(::m3g::Image2D* image);
};

} // namespace qf::app
