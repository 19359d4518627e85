// The data-driven camera of the game world: the named controllers and
// profiles of a camera file, the active profile run every frame, the blend of
// a profile switch, and the scene-graph camera node that renders through the
// result. A file that is missing or damaged, or lacks a name asked for,
// leaves the camera neutral where it is missing and is reported once.
#pragma once

#include "worldview/ui/gamecamera/CameraData.h"

#include "microedition/ReferenceCountedPointer.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace m3g {
class Camera;
class Transform;
} // namespace m3g

namespace qf::serialization {
class Database;
}

namespace qf::app::gamecamera {

class CameraController;
class CameraProfile;
class CameraTransition;

class Camera {
public:
    // Loads the camera file at `path` and creates the camera node.
    explicit Camera(const std::string& path);
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Replaces everything with the file's controllers and profiles. False,
    // with one line on the error channel, when the file is missing or is no
    // camera file; the camera then has no controllers and no profiles.
    bool Load(const std::string& path);
    // Releases the node, the controllers and the profiles.
    void Unload();
    // A new camera node and transforms.
    void AllocM3GCamera();
    // Back to no profile, and every controller to its file values.
    void Reset();

    // One frame of `dt` seconds: runs the profile (or the blend into it) and
    // sets the node; the controllers' result bits, 0 while blending or
    // without a profile.
    int Update(float dt);

    // Switches to `profile`, blending over `transition` (not owned; may be
    // null) when a profile was active. Switching to the current profile
    // changes nothing, so its transition is not restarted.
    void SetProfile(const std::shared_ptr<CameraProfile>& profile, CameraTransition* transition);

    // The profile or controller of that name; null, reported once per name,
    // when the file has none.
    std::shared_ptr<CameraProfile> ResolveProfile(const std::string& name) const;
    std::shared_ptr<CameraController> ResolveController(const std::string& name) const;
    // The same, as the class the caller needs; null also when the named
    // controller is of another class.
    template <class T>
    std::shared_ptr<T> ResolveController(const std::string& name) const
    {
        return std::dynamic_pointer_cast<T>(ResolveController(name));
    }

    // Every profile and controller of the file, by name.
    const std::unordered_map<std::string, std::shared_ptr<CameraProfile>>& GetProfiles() const { return m_Profiles; }
    const std::unordered_map<std::string, std::shared_ptr<CameraController>>& GetControllers() const
    {
        return m_Controllers;
    }

    const CameraData& GetCurrentData() const { return m_CurrentData; }
    const Frustum& GetFrustum() const { return m_CurrentData.m_Frustum; }
    const std::shared_ptr<CameraProfile>& GetProfile() const { return m_CurrentProfile; }
    const std::shared_ptr<CameraProfile>& GetPreviousProfile() const { return m_PreviousProfile; }
    // The transition of the last switch; cleared when its blend ends.
    CameraTransition* GetTransition() const { return m_Transition; }
    bool IsLoaded() const { return m_Loaded; }

    const midp::ReferenceCountedPointer<::m3g::Camera>& GetM3GCamera() const { return m_CameraNode; }
    const midp::ReferenceCountedPointer<::m3g::Transform>& GetWorldTransform() const { return m_WorldTransform; }
    const midp::ReferenceCountedPointer<::m3g::Transform>& GetWorldTransformCopy() const { return m_WorldTransformCopy; }
    const midp::ReferenceCountedPointer<::m3g::Transform>& GetViewTransform() const { return m_ViewTransform; }

private:
    void ReportMissing(const char* what, const std::string& name) const;

    std::unordered_map<std::string, std::shared_ptr<CameraController>> m_Controllers;
    std::unordered_map<std::string, std::shared_ptr<CameraProfile>> m_Profiles;
    CameraData m_CurrentData;
    CameraData m_SnapshotData;
    std::shared_ptr<CameraProfile> m_CurrentProfile;
    std::shared_ptr<CameraProfile> m_PreviousProfile;
    CameraTransition* m_Transition = nullptr;
    // Kept open: the controllers keep handles to their objects in it.
    std::unique_ptr<serialization::Database> m_Database;
    midp::ReferenceCountedPointer<::m3g::Camera> m_CameraNode;
    midp::ReferenceCountedPointer<::m3g::Transform> m_WorldTransform;
    midp::ReferenceCountedPointer<::m3g::Transform> m_WorldTransformCopy;
    midp::ReferenceCountedPointer<::m3g::Transform> m_ViewTransform;
    std::string m_Path;
    bool m_Loaded = false;
    // Names already reported missing: a lookup repeated every mode change
    // reports once.
    mutable std::unordered_set<std::string> m_ReportedMissing;
};

} // namespace qf::app::gamecamera
