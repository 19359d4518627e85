// A scene file written by the project's scene-file writer, loaded through the
// object cache and drawn on Mesa: a textured mesh, a blended mesh and a
// skinned mesh whose bone palette stretches it, checked at probe pixels and
// against a kept reference frame.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"

#include "ReferenceImage.h"
#include "SceneGraphWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using m3g::VertexArray;
using m3g::VertexBuffer;

constexpr int kSceneFileSize = 64;

template <class T>
VertexArray* NewSceneFileArray(int vertices, int components, int type, const std::vector<T>& values)
{
    auto* array = new VertexArray(vertices, components, type);
    if constexpr (std::is_same_v<T, float>) {
        array->Set(0, vertices, values.data());
    } else {
        midp::array<short> copy(static_cast<int>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            copy[static_cast<int>(i)] = static_cast<short>(values[i]);
        if (type == VertexArray::BYTE) {
            std::vector<signed char> bytes(values.begin(), values.end());
            array->Set(0, vertices, bytes.data());
        } else {
            array->Set(0, vertices, copy);
        }
    }
    return array;
}

// A quad from (x0, y0) to (x1, y1), counter-clockwise from the bottom left,
// with texture coordinates 0..1.
VertexBuffer* NewSceneFileQuad(float x0, float y0, float x1, float y1)
{
    auto* buffer = new VertexBuffer();
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    buffer->SetPositions(
        NewSceneFileArray<float>(4, 3, VertexArray::FLOAT, {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0}), 1.0f,
        noBias);
    buffer->SetTexCoords(0, NewSceneFileArray<short>(4, 2, VertexArray::SHORT, {0, 0, 1, 0, 1, 1, 0, 1}), 1.0f,
                         noBias);
    return buffer;
}

m3g::IndexBuffer* NewSceneFileTriangles()
{
    midp::array<unsigned short> indices(6);
    const unsigned short triangles[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = triangles[i];
    return new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, indices, true);
}

// The scene: a parallel camera looking down -z over clip space and three
// meshes two units in front of it. (Scene files keep no background.)
midp::ReferenceCountedPointer<m3g::World> BuildSceneFileWorld()
{
    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    auto* camera = new m3g::Camera();
    camera->SetParallel(2.0f, 1.0f, 0.5f, 10.0f);
    world->AddChild(camera);
    world->SetActiveCamera(camera);

    // Upper left: a 2 x 2 texture, nearest, replacing the colour.
    auto* image = new m3g::Image2D();
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 0, 255, 255};
    image->Set(m3g::Image2D::RGBA, 2, 2);
    image->Commit(texels, false);
    auto* texture = new m3g::Texture2D(image);
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    texture->SetBlending(m3g::Texture2D::FUNC_REPLACE);
    auto* textured = new m3g::Appearance();
    textured->SetTexture(0, texture);
    auto* texturedMesh = new m3g::Mesh(NewSceneFileQuad(-0.9f, 0.1f, -0.1f, 0.9f), NewSceneFileTriangles(), textured);
    texturedMesh->SetTranslation(0.0f, 0.0f, -2.0f);
    world->AddChild(texturedMesh);

    // Upper right: half-transparent green, blended.
    auto* blended = new m3g::Appearance();
    blended->SetColor(0.0f, 1.0f, 0.0f, 0.5f);
    auto* mode = new m3g::CompositingMode();
    mode->SetBlending(m3g::CompositingMode::ALPHA);
    mode->SetDepthWriteEnable(false);
    blended->SetCompositingMode(mode);
    auto* blendedMesh = new m3g::Mesh(NewSceneFileQuad(0.1f, 0.1f, 0.9f, 0.9f), NewSceneFileTriangles(), blended);
    blendedMesh->SetTranslation(0.0f, 0.0f, -2.0f);
    world->AddChild(blendedMesh);

    // Below: a thin white strip whose upper edge follows bone 1, raised by
    // half a unit, so that the drawn quad reaches from -0.9 to -0.2.
    VertexBuffer* skinned = NewSceneFileQuad(-0.5f, -0.9f, 0.5f, -0.7f);
    skinned->SetBoneInfluences(NewSceneFileArray<int>(4, 1, VertexArray::BYTE, {0, 0, 1, 1}),
                               NewSceneFileArray<int>(4, 1, VertexArray::BYTE, {-1, -1, -1, -1}));
    auto* skeleton = new m3g::Group();
    auto* bone0 = new m3g::Group();
    auto* bone1 = new m3g::Group();
    bone1->SetTranslation(0.0f, 0.5f, 0.0f);
    skeleton->AddChild(bone0);
    skeleton->AddChild(bone1);
    auto* skinnedMesh = new m3g::SkinnedMesh();
    skinnedMesh->SetVertexBuffer(skinned);
    skinnedMesh->AddSubmesh(new m3g::Submesh(NewSceneFileTriangles(), new m3g::Appearance()));
    skinnedMesh->SetSkeleton(skeleton);
    skinnedMesh->SetBonePaletteSize(2);
    skinnedMesh->SetBonePaletteEntry(0, bone0, Vectormath::Aos::Matrix4::identity());
    skinnedMesh->SetBonePaletteEntry(1, bone1, Vectormath::Aos::Matrix4::identity());
    skinnedMesh->SetTranslation(0.0f, 0.0f, -2.0f);
    world->AddChild(skinnedMesh);
    return world;
}

