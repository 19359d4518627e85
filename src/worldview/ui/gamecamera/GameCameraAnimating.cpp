// Playing a camera animation scene and placing the camera from its locators.
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "qf/Timestep.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/SymbolConstants.h"

#include "vectormath/Matrix4.h"

#include <cmath>
#include <numbers>

namespace qf::app::gamecamera {

using Vectormath::Aos::Matrix3;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

constexpr float kAnimatingCameraNear = 10.0f;

Point3 AnimatingCameraTranslation(const ::m3g::Node& node)
{
    return Point3(node.GetXTranslation(), node.GetYTranslation(), node.GetZTranslation());
}

// Scene files name their locators after the symbols code looks for: a node
// without a user id takes its name's, as every loaded scene does.
void AnimatingCameraNumberFromNames(::m3g::Node* node, int depth)
{
    if (!node || depth > 64)
        return;
    if (node->GetUserID() == 0 && !node->GetName().empty())
        node->SetUserID(int(Symbol(node->GetName().c_str())));
    if (const ::m3g::Group* group = node->AsGroup()) {
        for (int i = 0; i < group->GetChildCount(); ++i)
            AnimatingCameraNumberFromNames(group->GetChild(i), depth + 1);
    }
}

} // namespace

GameCameraAnimating::GameCameraAnimating(const char* path) : m_CameraNode(new ::m3g::Camera())
{
    Load(path);
}

GameCameraAnimating::~GameCameraAnimating() = default;

bool GameCameraAnimating::Load(const char* path)
{
    m_Scene = m_EyeNode = m_AimNode = m_FovNode = nullptr;
    const std::string file = path ? path : "";
    // Shared with everyone else who shows the file when the application
    // keeps a cache of scene files.
    qf::m3g::ObjectCache* cache = ::m3g::Loader::GetDefaultObjectCache();
    const qf::m3g::Object3DVector roots =
        cache ? cache->GetObjects(CString(file.c_str())) : ::m3g::Loader::Load(CString(file.c_str()));
    m_FarDistance = 500;
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    m_AnimDataPath = (hasExtension ? file.substr(0, dot) : file) + ".bin";

    auto* scene = roots.empty() ? nullptr : ::m3g::m3g_cast<::m3g::Node>(roots[0].get());
    if (!scene)
        return false;
    m_Scene = scene;
    AnimatingCameraNumberFromNames(scene, 0);
    m_EyeNode = scene->FindNode(int(Symbol(USERID_CAMERA_STATIC_POSITION)));
    m_AimNode = scene->FindNode(int(Symbol(USERID_CAMERA_STATIC_AIM)));
    m_FovNode = scene->FindNode(int(Symbol(USERID_NODE_CAMERA_FOV)));
    return true;
}

void GameCameraAnimating::StartAnim(const Symbol& name, int flags)
{
    m_AnimName = name;
    m_AnimFlags = flags;
    m_AnimClock = 0;
    m_Playing = true;
    if (m_Scene) {
        m_Scene->ApplyAnimation(m_AnimName.GetSymbol(), 0.0f, 1.0f);
        m_Scene->CommitAnimation();
    }
    if (m_Aspect > 0.0001f)
        UpdateCamera();
}

void GameCameraAnimating::Update(const Timestep& step)
{
    if (m_Scene && m_Playing && m_Scene->HasAnimation(m_AnimName.GetSymbol())) {
        m_AnimClock += int64_t(step.GetMilliseconds()) * m_AnimSpeed;
        const int64_t end = int64_t(m_Scene->GetAnimationDuration(m_AnimName.GetSymbol())) * kAnimSpeedNormal;
        if (m_AnimClock < 0)
            m_AnimClock = 0;
        if (m_AnimClock >= end) {
            if (m_AnimFlags & kAnimLoop) {
                // The clip's period is its duration plus one millisecond.
                m_AnimClock %= end + kAnimSpeedNormal;
            } else {
                m_AnimClock = end;
                m_Playing = false;
            }
        }
        m_Scene->ApplyAnimation(m_AnimName.GetSymbol(), float(GetAnimTime()), 1.0f);
        m_Scene->CommitAnimation();
    }
    UpdateCamera();
}

void GameCameraAnimating::UpdateCamera()
{
    if (!m_EyeNode || !m_AimNode || !m_FovNode || !(m_Aspect > 0.0001f))
        return;
    const Point3 eye = AnimatingCameraTranslation(*m_EyeNode);
    const Point3 aim = AnimatingCameraTranslation(*m_AimNode);
    float scale[3] = {0.0f, 0.0f, 0.0f};
    m_FovNode->GetScale(scale);
    const float fov = scale[0] / m_Aspect;

    // The camera's frame: it looks from the eye at the aim with +Y up. An
    // eye on the aim, or straight above it, has no such frame; the camera
    // then stays where it was.
    const Vector3 toEye = eye - aim;
    if (lengthSqr(toEye) <= 0.0f)
        return;
    const Vector3 back = normalize(toEye);
    const Vector3 side = cross(Vector3::yAxis(), back);
    if (lengthSqr(side) <= 1e-12f)
        return;
    const Vector3 right = normalize(side);
    const Matrix4 world(Matrix3(right, cross(back, right), back), Vector3(eye));

    m_LastFov = fov;
    ::m3g::Transform transform(world);
    m_CameraNode->SetTransform(&transform);
    m_CameraNode->SetPerspective(fov, m_Aspect, kAnimatingCameraNear, float(m_FarDistance));
    m_Frustum.Update(world, fov * std::numbers::pi_v<float> / 180.0f, m_Aspect, kAnimatingCameraNear,
                     float(m_FarDistance));
}

Point3 GameCameraAnimating::GetLookFromPos() const
{
    return m_EyeNode ? AnimatingCameraTranslation(*m_EyeNode) : Point3(0.0f, 0.0f, 0.0f);
}

} // namespace qf::app::gamecamera
