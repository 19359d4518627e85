// The scene's needs: every motive refilled for one person or for everybody,
// and the sea-sickness a shake of the device brings on, which lasts
// SceneGame::kSeaSicknessMs after the last shake.
#pragma once

#include "app/SceneZebRegistry.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <functional>

namespace qf::app {

class AppEngine;
class ZebObject;

class SceneNeeds {
public:
    using ZebRegistry = SceneZebRegistry<ZebObject, qf::Ref<ZebObject>>;
    // The engine of the scene (null for none).
    using EngineOfScene = std::function<AppEngine*()>;

    // `zebs` is the scene's Zeb map; `startSeaSicknessAll` is what a shake
    // does to the people of the lot (the scene's StartSeaSicknessAll).
    SceneNeeds(const ZebRegistry& zebs, EngineOfScene engine, std::function<void()> startSeaSicknessAll);

    // Every motive of the game at its maximum on the person.
    static void MaxMotives(ZebObject* zeb);
    // Every person of the Zeb map, in the lot or not, gets each motive its
    // record has at the maximum and is inspired when next placed; then a
    // save is asked for.
    void MaxMotivesForAll();

    // The frame's step: the sea-sickness wears off with time; a shake starts
    // it for everybody, with the timer of the previous shake still set while
    // they are told, and restarts the timer. Most frames have nobody
    // sea-sick and no shake, and do only the two checks, inline.
    void UpdateSeaSickness(int32_t ms, bool shaken)
    {
        if (m_SeaSicknessActive || shaken)
            StepSeaSickness(ms, shaken);
    }
    // A shake: sea-sick people vomit (unless the previous shake was within
    // 500 ms), everybody else in the lot becomes sea-sick if able.
    void StartSeaSicknessAll();
    bool IsSeaSick() const { return m_SeaSicknessActive; }
    int32_t GetSeaSicknessTimer() const { return m_SeaSicknessTimer; }

private:
    // UpdateSeaSickness while somebody is sea-sick or a shake came.
    void StepSeaSickness(int32_t ms, bool shaken);

    const ZebRegistry& m_Zebs;
    EngineOfScene m_Engine;
    std::function<void()> m_StartSeaSicknessAll;
    bool m_SeaSicknessActive = false;
    int32_t m_SeaSicknessTimer = 0;
};

} // namespace qf::app