using SceneFileOnMesa = m3g::test::MesaFrameTest;

TEST_F(SceneFileOnMesa, AWrittenSceneLoadsThroughTheCacheAndDrawsItsMeshes)
{
    zm3g::SceneGraphWriter writer;
    midp::ReferenceCountedPointer<m3g::World> written = BuildSceneFileWorld();
    ASSERT_TRUE(writer.AddRoot(written.get())) << writer.GetError();
    const std::vector<uint8_t> bytes = writer.Write();
    ASSERT_FALSE(bytes.empty());
    const std::string path = zt::MakeTempDir("scene-file-mesa") + "/scene.m3g";
    ASSERT_TRUE(zt::WriteFile(path, std::string(bytes.begin(), bytes.end())));

    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load(("@" + path).c_str(), true);
    ASSERT_EQ(roots.size(), 1u);
    auto* world = m3g::m3g_cast<m3g::World>(roots[0].get());
    ASSERT_NE(world, nullptr);
    midp::ReferenceCountedPointer<m3g::Background> background(new m3g::Background());
    background->SetColor(static_cast<int>(0xFF000000u));
    world->SetBackground(background.get());

    Open(kSceneFileSize, kSceneFileSize);
    m_Renderer->Bind(m_Frame);
    m_Renderer->Render(world);
    const qf::m3g::FramePixels pixels = EndFrame();

    struct Probe {
        float x;
        float y;
        uint32_t rgba;
    };
    const Probe probes[] = {
        // The texture's four texels, row 0 at the bottom.
        {-0.7f, 0.3f, 0xFF0000FFu},
        {-0.3f, 0.3f, 0x00FF00FFu},
        {-0.7f, 0.7f, 0xFFFF00FFu},
        {-0.3f, 0.7f, 0xFF00FFFFu},
        // Half green over black (alpha 0.5 over 1 gives 0.75).
        {0.5f, 0.5f, 0x008000BFu},
        // The strip at rest and where only the bone's pose puts it.
        {0.0f, -0.8f, 0xFFFFFFFFu},
        {0.0f, -0.4f, 0xFFFFFFFFu},
        {0.0f, -0.1f, 0x000000FFu},
        {0.8f, -0.5f, 0x000000FFu},
        {-0.95f, -0.95f, 0x000000FFu},
    };
    for (const Probe& probe : probes) {
        const uint32_t pixel = PixelAt(pixels, probe.x, probe.y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int actual = static_cast<int>((pixel >> shift) & 0xFFu);
            const int expected = static_cast<int>((probe.rgba >> shift) & 0xFFu);
            EXPECT_LE(std::abs(actual - expected), 2)
                << probe.x << "," << probe.y << ": " << std::hex << pixel << " not " << probe.rgba;
        }
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SceneFileOnMesa.png"));
}

} // namespace
