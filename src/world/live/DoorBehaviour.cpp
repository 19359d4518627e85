// How a door opens and closes for the people passing through it.
#include "world/live/DoorBehaviour.h"

#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"

#include <algorithm>

namespace qf::app {

namespace {

// Runs a door as a small state machine fed by the traffic and occupancy of the tiles around it.
// Update reads the door's own row of tiles and the row in front, decides whether to leave a
// resting pose, and advances a clip under way until it ends. StateTransition shows the result:
// resting states jump to the end of a clip, moving states start one. A full cycle is 0, 3, 1, 5, 0
// forward or 0, 4, 2, 6, 0 backward.
struct DoorSymbols {
    Symbol AnimDoorOpen { "ANIM_DOOR_OPEN" };
    Symbol AnimDoorOpenBackward { "ANIM_DOOR_OPEN_BACKWARD" };
    Symbol AnimDoorClose { "ANIM_DOOR_CLOSE" };
    Symbol AnimDoorCloseBackward { "ANIM_DOOR_CLOSE_BACKWARD" };
};

const DoorSymbols& DoorNames()
{
    static const DoorSymbols s_Names;
    return s_Names;
}

// The traffic and occupancy counts of a row of tiles.
struct DoorSide {
    int32_t m_Traffic = 0;
    bool m_Occupied = false;
};

DoorSide ReadDoorSide(const ZebWorld* world, const Tile* tiles, int count)
{
    DoorSide side;
    // Without a world both sides read as empty, so a closed door stays shut and an open one
    // closes.
    if (world == nullptr)
        return side;
    for (int i = 0; i < count; ++i) {
        const uint32_t word = world->GetAttribute(tiles[i]);
        // The shift brings the masked traffic bits down to a plain number: a field of 3 << 15 adds
        // 3 to the row's sum.
        side.m_Traffic += int32_t((word & ATTRIB_TRAFFIC_COUNT) >> 15);
        side.m_Occupied = side.m_Occupied || (word & ATTRIB_OCCUPANCY_COUNT) != 0;
    }
    return side;
}

// A door wider than this many tiles reads only this many.
constexpr int kMaxDoorWidth = 16;

// Traffic at which a door counts as busy.
constexpr int32_t kDoorBusyTraffic = 5;

} // namespace

void DoorBehaviour::StateTransition(int state)
{
    const DoorSymbols& n = DoorNames();
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    switch (state) {
    case 0:
        m_Object.JumpAnimToEnd(n.AnimDoorClose);
        m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagOn);
        break;
    case 1:
        m_Object.JumpAnimToEnd(n.AnimDoorOpen);
        m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagOn);
        break;
    case 2:
        m_Object.JumpAnimToEnd(n.AnimDoorOpenBackward);
        m_Object.SetRuntimeFlag(MapObject::kRuntimeFlagOn);
        break;
    // The moving states leave the on flag alone: an opening door gets it on reaching state 1 or 2,
    // and a closing door keeps it until state 0.
    case 3:
        m_Object.SetAnim3D(n.AnimDoorOpen, false);
        break;
    case 4:
        m_Object.SetAnim3D(n.AnimDoorOpenBackward, false);
        break;
    case 5:
        m_Object.SetAnim3D(n.AnimDoorClose, false);
        break;
    case 6:
        m_Object.SetAnim3D(n.AnimDoorCloseBackward, false);
        break;
    default:
        break;
    }
}

void DoorBehaviour::Update(int dtMs)
{
    // The door's own tiles run across its facing; the front tiles lie one
    // step ahead of them.
    int32_t width = 1;
    int32_t depth = 1;
    m_Object.GetTypeFootprintSize(width, depth);
    const int facing = m_Object.GetFacing();
    // The cap keeps the loop below within the two fixed arrays.
    const int count = std::min<int32_t>(width, kMaxDoorWidth);
    const int stepX = Facing::GetFacingOffsetWrongX(0, -1, facing);
    const int stepZ = Facing::GetFacingOffsetWrongZ(0, 1, facing);
    const int frontX = Facing::GetOffsetX(facing);
    const int frontZ = Facing::GetOffsetZ(facing);
    const Tile own = m_Object.GetTilePosition();
    Tile tilesA[kMaxDoorWidth];
    Tile tilesB[kMaxDoorWidth];
    for (int i = 0; i < count; ++i) {
        // For a width of 2 at tile (5, 5), with a step of (1, 0) and a front offset of (0, 1), row
        // A is (5, 5) and (6, 5), and row B is (5, 6) and (6, 6).
        tilesA[i] = Tile(own.m_X + i * stepX, own.m_Z + i * stepZ, own.m_Floor);
        tilesB[i] = Tile(tilesA[i].m_X + frontX, tilesA[i].m_Z + frontZ, own.m_Floor);
    }
    const ZebWorld* world = m_Object.GetZebWorld();
    const DoorSide a = ReadDoorSide(world, tilesA, count);
    const DoorSide b = ReadDoorSide(world, tilesB, count);

    bool busy = false;
    // Busy needs some traffic or occupancy on both sides as well as the threshold on one: 6
    // against a wholly empty side is not busy, 6 against 1 is.
    if (!((a.m_Traffic == 0 && !a.m_Occupied) || (b.m_Traffic == 0 && !b.m_Occupied)))
        busy = a.m_Traffic >= kDoorBusyTraffic || b.m_Traffic >= kDoorBusyTraffic;

    const int current = m_Object.GetStateNumber();
    switch (current) {
    case 0:
        if (busy) {
            // An occupied front row decides first, then an occupied own row, then the heavier
            // traffic, with a tie going forward. With neither row occupied, 2 on the own row and 6
            // in front open the door forward.
            const bool forward = b.m_Occupied || (!a.m_Occupied && a.m_Traffic <= b.m_Traffic);
            m_Object.StateTransition(forward ? 3 : 4);
        }
        break;
    case 1:
    case 2: {
        // The near side is the door's own row after opening forward and the front row after
        // opening backward. One count of traffic there does not hold the door open, but an
        // occupied tile does.
        const DoorSide& near = current == 1 ? a : b;
        if (!near.m_Occupied && !busy && near.m_Traffic <= 1)
            m_Object.StateTransition(current == 1 ? 5 : 6);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        m_Object.UpdateAnim3D(2 * dtMs);
        if (!m_Object.IsModelAnimating()) {
            // The clip's triggers may have moved the state on.
            const int played = m_Object.GetStateNumber();
            // An opening clip ends in its own open pose, 3 in 1 and 4 in 2; any other state ends
            // closed.
            m_Object.StateTransition(played == 3 ? 1 : played == 4 ? 2 : 0);
        }
        break;
    default:
        break;
    }
}

} // namespace qf::app
