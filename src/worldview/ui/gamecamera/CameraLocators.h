// The three locator nodes through which an animated camera scene gives its
// camera: the eye, the point looked at and the field of view (the x scale of
// its node, in degrees times the camera's aspect).
#pragma once

#include "microedition/ReferenceCountedPointer.h"

#include "vectormath/Point3.h"

namespace m3g {
class Node;
}

namespace qf::app::gamecamera {

struct CameraLocators {
    // Finds the three under `root` by their names, or by user ids of those
    // names; a missing one stays empty.
    void Locate(::m3g::Node* root);
    void Clear();
    bool IsComplete() const { return m_Eye && m_Aim && m_Fov; }

    // The eye's and the aim's translations; the origin for a missing node.
    Vectormath::Aos::Point3 GetEye() const;
    Vectormath::Aos::Point3 GetAim() const;
    // The field-of-view node's x scale over `aspect`; 0 without the node or
    // an aspect.
    float GetFieldOfView(float aspect) const;

    midp::ReferenceCountedPointer<::m3g::Node> m_Eye;
    midp::ReferenceCountedPointer<::m3g::Node> m_Aim;
    midp::ReferenceCountedPointer<::m3g::Node> m_Fov;
};

} // namespace qf::app::gamecamera
