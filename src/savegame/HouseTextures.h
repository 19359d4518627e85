// The five texture file names a house lot is drawn with: the footpath and
// grass of the lot, the attic's floor and walls, and the exterior overlay.
#pragma once

#include "qf/String.h"

namespace qf::serialization {
class Object;
}

namespace qf::app {

struct HouseTextures {
    CString m_Footpath;
    CString m_Grass;
    CString m_AtticFloor;
    CString m_AtticWalls;
    CString m_ExteriorWallOverlay;

    void SetDefaults();
    // Empty names count as not loaded.
    void Clear();
    bool IsLoaded() const { return !m_Footpath.empty(); }
    // "footpath_texture" and "grass_texture" of a live object, each keeping
    // the current name when absent; nothing for any other object.
    void ReadFrom(const serialization::Object& object);
};

} // namespace qf::app
