// The lot textures' defaults and their overrides from a footpath's data.
#include "savegame/HouseTextures.h"

#include "qf/serialization/Object.h"

namespace qf::app {

// Fills the names in two steps: SetDefaults writes all five, then ReadFrom replaces footpath and
// grass, passing the current name as the fallback, so defaults set after it would overwrite what
// the data gave.
void HouseTextures::SetDefaults()
{
    m_Footpath = "texture_housemap_player.m3g";
    m_Grass = "texture_centralpark_grass.m3g";
    m_AtticFloor = "texture_atic_floor.m3g";
    m_AtticWalls = "texture_atic_walls.m3g";
    m_ExteriorWallOverlay = "texture_wall_exterior_overlay.m3g";
}

void HouseTextures::Clear()
{
    *this = HouseTextures();
}

void HouseTextures::ReadFrom(const serialization::Object& object)
{
    if (!object.IsValid())
        return;
    m_Footpath = object.Get<CString>("footpath_texture", m_Footpath);
    m_Grass = object.Get<CString>("grass_texture", m_Grass);
}

} // namespace qf::app
