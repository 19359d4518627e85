// The marker gem shown over the player's Zeb, on foot or driving a town car:
// loaded from a model file under a group of the person's or the car's model.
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
    ~Moodgem();
    Moodgem(const Moodgem&) = delete;
    Moodgem& operator=(const Moodgem&) = delete;

    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    // ---- life: the gem over the player's person ----
    // A disabled gem is never drawn, whatever its visibility says; a new
    // gem is enabled.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_Enabled; }
    // Places the gem at the position, given in its parent's space.
    void Update(const Vectormath::Aos::Point3& position);
    ::m3g::Node* GetNode() const { return m_Node.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    ::m3g::Group* m_Parent = nullptr;
    bool m_Visible = true;
    bool m_Enabled = true;
};

} // namespace qf::app
