// A person's walks: the walk phase's set-up, the per-frame walking state,
// gait and speed, redirects and reachability. Neutral until the movement
// work: a walk ends at once where the person stands.
#include "people/live/ZebObject.h"

#include "people/live/PathfindComponent.h"

namespace qf::app {

void ZebObject::ZebWalkTo(MapObject* target, const Point3& point)
{
    (void)target;
    (void)point;
    EndZebWalk();
}

void ZebObject::ZebUpdateWalking(int frameMS) { (void)frameMS; }

void ZebObject::EndZebWalk() { EndZebPhase(false); }

float ZebObject::GetMovementSpeed() const { return 0.0f; }

void ZebObject::SelectMovementAnim() { m_MovementAnim = Symbol(ANIM_WALK); }

Symbol ZebObject::GetMovementAnim(int walkSpeedFlag) const
{
    (void)walkSpeedFlag;
    return Symbol(ANIM_WALK);
}

int ZebObject::GetZebPathFlags() const { return 0; }

void ZebObject::StartOneShotMovementAnim(const Symbol& anim)
{
    SetAnimation(anim, false);
    m_OneShotMovementAnim = anim;
}

void ZebObject::RedirectPath(const Tile& tile) { (void)tile; }
void ZebObject::InvalidatePathfinding() {}
void ZebObject::SetWalkToMarkerVisible(bool show) { (void)show; }

bool ZebObject::ZebCanWalkTo(const Point3& point) const
{
    (void)point;
    return true;
}

bool ZebObject::ZebCanWalkTo(MapObject* object) const
{
    (void)object;
    return true;
}

void ZebObject::QueueLeaveArea(const Symbol& destination) { (void)destination; }

} // namespace qf::app
