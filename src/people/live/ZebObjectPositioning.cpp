// Where a person stands and which way it faces: interest-point placement,
// turns and the clear-direction searches. Neutral until the positioning
// work: a person is moved and faced at once.
#include "people/live/ZebObject.h"

namespace qf::app {

// SetPos has returned before SetFacing runs. Neither argument is range-checked here, so the caller
// has to pass a usable position and facing.
void ZebObject::Reposition(const Point3& position, int facing)
{
    SetPos(position);
    SetFacing(facing);
}

void ZebObject::SnapToWalkableLocation() {}

// A false result comes with position and facing left as they were, so a caller can't assume the
// person now stands at the interest point.
bool ZebObject::RepositionFromInterestPoint(const Tile& relative, int ipFacing, MapObject* object, bool entering)
{
    (void)relative;
    (void)ipFacing;
    (void)object;
    (void)entering;
    return false;
}

bool ZebObject::RepositionFromIPOffsetOrigin(const Point3& offsetBase, int facing, MapObject* object, bool entering)
{
    (void)offsetBase;
    (void)facing;
    (void)object;
    (void)entering;
    return false;
}

void ZebObject::RepositionForUpHigh() {}
void ZebObject::RepositionToObject(MapObject* object) { (void)object; }
void ZebObject::SnapFacingAngle() {}
void ZebObject::UpdateFacing(int frameMS) { (void)frameMS; }
void ZebObject::UpdateInterpolatedTurn(int frameMS) { (void)frameMS; }
bool ZebObject::StartAnimatedTurn() { return false; }
void ZebObject::ZebUpdateFacingAnimation(int frameMS) { (void)frameMS; }

bool ZebObject::SetFacingFromSpecificInterestPoint(MapObject* object, int slot)
{
    (void)object;
    (void)slot;
    return false;
}

bool ZebObject::SetFacingFromInterestPointSpecialCase(MapObject* object)
{
    (void)object;
    return false;
}

bool ZebObject::SetFacingFromInterestPoint(MapObject* object)
{
    (void)object;
    return false;
}

int ZebObject::GetClearPathLength(const Tile& from, const Tile& to) const
{
    (void)from;
    (void)to;
    return 0;
}

int ZebObject::GetClearFrisbeeThrowDir(int& length) const
{
    // Written on every call, so a caller's uninitialised variable ends up as 0.
    length = 0;
    // The direction is just the current facing; only the length of 0 tells the caller that no
    // clear stretch was measured.
    return GetFacing();
}

int ZebObject::GetClearFacingDir(bool allowDiagonal) const
{
    (void)allowDiagonal;
    // Unlike the throw direction above, this is no facing, so test for -1 before passing it to
    // SetFacing.
    return -1;
}

} // namespace qf::app
