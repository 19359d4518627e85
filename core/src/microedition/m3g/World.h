// The root group of a scene, with the background that clears its frame and
// the camera it is viewed through.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Group.h"

namespace m3g {

class World : public Group {
public:
    static constexpr int s_M3GCastID = 0xA71;
    static constexpr int s_M3GCastMask = 0x1FFF;

    World();
    ~World() override;

    // Duplication, find and reference listing are the group's: background
    // and active camera are neither copied nor reported.
    Object3D* NewInstance() const override;
    int GetM3GUniqueClassID() const override;
    int GetM3GCastID() const override;
    int GetM3GCastMask() const override;

    // Counted; the new one is counted before the old one is released.
    void SetBackground(Background* background) { m_Background = background; }
    Background* GetBackground() const { return m_Background; }
    void SetActiveCamera(Camera* camera) { m_ActiveCamera = camera; }
    Camera* GetActiveCamera() const { return m_ActiveCamera; }

private:
    midp::ReferenceCountedPointer<Background> m_Background;
    midp::ReferenceCountedPointer<Camera> m_ActiveCamera;
};

} // namespace m3g
