// A car that drives the town map's roads, as a placed object of the scene:
// it follows a route of tile centres along its lane, slows and stops for the
// cars and red lights ahead, turns at intersections by their exit masks, and
// carries a Zeb out driving with a marker gem and reward bubbles.
#pragma once

#include "world/live/MapObject.h"

#include <memory>
#include <vector>

namespace m3g {
class Node;
}

namespace qf::app {

class IPlacedObjectScene;
class ISceneGame;
class Moodgem;
class ObjectType;
class ZebObject;

class TownCarObject : public MapObject {
public:
    // A new route's length: waypoint 0, at most 9 steps through an
    // intersection and 120 straight steps.
    static constexpr int kRouteLength = 130;
    static constexpr int kMaxJunctionSteps = 9;
    static constexpr int kStraightSteps = 120;

    TownCarObject(ISceneGame* scene, const Symbol& type);
    ~TownCarObject() override;

    ISceneGame* GetScene() const { return m_Scene; }
    // The car's scene as placed objects reach it, as for a person: its own
    // scene when that scene places objects, else the registered scene (a car
    // made without one); null while no scene is registered.
    IPlacedObjectScene* GetPlacedObjectScene() const;
    // The person riding in the car; null for an empty car. Not owned: the
    // person leaves the car before it goes.
    ZebObject* GetZeb() const { return m_ZebInside; }
    void SetZeb(ZebObject* zeb) { m_ZebInside = zeb; }
    // Seats the Zeb and shows the marker gem over the car.
    void SetZebInside(ZebObject* zeb);

    void Init(const Symbol& type, const Point3& position, int facing, const Symbol& id) override;
    void Update(int ms) override;
    void UpdateGameTick(int ms) override;

    // At rest on its own position with no route.
    void ResetCar();
    // Marks the car's tile as holding one more car.
    void CreateCarFootprint();
    // A new route from the car's tile: on along its direction, or (unless
    // keepDirection) through the nearest intersection to a random exit.
    void GetNewDest(bool keepDirection);
    void UpdateMoving(int ms);
    void UpdateWheels();
    // The reward bubble's tap: a reward drawn for the car's type, paid and
    // shown as a floating value at the position.
    static void OnCarPrizeTap(const ObjectType* type, Point3 position);

    const Point3& GetTarget() const { return m_Target; }
    const std::vector<Point3>& GetRoute() const { return m_Route; }
    int GetRouteIndex() const { return m_RouteIndex; }
    bool IsAtJunction() const { return m_AtJunction; }
    float GetSpeed() const { return m_Speed; }
    bool IsMoving() const { return m_Moving != 0; }
    ::m3g::Node* GetHeadlights() const { return m_Headlights; }
    const std::vector<::m3g::Node*>& GetWheels() const { return m_Wheels; }
    int GetWheelFrame() const { return m_WheelFrame; }
    Moodgem* GetMoodgem() const { return m_Moodgem.get(); }
    int GetPrizeTimer() const { return m_PrizeTimer; }

private:
    // Reappears at a random road position and drives on in its direction.
    void Respawn();

    ISceneGame* m_Scene;
    IPlacedObjectScene* m_PlacedScene;
    Point3 m_Target{0.0f, 0.0f, 0.0f};
    std::vector<Point3> m_Route;
    // The tiles of the route's waypoints, so that the speed rules read the
    // position values ahead without converting positions every frame.
    std::vector<Tile> m_RouteTiles;
    int m_RouteIndex = 0;
    bool m_AtJunction = false;
    float m_Speed = 0.0f;
    int m_Moving = 0;
    ::m3g::Node* m_Headlights = nullptr;
    std::vector<::m3g::Node*> m_Wheels;
    int m_HeadlightCountdown = 0;
    bool m_WasNight = false;
    int m_WheelFrame = 0;
    int m_WheelAccumulator = 0;
    ZebObject* m_ZebInside = nullptr;
    std::unique_ptr<Moodgem> m_Moodgem;
    int m_PrizeTimer = 0;
};

} // namespace qf::app
