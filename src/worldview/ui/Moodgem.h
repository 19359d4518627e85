// The marker model shown over a town car that the player's Zeb drives:
// loaded from a model file under a group of the car's model.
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
    // Places the gem at the position, given in its parent's space.
    void Update(const Vectormath::Aos::Point3& position);
    ::m3g::Node* GetNode() const { return m_Node.get(); }

private:
    midp::ReferenceCountedPointer<::m3g::Node> m_Node;
    ::m3g::Group* m_Parent = nullptr;
    bool m_Visible = true;
};

} // namespace qf::app
