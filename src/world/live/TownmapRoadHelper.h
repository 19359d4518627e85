// The town map's roads with their cars and traffic lights, which the world
// owns: lanes and intersections derived from the painted driving area, the
// per-tile car position values that cars and red lights share, the lights'
// phase cycle, and spawning the cars.
#pragma once

#include "vectormath/Point3.h"

#include <cstdint>
#include <vector>

namespace m3g {
class Group;
}

namespace m3g {
class Group;
}

namespace qf::app {

class AttributeLayer;
class TownCarObject;
class TrafficLightObject;
class ZebObject;
class ZebWorld;

class TownmapRoadHelper {
public:
    using Point3 = Vectormath::Aos::Point3;

    // One intersection block: its stop tiles (town tile coordinates), the
    // lights facing along x (A) and along z (B), the number of directions
    // leading to another intersection, and its light phase.
    struct Intersection {
        Point3 m_StopA1{0.0f, 0.0f, 0.0f};
        Point3 m_StopA2{0.0f, 0.0f, 0.0f};
        Point3 m_StopB1{0.0f, 0.0f, 0.0f};
        Point3 m_StopB2{0.0f, 0.0f, 0.0f};
        TrafficLightObject* m_LightA1 = nullptr;
        TrafficLightObject* m_LightA2 = nullptr;
        TrafficLightObject* m_LightB1 = nullptr;
        TrafficLightObject* m_LightB2 = nullptr;
        int32_t m_ExitCount = 0;
        float m_Timer = 0.0f;
        int32_t m_Phase = 0;
    };

    // The exit table's size: a town has at most this many intersections.
    static constexpr int kMaxIntersections = 35;
    // Exit bits of an intersection.
    static constexpr int kExitPosZ = 1;
    static constexpr int kExitNegZ = 2;
    static constexpr int kExitPosX = 4;
    static constexpr int kExitNegX = 8;
    // Cars spawned at most, and what one red light adds to a stop tile.
    static constexpr int kMaxTownCars = 20;
    static constexpr int kRedLightMark = 15;

    explicit TownmapRoadHelper(ZebWorld* world = nullptr);
    virtual ~TownmapRoadHelper() = default;

    // Rebuilds the lanes, intersections and exit masks from the storey-0
    // layer's road area (0x400). Null does nothing.
    virtual void CalculateRoad(AttributeLayer* layer);
    // Empties the car list and clears every position value.
    void InitTownCars();
    void ClearAllTownCarPositionValues();
    // Zebs out driving get their cars first, then random cars up to the
    // population's density, 20 in all.
    void SpawnTownCars();
    // A light at every locator 00 to 40 under the root, attached to the
    // nearest intersection; then the stop tiles of each direction that
    // starts red are marked.
    void SpawnTrafficLights(::m3g::Group* root);
    virtual void UpdateTrafficLights(int32_t ms);
    // The car density for a population, from "/published/data/traffic.sb".
    int GetTownCarCount(int zebCount) const;
    // A random lane-centre tile away from intersections, its centre and the
    // lane's facing; false (facing 0, the origin) when none qualified.
    bool FindRandomRoadPositionOnMap(int& facing, Point3& position) const;

    int GetTownCarPositionValue(int x, int z) const;
    void IncrementTownCarPositionValue(int x, int z, int n);
    void DecrementTownCarPositionValue(int x, int z, int n);
    // The storey-0 attribute of town tile (x, z).
    uint32_t GetAttribute(int x, int z) const;
    // The storey-0 layer those read and write (null without one), and the
    // same two reads from it: a car that reads many tiles in one update looks
    // the layer up once, while nothing can replace it.
    AttributeLayer* GetLayer() const;
    static int PositionValueOf(const AttributeLayer* layer, int x, int z);
    static uint32_t AttributeOf(const AttributeLayer* layer, int x, int z);

    TownCarObject* GetTownCarWithZebIn(ZebObject* zeb) const;
    void RemoveTownCarWithZebInside(ZebObject* zeb);

    ZebWorld* GetWorld() const { return m_World; }
    void SetWorld(ZebWorld* world) { m_World = world; }
    const std::vector<Point3>& GetIntersectionCentres() const { return m_IntersectionCentres; }
    const int32_t* GetIntersectionExits() const { return m_IntersectionExits; }
    const std::vector<Intersection>& GetIntersections() const { return m_Intersections; }
    std::vector<Intersection>& GetIntersections() { return m_Intersections; }
    const std::vector<TownCarObject*>& GetCars() const { return m_Cars; }
    // Lists a car the helper drives (spawning does this itself).
    void AddCar(TownCarObject* car) { m_Cars.push_back(car); }

private:
    // Whether x + 200 z + 22115 lies in the position values' range.
    static bool PositionValueInBounds(int x, int z);
    void AddToPositionValue(int x, int z, int64_t n);
    void MarkStopTiles(const Point3& a, const Point3& b, int n);

    std::vector<Point3> m_IntersectionCentres;
    int32_t m_IntersectionExits[kMaxIntersections] = {};
    ZebWorld* m_World;
    std::vector<Intersection> m_Intersections;
    // Plain pointers: the scene owns the cars, and every preparation of
    // the town rebuilds the list.
    std::vector<TownCarObject*> m_Cars;
};

} // namespace qf::app
