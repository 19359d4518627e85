// A scene file holding one image: how the content's textures are published.
#pragma once

#include "SceneGraphWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ztexpack {
struct RgbaPicture;
}

namespace zm3g {

// The picture as an RGB image when every pixel is opaque, else RGBA; empty,
// with `error` set, when it cannot be written.
std::vector<uint8_t> WriteImageScene(const ztexpack::RgbaPicture& picture, const GraphOptions& options,
                                     std::string& error);

} // namespace zm3g
