// Where a person stands and which way it faces: moving with the rooms'
// lists of people kept right, placement at and away from an object's
// interest point, the eased and animated turns, facing an object, and the
// searches for a clear line or direction around the person. The eased
// facing angle is the person's own field, which its turns move.
#pragma once

#include "vectormath/Point3.h"

namespace qf::app {

class MapObject;
class ZebObject;
struct Tile;

class ZebPositioning {
public:
    // The person is reached through its public members only.
    explicit ZebPositioning(ZebObject& person);

    // ---- Moving ----
    // Moves the person to the position with the facing, keeping the rooms'
    // lists of people right.
    void Reposition(const Vectormath::Aos::Point3& position, int facing);
    void SnapToWalkableLocation();
    bool RepositionFromInterestPoint(const Tile& relative, int ipFacing, MapObject* object, bool entering);
    bool RepositionFromIPOffsetOrigin(const Vectormath::Aos::Point3& offsetBase, int facing, MapObject* object,
                                      bool entering);
    void RepositionForUpHigh();
    void RepositionToObject(MapObject* object);

    // ---- The facing angle ----
    // The override angle while one is active, else the eased facing angle.
    float GetFacingAngle() const;
    void SnapFacingAngle();
    // Eases the angle towards the facing, or towards where a turn animation
    // will end.
    void UpdateFacing(int frameMS);
    void UpdateInterpolatedTurn(int frameMS);
    // Plays a turn animation for a turn too wide to ease; false when none
    // is needed or the model has none.
    bool StartAnimatedTurn();
    void ZebUpdateFacingAnimation(int frameMS);

    // ---- Facing an object ----
    bool SetFacingFromSpecificInterestPoint(MapObject* object, int slot);
    bool SetFacingFromInterestPoint(MapObject* object);

    // ---- Clear lines and directions ----
    // The length in steps of the clear line from one tile towards the
    // other: the steps before the first that cannot be walked, or the whole
    // line when it reaches the other; 0 on another storey or for a line
    // longer than the longest followed.
    int GetClearPathLength(const Tile& from, const Tile& to) const;
    // A facing, and the clear length in tiles.
    int GetClearFrisbeeThrowDir(int& length) const;
    // A facing, or -1.
    int GetClearFacingDir(bool allowDiagonal) const;

private:
    // Stairs: the first interest point other than an exit that can be
    // faced.
    bool SetFacingFromInterestPointSpecialCase(MapObject* object);

    ZebObject& m_Person;
};

} // namespace qf::app
