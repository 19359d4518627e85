// A small scene with every kind of record the engine reads.
#include "DemoScene.h"

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationGroup.h"
#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Submesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qf/Symbol.h"
#include "vectormath/Matrix4.h"

#include <memory>

namespace zm3g {

namespace {

// Builds a small scene graph in memory and keeps beside it what a writer needs but the graph
// itself does not give back. NewSequence and the NewArray overloads make the leaf objects,
// DemoScene::Build links them under one world, and Prepare passes the recorded keyframes and the
// texture's file name to a SceneGraphWriter. NewSequence copies the KeyframeData into the scene as
// it is at the call, so its times, values and storage settings must be complete by then, with at
// least one time and as many values per time as there are components.
m3g::KeyframeSequence* NewSequence(DemoScene& scene, const char* name, int components, int interpolation,
                                   const KeyframeData& data)
{
    const int keyframes = static_cast<int>(data.m_Times.size());
    auto* sequence = new m3g::KeyframeSequence(keyframes, components, interpolation);
    sequence->SetName(name);
    for (int k = 0; k < keyframes; ++k)
        sequence->SetKeyframe(k, data.m_Times[k], &data.m_Values[static_cast<size_t>(k) * components]);
    sequence->SetRepeatMode(m3g::KeyframeSequence::LOOP);
    sequence->SetDuration(data.m_Times.back() + 100);
    sequence->SetValidRange(0, keyframes - 1);
    scene.m_Keyframes.emplace_back(sequence, data);
    return sequence;
}

m3g::VertexArray* NewArray(int vertices, int components, int type, const std::vector<float>& values)
{
    auto* array = new m3g::VertexArray(vertices, components, type);
    array->Set(0, vertices, values.data());
    return array;
}

m3g::VertexArray* NewArray(int vertices, int components, int type, const std::vector<signed char>& values)
{
    auto* array = new m3g::VertexArray(vertices, components, type);
    array->Set(0, vertices, values.data());
    return array;
}

// Shorts go in through a midp::array, unlike the float and byte overloads, which pass the vector's
// own memory. The values must number vertices times components.
m3g::VertexArray* NewArray(int vertices, int components, int type, const std::vector<short>& values)
{
    auto* array = new m3g::VertexArray(vertices, components, type);
    midp::array<short> copy(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        copy[static_cast<int>(i)] = values[i];
    array->Set(0, vertices, copy);
    return array;
}

} // namespace

midp::ReferenceCountedPointer<m3g::Image2D> DemoScene::BuildTexture()
{
    // Sixteen RGBA pixels filled by i * 13 + 7 cut to a byte: 7, 20, 33, 46 for the first pixel,
    // and wrapping at i = 20, where 267 becomes 11. As 13 is odd, no value repeats within the 64
    // bytes, so a swapped channel or row shows in a comparison.
    std::vector<unsigned char> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 13 + 7);
    midp::ReferenceCountedPointer<m3g::Image2D> image = new m3g::Image2D();
    image->SetName("demo-texture");
    image->Set(m3g::Image2D::RGBA, 4, 4);
    image->Commit(pixels.data(), false);
    return image;
}

// Makes the objects with plain new and links them below the world, which m_World holds before
// anything is attached. m_TextureRecord and m_Keyframes then point at objects inside that same
// graph, so they belong with the world they were built with.
DemoScene DemoScene::Build()
{
    DemoScene scene;
    auto* world = new m3g::World();
    scene.m_World = world;
    world->SetName("demo");
    world->SetUserID(1);

    auto* camera = new m3g::Camera();
    camera->SetName("camera");
    camera->SetPerspective(60.0f, 1.5f, 0.25f, 100.0f);
    camera->SetTranslation(0.0f, 1.0f, 5.0f);
    world->AddChild(camera);
    world->SetActiveCamera(camera);

    // The camera zooms through a track with a controller; its keyframes
    // are stored keyframe by keyframe.
    KeyframeData zoom;
    // One value per time here, since the track has one component. The zoom starts and ends at the
    // camera's own 60 degrees, so the loop closes without a jump.
    zoom.m_Times = {0, 500, 1000};
    zoom.m_Values = {60.0f, 45.0f, 60.0f};
    auto* track = new m3g::AnimationTrack();
    track->SetKeyframeSequence(NewSequence(scene, "zoom", 1, m3g::KeyframeSequence::LINEAR, zoom));
    auto* controller = new m3g::AnimationController();
    controller->SetSpeed(2.0f, 0);
    controller->SetActiveInterval(0, 5000);
    controller->m_Weight = 0.75f;
    track->SetController(controller);
    track->SetProperty(m3g::FIELD_OF_VIEW);
    camera->AddAnimationTrack(track);

    auto* body = new m3g::Group();
    body->SetName("body");
    body->SetScope(3);
    world->AddChild(body);

    // Skeleton: two bones, the second below the first.
    auto* skeleton = new m3g::Group();
    skeleton->SetName("skeleton");
    auto* bone0 = new m3g::Group();
    bone0->SetName("J_hip");
    bone0->SetTranslation(0.0f, 1.0f, 0.0f);
    auto* bone1 = new m3g::Group();
    bone1->SetName("J_knee");
    bone1->SetTranslation(0.0f, -0.5f, 0.0f);
    bone0->AddChild(bone1);
    skeleton->AddChild(bone0);

    // A quad of four vertices, each bound to one bone.
    auto* vertices = new m3g::VertexBuffer();
    vertices->SetDefaultColor(0xFF804020u);
    const float positionBias[3] = {0.0f, 0.0f, 0.0f};
    // Corners run anticlockwise from the lower left: (-1, 0), (1, 0), (1, 2), (-1, 2). The texture
    // coordinates, bone slots and weights below follow this same vertex order.
    vertices->SetPositions(NewArray(4, 3, m3g::VertexArray::FLOAT, std::vector<float>{-1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 2, 0}),
                           1.0f, positionBias);
    vertices->SetNormals(NewArray(4, 3, m3g::VertexArray::BYTE, std::vector<signed char>{0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
    const float uvBias[3] = {0.0f, 0.0f, 0.0f};
    vertices->SetTexCoords(0, NewArray(4, 2, m3g::VertexArray::SHORT, std::vector<short>{0, 0, 1, 0, 1, 1, 0, 1}), 1.0f, uvBias);
    // The first array holds palette slots: the two lower corners follow slot 0, the hip, and the
    // two upper ones slot 1, the knee.
    vertices->SetBoneInfluences(NewArray(4, 1, m3g::VertexArray::BYTE, std::vector<signed char>{0, 0, 1, 1}),
                                NewArray(4, 1, m3g::VertexArray::BYTE, std::vector<signed char>{127, 127, 127, 127}));

    midp::array<unsigned short> indices(6);
    // Two triangles share the diagonal from corner 0 to corner 2.
    const unsigned short triangles[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = triangles[i];
    auto* triangleList = new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, indices, true);

    auto* appearance = new m3g::Appearance();
    appearance->SetName("skin-look");
    appearance->SetLayer(2);
    appearance->SetLODBias(0.5f);
    appearance->SetColor(1.0f, 0.5f, 0.25f, 1.0f);
    appearance->SetTintLocked(true);
    auto* compositing = new m3g::CompositingMode();
    compositing->SetBlending(m3g::CompositingMode::ALPHA);
    compositing->SetAlphaThreshold(0.25f);
    compositing->SetDepthOffset(1.0f, 2.0f);
    compositing->SetDepthWriteEnable(false);
    appearance->SetCompositingMode(compositing);
    auto* polygon = new m3g::PolygonMode();
    polygon->SetCulling(m3g::PolygonMode::CULL_NONE);
    polygon->SetWinding(m3g::PolygonMode::WINDING_CW);
    appearance->SetPolygonMode(polygon);

    // The texture's own record carries a 2 x 2 stand-in; the file it names
    // replaces it when loaded.
    auto* standIn = new m3g::Image2D();
    const unsigned char standInPixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    standIn->Set(m3g::Image2D::RGB, 2, 2);
    standIn->Commit(standInPixels, false);
    // Kept so that Prepare can tie the texture's file name to this very object.
    scene.m_TextureRecord = standIn;
    auto* texture = new m3g::Texture2D(standIn);
    texture->SetBlending(m3g::Texture2D::FUNC_MODULATE);
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_REPEAT);
    texture->SetFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
    texture->SetBlendColor(0x00102030);
    appearance->SetTexture(0, texture);

    auto* mesh = new m3g::SkinnedMesh();
    mesh->SetName("skin");
    mesh->SetVertexBuffer(vertices);
    mesh->AddSubmesh(new m3g::Submesh(triangleList, appearance));
    mesh->SetSkeleton(skeleton);
    mesh->SetBonePaletteSize(2);
    // Each matrix undoes its bone's rest position. The hip stands at y = 1, so its matrix moves by
    // -1; the knee stands at 1 - 0.5 = 0.5, so its matrix moves by -0.5.
    mesh->SetBonePaletteEntry(0, bone0, Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(0, -1, 0)));
    mesh->SetBonePaletteEntry(1, bone1, Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(0, -0.5f, 0)));
    body->AddChild(mesh);

    // Two named clips over bulk keyframes: the knee bends (floats), the hip
    // sways (16-bit values).
    KeyframeData bend;
    bend.m_Bulk = true;
    bend.m_Times = {0, 250, 500, 1000, 1500};
    // Each key is a quaternion as x, y, z, w. 0.38268 and 0.92388 are the sine and cosine of 22.5
    // degrees, a turn of 45 degrees about x; 0.70711 twice is a turn of 90.
    bend.m_Values = {0, 0, 0, 1, 0.38268f, 0, 0, 0.92388f, 0.70711f, 0, 0, 0.70711f,
                     0, 0, 0, 1, 0.38268f, 0, 0, 0.92388f};
    KeyframeData sway;
    sway.m_Bulk = true;
    sway.m_Encoding = 2;
    sway.m_Times = {0, 500, 1000, 1500};
    // The height stays at 1 in each key, the hip's rest height, while x and z move.
    sway.m_Values = {0, 1, 0, 0.25f, 1, 0, 0, 1, 0.5f, -0.25f, 1, 0};
    body->ReserveAnimationTargets(2);
    body->AddAnimationTarget(bone1, m3g::ORIENTATION,
                             NewSequence(scene, "bend", 4, m3g::KeyframeSequence::SLERP, bend), 0);
    body->AddAnimationTarget(bone0, m3g::TRANSLATION,
                             NewSequence(scene, "sway", 3, m3g::KeyframeSequence::LINEAR, sway), 0);
    auto clips = std::make_shared<m3g::AnimationGroup::AnimationMap>();
    // Both clips are windows on one timeline: walk covers 0 to 1000 and idle 1000 to 1500, so the
    // keys at time 1000 border on both.
    m3g::Animation walk;
    walk.m_Flags = 1;
    walk.m_Start = 0;
    walk.m_Duration = 1000;
    m3g::Animation idle;
    idle.m_Flags = -2;
    idle.m_Start = 1000;
    idle.m_Duration = 500;
    (*clips)[qf::Symbol("walk")] = walk;
    (*clips)[qf::Symbol("idle")] = idle;
    body->SetAnimationMap(clips);
    return scene;
}

void DemoScene::Prepare(SceneGraphWriter& writer, const std::string& textureFile) const
{
    // The writer gets bare pointers as keys, so the scene must outlive its use of them.
    for (const auto& [sequence, data] : m_Keyframes)
        writer.SetKeyframes(sequence, data);
    writer.SetExternalImageName(m_TextureRecord.get(), textureFile);
}

} // namespace zm3g
