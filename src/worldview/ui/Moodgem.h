// The marker gem shown over the player's Zeb, on foot or driving a town car:
// a small spinning model that hangs under the world's root and is placed in
// world space every frame, scaled with the camera's distance so that it stays
// readable when the camera zooms out.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "vectormath/Point3.h"

#include <cstdint>

namespace m3g {
class Group;
class Node;
}

namespace qf::app {

class Model;

class Moodgem {
public:
    // Assembles the model "/published/models/" + `modelName`, starts its
    // spin looping and hangs its root under the world's root (through the
    // installed world-space scene); without a scene that takes it, under
    // `parent` (none when that is null too). A model that does not load
    // leaves a gem that does nothing.
    Moodgem(::m3g::Group* parent, const CString& modelName);
    // Detaches the gem from wherever it hangs.
    ~Moodgem();
    Moodgem(const Moodgem&) = delete;
    Moodgem& operator=(const Moodgem&) = delete;

    // Shows or hides the gem; a hidden gem keeps spinning and following.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    // A disabled gem is never drawn, whatever its visibility says, and
    // neither moves nor spins; a new gem is disabled until its owner enables
    // it for the player's Zeb.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled; }
    // When enabled: advances the spin by the time.
    void UpdateAnim(int32_t ms);
    // When enabled: scales the gem by the camera's distance from where the
    // previous update put it and places it over the world position, lifted
    // the more the larger it grows.
    void Update(const Vectormath::Aos::Point3& position);
    // The scale at a camera distance: MOODGEM_SCALE * (d - 171) / 581 + 0.7,
    // doubled on the town map.
    static float ScaleAtDistance(float distance, float tuning, bool mapMode);
    float GetScale() const { return m_Scale; }
    ::m3g::Node* GetNode() const { return m_Node.get(); }
    Model* GetModel() const { return m_Model.get(); }

private:
    midp::ReferenceCountedPointer<Model> m_Model;
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    bool m_Visible = true;
    bool m_Enabled = false;
    float m_Scale = 1.0f;
};

} // namespace qf::app
