// The live-event timetable: its per-tick step, its step when a scene loads,
// and whether a live-event actor may approach a person now. The live-events
// work builds the steps (until then they do nothing); the answer to actors is
// set by its owner.
#pragma once

namespace qf::app {

class ZebObject;

class TimeTabler {
public:
    static TimeTabler* Get();

    void UpdateGameTick(int ms) { (void)ms; }
    void OnSceneLoad() {}
    // False with no actor.
    bool CanSpawnEventActor(ZebObject* actor) const { return actor != nullptr && m_ActorsMaySpawn; }
    void SetActorsMaySpawn(bool maySpawn) { m_ActorsMaySpawn = maySpawn; }

private:
    bool m_ActorsMaySpawn = true;
};

} // namespace qf::app
