// A live person for tests: it behaves as the game's stand-in person and
// records what the scene asks of it (updates, ticks, saves, restores, path
// changes, events offered). A test scene makes its people of this kind.
#pragma once

#include "people/live/ZebObject.h"

#include <vector>

namespace qf::app {

class RecordingZebObject : public ZebObject {
public:
    using ZebObject::ZebObject;

    void Update(int ms) override
    {
        ZebObject::Update(ms);
        ++m_UpdateCount;
    }
    void UpdateGameTick(int ms) override
    {
        ZebObject::UpdateGameTick(ms);
        ++m_GameTickCount;
        m_LastGameTickMs = ms;
    }
    void RestoreZeb() override { ++m_RestoreCount; }
    using ZebObject::Serialize;
    void Serialize(bool currentActionOnly) override
    {
        ZebObject::Serialize(currentActionOnly);
        if (!currentActionOnly)
            ++m_SerializeCount;
    }
    void SerializeCurrentActionOnly() override { ++m_SerializeCurrentActionCount; }
    bool RestoreRealTimeActionState(float seconds) override
    {
        m_RestoredSeconds.push_back(seconds);
        return ZebObject::RestoreRealTimeActionState(seconds);
    }
    void InvalidatePathfinding() override { ++m_PathInvalidations; }
    void RedirectPath(const Tile& tile) override { m_RedirectedTo = tile; }
    bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target) override
    {
        m_ReceivedEvents.push_back(event);
        return ZebObject::RespondToEvent(event, source, target);
    }

    int GetUpdateCount() const { return m_UpdateCount; }
    int GetGameTickCount() const { return m_GameTickCount; }
    int GetLastGameTickMs() const { return m_LastGameTickMs; }
    int GetRestoreCount() const { return m_RestoreCount; }
    int GetSerializeCount() const { return m_SerializeCount; }
    int GetSerializeCurrentActionCount() const { return m_SerializeCurrentActionCount; }
    const std::vector<float>& GetRestoredSeconds() const { return m_RestoredSeconds; }
    int GetPathInvalidations() const { return m_PathInvalidations; }
    const Tile& GetRedirectedTo() const { return m_RedirectedTo; }
    const std::vector<Symbol>& GetReceivedEvents() const { return m_ReceivedEvents; }

private:
    int m_UpdateCount = 0;
    int m_GameTickCount = 0;
    int m_LastGameTickMs = 0;
    int m_RestoreCount = 0;
    int m_SerializeCount = 0;
    int m_SerializeCurrentActionCount = 0;
    std::vector<float> m_RestoredSeconds;
    int m_PathInvalidations = 0;
    Tile m_RedirectedTo;
    std::vector<Symbol> m_ReceivedEvents;
};

} // namespace qf::app
