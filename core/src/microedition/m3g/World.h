// The root group of a scene, with the camera it is viewed through.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"

namespace m3g {

class World : public Group {
public:
    static constexpr int s_M3GCastID = 0xA71;
    static constexpr int s_M3GCastMask = 0x1FFF;

    World();
    ~World() override;

    // Duplication, find and reference listing are the group's: the active
    // camera is neither copied nor reported.
    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    void SetActiveCamera(Camera* camera) { m_ActiveCamera = camera; }
    Camera* GetActiveCamera() const { return m_ActiveCamera; }

private:
    midp::ReferenceCountedPointer<Camera> m_ActiveCamera;
};

} // namespace m3g
