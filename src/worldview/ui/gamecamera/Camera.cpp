// Loading the camera file, running the active profile and blending switches.
#include "worldview/ui/gamecamera/Camera.h"

#include "worldview/ui/gamecamera/CameraController.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/CameraTransition.h"

#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "qf/Log.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

namespace qf::app::gamecamera {

// Load must come first: it begins with Unload, which drops the node and transforms that
// AllocM3GCamera creates. A later Load likewise leaves no node until AllocM3GCamera is called
// again, and Update then computes the pose without placing a node.
Camera::Camera(const std::string& path)
{
    Load(path);
    AllocM3GCamera();
}

Camera::~Camera() = default;

bool Camera::Load(const std::string& path)
{
    Unload();
    m_Path = path;
    // Unload has already let go of this camera's controllers, which keep handles into the old
    // database, before that database is replaced here.
    m_Database = std::make_unique<serialization::Database>(CString(path.c_str()));
    serialization::Object root = m_Database->IsValid() ? m_Database->GetRoot() : serialization::Object();
    if (!root.IsValid()) {
        log::error.GetStream() << "Camera file did not load, the camera stays still: " << path << "\n";
        // Reported once: the lookups that fail because of it say nothing more.
        m_Loaded = false;
        return false;
    }
    m_Loaded = true;

    const serialization::Array controllers = root.GetArray("Controllers");
    for (int i = 0, count = controllers.Size(); i < count; ++i) {
        // An entry that yields no controller is skipped, and of two with the same name the later
        // one wins. This loop has to run before the profiles load, since they are handed the
        // filled map.
        if (std::shared_ptr<CameraController> controller =
                CameraController::CreateSerialized(controllers.GetObject(i)))
            m_Controllers[controller->GetName()] = controller;
    }
    const serialization::Array profiles = root.GetArray("Profiles");
    for (int i = 0, count = profiles.Size(); i < count; ++i) {
        const serialization::Object entry = profiles.GetObject(i);
        // A profile with an empty controller list is not kept, so asking for it by name is
        // reported as missing.
        if (entry.GetArray("ControllerList").Size() == 0)
            continue;
        auto profile = std::make_shared<CameraProfile>();
        profile->Load(entry, m_Controllers);
        m_Profiles[profile->GetName()] = profile;
    }
    return true;
}

void Camera::Unload()
{
    m_CameraNode = nullptr;
    m_WorldTransform = nullptr;
    m_WorldTransformCopy = nullptr;
    m_ViewTransform = nullptr;
    m_Profiles.clear();
    m_Controllers.clear();
    m_CurrentData.ResetPose();
    m_CurrentProfile.reset();
    m_PreviousProfile.reset();
    m_Transition = nullptr;
    // Names are reported afresh for the next file.
    m_ReportedMissing.clear();
}

void Camera::AllocM3GCamera()
{
    m_CameraNode = new ::m3g::Camera();
    m_WorldTransform = new ::m3g::Transform();
    m_WorldTransformCopy = new ::m3g::Transform();
    m_ViewTransform = new ::m3g::Transform();
}

void Camera::Reset()
{
    m_CurrentData.ResetPose();
    m_SnapshotData.ResetPose();
    m_CurrentProfile.reset();
    m_PreviousProfile.reset();
    m_Transition = nullptr;
    for (auto& entry : m_Controllers)
        entry.second->Reset();
}

int Camera::Update(float dt)
{
    // Controllers may add to the pose they are given, as the boom does to the position, so each
    // frame starts from the reset pose or the offsets would pile up.
    m_CurrentData.ResetPose();
    // Returns before the node is touched, so it keeps its last transform.
    if (!m_CurrentProfile)
        return 0;
    int result = 0;
    if (m_PreviousProfile && m_Transition) {
        // The blend runs from the pose frozen at the switch to the new profile's live pose, which
        // is worked out in a separate copy. The profile's result bits are dropped meanwhile. Once
        // the transition returns 1 it is forgotten, and the next frame runs the profile directly.
        const CameraData from = m_SnapshotData;
        CameraData to = m_CurrentData;
        m_CurrentProfile->Update(to, dt);
        if (m_Transition->Update(from, to, m_CurrentData, dt) == 1)
            m_Transition = nullptr;
    } else {
        result = m_CurrentProfile->Update(m_CurrentData, dt);
    }

    if (m_CameraNode) {
        const Vectormath::Aos::Matrix4 world = m_CurrentData.GetWorldMatrix();
        m_CameraNode->SetGeneric(m_CurrentData.m_Projection);
        m_WorldTransform->SetMatrix(world);
        m_WorldTransformCopy->SetMatrix(world);
        m_ViewTransform->SetMatrix(inverse(world));
        m_CameraNode->SetTransform(m_WorldTransform.get());
    }
    return result;
}

void Camera::SetProfile(const std::shared_ptr<CameraProfile>& profile, CameraTransition* transition)
{
    if (profile == m_CurrentProfile)
        return;
    m_PreviousProfile = m_CurrentProfile;
    m_CurrentProfile = profile;
    m_Transition = transition;
    // This is the pose of the last update, so a switch in the middle of a blend starts from the
    // blended pose and does not jump.
    m_SnapshotData = m_CurrentData;
    // With no previous profile there is nothing to blend from, and Update then runs the new
    // profile at once.
    if (m_PreviousProfile && m_Transition)
        m_Transition->Reset();
}

std::shared_ptr<CameraProfile> Camera::ResolveProfile(const std::string& name) const
{
    const auto found = m_Profiles.find(name);
    if (found != m_Profiles.end())
        return found->second;
    ReportMissing("profile", name);
    return nullptr;
}

std::shared_ptr<CameraController> Camera::ResolveController(const std::string& name) const
{
    const auto found = m_Controllers.find(name);
    if (found != m_Controllers.end())
        return found->second;
    ReportMissing("controller", name);
    return nullptr;
}

void Camera::ReportMissing(const char* what, const std::string& name) const
{
    // Load has already logged the failure.
    if (!m_Loaded)
        return;
    if (m_ReportedMissing.insert(name).second)
        log::error.GetStream() << "Camera file has no " << what << " " << name << ": " << m_Path << "\n";
}

} // namespace qf::app::gamecamera
