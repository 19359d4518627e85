// A person's path follower: it plans a path of tiles through the world's
// search, marks the tiles ahead with the walker's intention to pass and its
// destination with a reservation, waits at an occupied tile and then pushes
// through, and moves the position along the tile centres, carrying leftover
// distance round corners. It knows nothing of actions or animations: the
// person sets it up, updates it while walking and reads its state.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "vectormath/Vector3.h"
#include "worldgrid/Tile.h"

#include <cstdint>
#include <vector>

namespace qf {
class SpriteGraphics;
}

namespace qf::app {

class ZebObject;
class ZebWorld;

class PathfindComponent {
public:
    using Point3 = Vectormath::Aos::Point3;
    using Vector3 = Vectormath::Aos::Vector3;

    enum State : int32_t {
        kStateIdle = 0,
        kStateMoving = 1,
        kStateBlocked = 2,
        kStateNoPath = 3,
    };

    // The two path flags the follower reads itself; the search reads all.
    static constexpr int kPathFlagPlanInPlace = 0x200;
    static constexpr int kPathFlagIgnoreOccupied = 0x800;

    // A tile of the path still to reach.
    struct PathNode {
        Tile m_Tile = Tile::NotSet;
        // What this node currently adds to its tile's intention count.
        int32_t m_Intention = 0;
        // Empty, an animation, or an action whose text begins with
        // "ACTION_".
        Symbol m_Annotation;
        // The save id of the object the annotation's action uses.
        int32_t m_UseObjectId = 0;
    };

    PathfindComponent(ZebWorld* world, ZebObject* person);
    // Frees the path only: the marks stay with the tiles until Cancel.
    ~PathfindComponent();
    PathfindComponent(const PathfindComponent&) = delete;
    PathfindComponent& operator=(const PathfindComponent&) = delete;

    ZebWorld* GetWorld() const { return m_World; }
    ZebObject* GetPerson() const { return m_Person; }

    // A path planned with other flags is planned again at the next update.
    void SetPathFlags(int flags) { m_PathFlags = flags; }
    void Repath() { m_PathValid = false; }
    void SetIgnoreOccupiedDest(bool ignore) { m_IgnoreOccupiedDest = ignore; }
    // The animation's root motion gives the next step instead of the speed.
    void SetOffsetLocatorVector(const Vector3& v);
    // Also decides over how many nodes the intention marks spread.
    void SetSpeed(float speed);
    // Both do nothing while the point stays in the stored point's tile.
    void SetPosition(const Point3& p);
    void SetDestination(const Point3& p);
    // Plans when the path is invalid or was planned with other flags.
    void UpdatePath();
    void CreatePath();
    void UpdateIntention();
    void BeginNode(bool invalidateWhenBlocked, bool ignoreOccupiedWhenLast);
    // One frame of following.
    void Update(float elapsedMs);
    // Stops at the next tile centre.
    void Interrupt();
    // Stops now and gives back every mark and the reservation.
    void Cancel();

    // False on an empty path; otherwise the first node's tile (true), its
    // annotation (true when not empty), its use-object id (true when set).
    bool GetNextTile(Tile& tile) const;
    bool GetPathAnnotation(Symbol& annotation) const;
    bool GetPathUseObject(int& id) const;
    // A 1 x 1 rectangle at (x, z) for each node on the storey.
    void DebugDrawPath(SpriteGraphics& graphics, int storey) const;

    const std::vector<PathNode>& GetPath() const { return m_Path; }

    // Read by the person directly.
    int32_t m_State = kStateIdle;
    // From the position to the centre of the next node, not normalised.
    Vector3 m_Direction{0.0f, 0.0f, -1.0f};
    Point3 m_Position{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Point3 m_Destination{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float m_Speed = 1.0f;
    int32_t m_PlannedFlags = 0;
    int32_t m_PathFlags = 0;
    float m_LocatorStep = 0.0f;
    bool m_LocatorStepPending = false;
    int32_t m_IntentionSteps = 5;
    bool m_PathValid = false;
    int32_t m_BlockedTime = 0;
    int32_t m_IgnoreBlockingCount = 0;
    bool m_HoldsReservation = false;
    bool m_IgnoreOccupiedDest = false;

private:
    // Takes the node's amount off its tile's intention count.
    void RemoveMark(PathNode& node);
    void ClearPath();
    void ReleaseReservation();
    bool IsNodeOccupied(const PathNode& node) const;
    static Point3 NodeCentre(const PathNode& node);

    ZebWorld* m_World;
    ZebObject* m_Person;
    std::vector<PathNode> m_Path;
};

} // namespace qf::app
