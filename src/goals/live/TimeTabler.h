// The live-event timetable: its per-tick step, its step when a scene loads,
// and whether a live-event actor may approach a person now. It records its
// calls; the answer to actors is set by its owner.
#pragma once

namespace qf::app {

class ZebObject;

class TimeTabler {
public:
    static TimeTabler* Get();

    void UpdateGameTick(int ms)
    {
        ++m_TickCount;
        m_LastTickMs = ms;
    }
    void OnSceneLoad() { ++m_SceneLoadCount; }
    // False with no actor.
    bool CanSpawnEventActor(ZebObject* actor) const { return actor != nullptr && m_ActorsMaySpawn; }
    void SetActorsMaySpawn(bool maySpawn) { m_ActorsMaySpawn = maySpawn; }

    int GetTickCount() const { return m_TickCount; }
    int GetLastTickMs() const { return m_LastTickMs; }
    int GetSceneLoadCount() const { return m_SceneLoadCount; }
    void Reset() { *this = TimeTabler(); }

private:
    int m_TickCount = 0;
    int m_LastTickMs = 0;
    int m_SceneLoadCount = 0;
    bool m_ActorsMaySpawn = true;
};

} // namespace qf::app
