// One picture, one image record.
#include "ImageScene.h"

#include "PngReader.h"

#include "microedition/m3g/Image2D.h"

#include <algorithm>

namespace zm3g {

// Packs one RGBA picture into a scene file with a single image record: the pixel count is checked,
// alpha is dropped if it is fully opaque, and the resulting Image2D goes through a
// SceneGraphWriter.
std::vector<uint8_t> WriteImageScene(const ztexpack::RgbaPicture& picture, const GraphOptions& options,
                                     std::string& error)
{
    const size_t pixels = size_t(picture.m_Width) * size_t(picture.m_Height);
    if (picture.m_Width <= 0 || picture.m_Height <= 0 || picture.m_Pixels.size() != pixels * 4) {
        error = "the picture has no pixels";
        return {};
    }
    // One alpha byte other than 255 ends the scan and keeps all four channels.
    bool opaque = true;
    for (size_t i = 0; i < pixels && opaque; ++i)
        opaque = picture.m_Pixels[i * 4 + 3] == 0xFF;
    std::vector<uint8_t> data;
    if (opaque) {
        // Alpha that says nothing is not stored.
        data.reserve(pixels * 3);
        // Copies bytes i * 4 to i * 4 + 2, so pixel 1 takes bytes 4, 5 and 6 and leaves 7.
        for (size_t i = 0; i < pixels; ++i)
            data.insert(data.end(), picture.m_Pixels.begin() + long(i * 4), picture.m_Pixels.begin() + long(i * 4 + 3));
    } else {
        data = picture.m_Pixels;
    }
    midp::ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D());
    image->Set(opaque ? m3g::Image2D::RGB : m3g::Image2D::RGBA, picture.m_Width, picture.m_Height);
    image->Commit(data.data(), false);
    SceneGraphWriter writer(options);
    if (!writer.AddRoot(image.get())) {
        error = writer.GetError();
        return {};
    }
    std::vector<uint8_t> bytes = writer.Write();
    if (bytes.empty())
        error = "the scene could not be written";
    return bytes;
}

} // namespace zm3g
