// The town map's roads with their cars and traffic lights, which the world
// owns. A stand-in that only counts the time its lights were advanced by.
#pragma once

#include <cstdint>

namespace m3g {
class Group;
}

namespace qf::app {

class AttributeLayer;

class TownmapRoadHelper {
public:
    virtual ~TownmapRoadHelper() = default;

    // Derives the lanes and intersections from the ground layer's road
    // tiles; the town roads work fills it, until then the layer stays as
    // painted.
    virtual void CalculateRoad(AttributeLayer* layer) { (void)layer; }

    virtual void UpdateTrafficLights(int32_t ms)
    {
        m_TrafficLightMs += ms;
        ++m_TrafficLightUpdates;
    }
    // ---- What town-map preparation calls; built with the town's roads and
    // cars ----
    virtual void InitTownCars() {}
    virtual void SpawnTownCars() {}
    virtual void SpawnTrafficLights(::m3g::Group* scene) { (void)scene; }
    int64_t GetTrafficLightMs() const { return m_TrafficLightMs; }
    int GetTrafficLightUpdateCount() const { return m_TrafficLightUpdates; }

private:
    int64_t m_TrafficLightMs = 0;
    int m_TrafficLightUpdates = 0;
};

} // namespace qf::app
