// Turns a placed object a quarter turn about its centre tile: the offsets
// from the centre tile swap, so a footprint anchored at one corner stays
// centred when its width and depth swap. The objects on a benchtop supplier
// turn with it.
#pragma once

#include "buildmode/live/actions/ActionAlterObject.h"

namespace qf::app {

class ActionRotateObject : public ActionAlterObject {
public:
    ActionRotateObject(BuildMode* buildMode, MapObject* object);
    ~ActionRotateObject() override;

    void Perform() override;
    void Rollback() override;

    const Tile& GetFromTile() const { return m_FromTile; }
    const Tile& GetToTile() const { return m_ToTile; }
    int32_t GetFromFacing() const { return m_FromFacing; }
    int32_t GetToFacing() const { return m_ToFacing; }

private:
    void PerformInternal(const Tile& fromTile, int32_t fromFacing, const Tile& toTile, int32_t toFacing,
                         int32_t turnSlots);

    Symbol m_Type;
    Tile m_FromTile;
    Tile m_ToTile;
    int32_t m_FromFacing = 0;
    int32_t m_ToFacing = 0;
};

} // namespace qf::app
