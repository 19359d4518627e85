// A traffic light at a crossing of the town map's roads, as a placed object
// of the scene: the road helper switches it between red, green and yellow.
#pragma once

#include "world/live/MapObject.h"

namespace qf::app {

class ISceneGame;

class TrafficLightObject : public MapObject {
public:
    // The light states SetLightStateTo takes.
    static constexpr int kRed = 0;
    static constexpr int kGreen = 1;
    static constexpr int kYellow = 2;
    // The pose (milliseconds into the state's clip) a light shows.
    static constexpr int kPoseMs = 90;

    TrafficLightObject(ISceneGame* scene, const Symbol& type) : MapObject(type, Symbol()), m_Scene(scene) {}
    ~TrafficLightObject() override = default;

    ISceneGame* GetScene() const { return m_Scene; }

    // Gives the model appearances of its own (each light shows its own
    // colour) and binds its animation player to the model.
    void Init(const Symbol& type, const Point3& position, int facing, const Symbol& id) override;
    // 0 red, 1 green, 2 yellow; other values do nothing.
    void SetLightStateTo(int state);
    // The clip advances by 1 ms whatever the frame time, so that the light
    // keeps the pose SetLightStateTo chose.
    void Update(int ms) override;
    void UpdateGameTick(int ms) override { (void)ms; }
    // The state last set; -1 before the first.
    int GetLightState() const { return m_LightState; }

private:
    ISceneGame* m_Scene;
    int m_LightState = -1;
};

} // namespace qf::app
