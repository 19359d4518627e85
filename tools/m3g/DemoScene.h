// A small scene that uses every kind of record the engine reads: a world with
// a camera, a textured skinned mesh with a bone palette, named animation
// clips over bulk keyframes and an external texture image. The zm3g command
// writes it, and the tests compare what the loader reads back against it.
#pragma once

#include "SceneGraphWriter.h"

#include "microedition/ReferenceCountedPointer.h"

#include <string>
#include <utility>
#include <vector>

namespace m3g {
class World;
class Image2D;
} // namespace m3g

namespace zm3g {

struct DemoScene {
    midp::ReferenceCountedPointer<m3g::World> m_World;
    // The image record of the mesh's texture, which names the texture file.
    midp::ReferenceCountedPointer<m3g::Image2D> m_TextureRecord;
    // The keyframes of every sequence, which the sequences do not give back.
    std::vector<std::pair<const m3g::KeyframeSequence*, KeyframeData>> m_Keyframes;

    static DemoScene Build();
    // The image of the texture file: 4 x 4 RGBA.
    static midp::ReferenceCountedPointer<m3g::Image2D> BuildTexture();

    // Hands the writer the keyframes and the external image name.
    void Prepare(SceneGraphWriter& writer, const std::string& textureFile) const;
};

} // namespace zm3g
