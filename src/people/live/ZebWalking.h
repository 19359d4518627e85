// A person's walks: the walk phase's set-up of the path follower (the
// person's PathfindComponent), the walking state with the animations and
// actions the path asks for, gait and speed, redirects, re-planning,
// reachability and leaving the lot. It keeps the gait chosen for the walk
// and what the walk still has to do before it goes on.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

namespace qf::app {

class ISceneGame;
class MapObject;
class ZebObject;
struct Tile;

class ZebWalking {
public:
    // The person is reached through its public members only; the scene is
    // the person's own (null for a person outside a scene).
    ZebWalking(ZebObject& person, ISceneGame* scene);

    // Starts the walk of the current walk phase towards an interest point of
    // target, or towards point without one.
    void ZebWalkTo(MapObject* target, const Vectormath::Aos::Point3& point);
    // The walking state's frame.
    void ZebUpdateWalking(int frameMS);
    float GetMovementSpeed() const;
    // Chooses the gait of the walk and tells the path follower its pace.
    void SelectMovementAnim();
    Symbol GetMovementAnim(int walkSpeedFlag) const;
    int GetZebPathFlags() const;
    void StartOneShotMovementAnim(const Symbol& anim);
    void RedirectPath(const Tile& tile);
    void InvalidatePathfinding();
    void SetWalkToMarkerVisible(bool show);
    bool ZebCanWalkTo(const Vectormath::Aos::Point3& point) const;
    bool ZebCanWalkTo(MapObject* object) const;
    // Sends the person off the lot through one of the house's exits.
    void QueueLeaveArea(const Symbol& destination);

    // The gait the walk plays; set also to ask the speed of another.
    const Symbol& GetCurrentMovementAnim() const { return m_MovementAnim; }
    void SetCurrentMovementAnim(const Symbol& anim) { m_MovementAnim = anim; }
    // Where the walk's target object stood when the walk began.
    const Vectormath::Aos::Point3& GetWalkTargetPos() const { return m_WalkTargetPos; }
    // The walk stopped to undress before jumping into the pool and plays
    // the spin change when it goes on.
    bool IsSpinChangeBeforeJumpIn() const { return m_SpinChangeBeforeJumpIn; }

private:
    // The walk has arrived: faces the target and ends the phase, or waits
    // for the target when it is taken.
    void EndZebWalk();
    // The facing of the follower's direction. The direction changes only at
    // the path's nodes, so the last one asked and its facing are kept.
    int FacingOfDirection(int x, int z);

    ZebObject& m_Person;
    ISceneGame* m_Scene;
    Vectormath::Aos::Point3 m_WalkTargetPos{0.0f, 0.0f, 0.0f};
    Symbol m_MovementAnim;
    Symbol m_OneShotMovementAnim;
    bool m_SpinChangeBeforeJumpIn = false;
    bool m_DirectionFacingKept = false;
    int m_DirectionX = 0;
    int m_DirectionZ = 0;
    int m_DirectionFacing = 0;
};

} // namespace qf::app
