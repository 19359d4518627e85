// Gives a room's walls or floor, or the whole house's outer walls or roof, a
// new surface as an undoable step; undoing it paints the surface the part had
// when the step was made back on.
#pragma once

#include "buildmode/live/BuildModeHistory.h"
#include "symbols/ZebSymbol.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <memory>

namespace qf::app {

class Room;

class ActionRepaint : public BuildModeHistory::Action {
public:
    // The whole house: its outer walls (the two wall types) or its roof.
    ActionRepaint(BuildMode* buildMode, const Symbol& surface, int32_t surfaceType);
    // One room: its floor or its walls; a null room is the whole house.
    ActionRepaint(BuildMode* buildMode, const std::shared_ptr<Room>& room, const Symbol& surface,
                  int32_t surfaceType);
    ~ActionRepaint() override;

    void Perform() override;
    // Paints the previous surface back on; the cost becomes that repaint's.
    void Rollback() override;
    const std::wstring* GetTelemetryID() const override;
    // A free-item token for the surface makes the step free.
    Symbol GetFreeTokenID() const override { return m_Surface; }

    // The tile of the repainted room's first corner; Tile::NotSet's x and z
    // on storey 0 for the whole house.
    const Tile& GetTile() const { return m_Tile; }
    const Symbol& GetSurface() const { return m_Surface; }
    const Symbol& GetPreviousSurface() const { return m_PreviousSurface; }
    int32_t GetSurfaceType() const { return m_SurfaceType; }
    bool IsHouseWide() const;

private:
    Tile m_Tile;
    Symbol m_Surface;
    Symbol m_PreviousSurface;
    int32_t m_SurfaceType = 0;
};

} // namespace qf::app
