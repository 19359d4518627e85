// A scene-graph group whose subtree always turns to face the camera (the
// billboarded parts of models). Every live group sits in one register that
// the world's render pass walks each frame before it draws.
#pragma once

#include "microedition/m3g/Group.h"

#include <functional>

namespace qf::app {

class CameraAlignedGroup : public ::m3g::Group {
public:
    static constexpr int s_M3GCastID = 0x1271;
    static constexpr int s_M3GCastMask = 0x1FFF;
    static constexpr int kUniqueClassID = 0xFF09;

    // A place in the register: a circular list whose head is a sentinel
    // without an owner.
    struct RegisterLink {
        RegisterLink* m_Next;
        RegisterLink* m_Previous;
        CameraAlignedGroup* m_Owner;
    };

    // An empty group, appended at the register's tail.
    CameraAlignedGroup();
    // Leaves the register before the group part goes.
    ~CameraAlignedGroup() override;

    // The duplicate of a model brings registered groups of its own.
    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Turns the group towards the camera: its world transform becomes the
    // parent's position with +Z pointing at the camera, +Y the camera's up
    // axis without its part along the view line, and none of the parent's
    // rotation or scale. `worldToCamera` is accepted and not used. A group
    // without a parent, or whose parent stands exactly at the camera (or
    // somewhere not finite), keeps the transform it had.
    void PreRender(const ::m3g::Transform* cameraToWorld, const ::m3g::Transform* worldToCamera) override;
    // Takes `worldMatrix` as the group's world transform first.
    void PreRender(const ::m3g::Transform* cameraToWorld, const ::m3g::Transform* worldToCamera,
                   const Vectormath::Aos::Matrix4& worldMatrix) override;

    // The world transform that faces a camera (camera-to-world matrix
    // `camera`) from `position`: there, +Z towards the camera, +Y the
    // camera's up axis without its part along the view line. False, and
    // `out` untouched, when the camera stands at the position or either is
    // not finite.
    static bool ComputeFacing(const Vectormath::Aos::Matrix4& camera, const Vectormath::Aos::Vector3& position,
                              Vectormath::Aos::Matrix4& out);

    // The register's head: a walk from its next link back to it visits
    // every live group, oldest first. Walk it only where no other thread
    // makes or drops groups; ForEachRegistered walks under the lock.
    static const RegisterLink& GetCameraAlignedGroups();
    // Calls `visit` on every live group, oldest first, holding the lock that
    // making and dropping groups take: `visit` must not make or drop one.
    static void ForEachRegistered(const std::function<void(CameraAlignedGroup&)>& visit);
    // The render pass: every live group faces the camera.
    static void PreRenderAll(const ::m3g::Transform* cameraToWorld, const ::m3g::Transform* worldToCamera);

private:
    RegisterLink m_Link;
};

} // namespace qf::app
