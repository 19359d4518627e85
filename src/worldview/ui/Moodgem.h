// The marker gem shown over the player's Zeb, on foot or driving a town car:
// loaded from a model file under a group of the person's or the car's model,
// and scaled with the camera's distance so that it stays readable when the
// camera zooms out.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "vectormath/Point3.h"

namespace m3g {
class Group;
class Node;
}

namespace qf::app {

class Moodgem {
public:
    // Loads "/published/" + file and adds a copy under `parent` (none when
    // the file or the parent is missing: the gem then does nothing).
    Moodgem(::m3g::Group* parent, const CString& file);
    // Adds a copy of the loaded node under `parent` (none for a null node).
    Moodgem(::m3g::Group* parent, ::m3g::Node* loaded);
    ~Moodgem();
    Moodgem(const Moodgem&) = delete;
    Moodgem& operator=(const Moodgem&) = delete;

    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    // ---- life: the gem over the player's person ----
    // A disabled gem is never drawn, whatever its visibility says, and
    // neither moves nor spins; a new gem is disabled until its owner enables
    // it for the player's Zeb.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled; }
    // When enabled: scales the gem by the camera's distance from where the
    // previous update put it and places it over the position (given in its
    // parent's space), lifted the more the larger it grows.
    void Update(const Vectormath::Aos::Point3& position);
    // The scale at a camera distance: MOODGEM_SCALE * (d - 171) / 581 + 0.7,
    // doubled on the town map.
    static float ScaleAtDistance(float distance, float tuning, bool mapMode);
    float GetScale() const { return m_Scale; }
    ::m3g::Node* GetNode() const { return m_Node.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    ::m3g::Group* m_Parent = nullptr;
    bool m_Visible = true;
    bool m_Enabled = false;
    float m_Scale = 1.0f;
};

} // namespace qf::app
