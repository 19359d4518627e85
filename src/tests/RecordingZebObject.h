// A live person for tests: it behaves as the game's person and records what
// the scene asks of it (updates, ticks, saves, restores, path changes, events
// offered, actions queued, cancelled and cleared, taps without actions); its
// busy and controllable answers can be scripted. A test scene makes its
// people of this kind. What the person asks of its own queue while one of
// its operations runs (an idle action after the last one ends, say) is its
// own business and is not recorded.
#pragma once

#include "people/live/ZebObject.h"

#include <optional>
#include <string>
#include <vector>

namespace qf::app {

// Most overrides forward to ZebObject while an OwnCall guard holds m_OwnCalls above zero. The
// queue and no-action overrides record a call only when that count is zero, so a test sees what
// came from outside and not what the base asks of itself while it works. RestoreZeb,
// SerializeCurrentActionOnly, InvalidatePathfinding and RedirectPath stop here: they are noted and
// the base never runs. Busy, controllable and already-reported answers come from the base until a
// test sets them.
class RecordingZebObject : public ZebObject {
public:
    using ZebObject::ZebObject;

    using ZebObject::Init;
    void Init(const Symbol& id, const Symbol& type) override
    {
        const OwnCall own(*this);
        ZebObject::Init(id, type);
    }
    void Activate(const Point3& position, int facing, MapObject* spawnObject) override
    {
        const OwnCall own(*this);
        ZebObject::Activate(position, facing, spawnObject);
    }
    void Deactivate() override
    {
        const OwnCall own(*this);
        ZebObject::Deactivate();
    }
    void Update(int ms) override
    {
        {
            // The inner block ends the guard before the count rises, and the count rises only
            // after the base returns, so code that reads it during an update still sees the
            // previous total.
            const OwnCall own(*this);
            ZebObject::Update(ms);
        }
        ++m_UpdateCount;
    }
    void UpdateGameTick(int ms) override
    {
        {
            const OwnCall own(*this);
            ZebObject::UpdateGameTick(ms);
        }
        ++m_GameTickCount;
        m_LastGameTickMs = ms;
    }
    void RestoreZeb() override { ++m_RestoreCount; }
    using ZebObject::Serialize;
    void Serialize(bool currentActionOnly) override
    {
        ZebObject::Serialize(currentActionOnly);
        // Only full saves count: Serialize(true) reaches the base but leaves m_SerializeCount as
        // it was.
        if (!currentActionOnly)
            ++m_SerializeCount;
    }
    void SerializeCurrentActionOnly() override { ++m_SerializeCurrentActionCount; }
    bool RestoreRealTimeActionState(float seconds) override
    {
        m_RestoredSeconds.push_back(seconds);
        const OwnCall own(*this);
        return ZebObject::RestoreRealTimeActionState(seconds);
    }
    void InvalidatePathfinding() override { ++m_PathInvalidations; }
    // Keeps the latest tile only; an earlier redirect is overwritten and the path itself is
    // untouched.
    void RedirectPath(const Tile& tile) override { m_RedirectedTo = tile; }
    bool RespondToEvent(const Symbol& event, MapObject* source, MapObject* target) override
    {
        // No OwnCall is held here, so an action the base queues through QueueZebAction in answer
        // to an outside event is recorded like a caller's own.
        m_ReceivedEvents.push_back(event);
        return ZebObject::RespondToEvent(event, source, target);
    }

    // A QueueZebAction call as the caller made it.
    struct QueuedCall {
        Symbol m_Action;
        qf::Ref<MapObject> m_Arg1;
        Tile m_ArgTile;
        Symbol m_Arg4;
        int m_Arg6 = 0;
    };
    using ZebObject::QueueZebAction;
    void QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                        int arg6) override
    {
        // The test must come before the guard, which would make the count at least 1 and hide
        // every call. A call from the scene finds 0 and is recorded; if the base then queues
        // another action, that nested call finds 1 and is only forwarded.
        if (m_OwnCalls == 0)
            m_QueuedCalls.push_back({ action, arg1, argTile, arg4, arg6 });
        const OwnCall own(*this);
        ZebObject::QueueZebAction(action, arg1, argTile, arg4, arg6);
    }
    void ClearActionQueue() override
    {
        if (m_OwnCalls == 0)
            m_QueueChanges.push_back("clear");
        const OwnCall own(*this);
        ZebObject::ClearActionQueue();
    }
    void CancelQueuedActionsWith(MapObject* object) override
    {
        // Clears and both kinds of cancel share one list, so their relative order can be checked.
        // A null object leaves the bare prefix "cancel-queued:".
        if (m_OwnCalls == 0)
            m_QueueChanges.push_back(std::string("cancel-queued:") + IdOf(object));
        const OwnCall own(*this);
        ZebObject::CancelQueuedActionsWith(object);
    }
    void CancelCurrentActionWith(MapObject* object) override
    {
        if (m_OwnCalls == 0)
            m_QueueChanges.push_back(std::string("cancel-current:") + IdOf(object));
        const OwnCall own(*this);
        ZebObject::CancelCurrentActionWith(object);
    }
    void HandleNoAvailableActions(MapObject* object, bool& alreadyReported) override
    {
        if (m_OwnCalls == 0)
            m_NoActionsReports.push_back(object);
        {
            const OwnCall own(*this);
            ZebObject::HandleNoAvailableActions(object, alreadyReported);
        }
        // Applied after the base has run, so the scripted value wins over whatever the base wrote;
        // with none set, the base's result stands.
        if (m_AlreadyReported)
            alreadyReported = *m_AlreadyReported;
    }
    void ResetNoAvailableActions() override
    {
        if (m_OwnCalls == 0)
            ++m_NoActionsResets;
        const OwnCall own(*this);
        ZebObject::ResetNoAvailableActions();
    }

    // Scripted answers; without one the person answers itself.
    bool IsBusy() const override { return m_Busy.value_or(ZebObject::IsBusy()); }
    // value_or takes a computed argument, so the base is asked even when a scripted answer
    // replaces its result; the same holds for IsBusy.
    bool IsControllable() const override { return m_Controllable.value_or(ZebObject::IsControllable()); }
    // A scripted answer lasts for the person's lifetime, as no setter empties the optional again.
    void SetBusy(bool busy) { m_Busy = busy; }
    void SetControllable(bool controllable) { m_Controllable = controllable; }
    // What HandleNoAvailableActions reports back to the scene.
    void SetAlreadyReported(bool alreadyReported) { m_AlreadyReported = alreadyReported; }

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
    const std::vector<QueuedCall>& GetQueuedCalls() const { return m_QueuedCalls; }
    // "clear", "cancel-queued:ID" and "cancel-current:ID" in call order.
    const std::vector<std::string>& GetQueueChanges() const { return m_QueueChanges; }
    const std::vector<MapObject*>& GetNoActionsReports() const { return m_NoActionsReports; }
    int GetNoActionsResets() const { return m_NoActionsResets; }

private:
    // Marks the span of one of the person's own operations.
    class OwnCall {
    public:
        // A count rather than a flag, because guarded operations nest: the inner guard's end takes
        // 2 back to 1, and recording stays off until the outermost one ends.
        explicit OwnCall(RecordingZebObject& person) : m_Person(person) { ++m_Person.m_OwnCalls; }
        ~OwnCall() { --m_Person.m_OwnCalls; }
        OwnCall(const OwnCall&) = delete;
        OwnCall& operator=(const OwnCall&) = delete;

    private:
        RecordingZebObject& m_Person;
    };

    static const char* IdOf(const MapObject* object) { return object ? object->GetID().c_str() : ""; }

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
    std::vector<QueuedCall> m_QueuedCalls;
    std::vector<std::string> m_QueueChanges;
    // Plain pointers that keep nothing alive: compare them freely, but follow one only while its
    // object still exists.
    std::vector<MapObject*> m_NoActionsReports;
    int m_NoActionsResets = 0;
    int m_OwnCalls = 0;
    std::optional<bool> m_Busy;
    std::optional<bool> m_Controllable;
    std::optional<bool> m_AlreadyReported;
};

} // namespace qf::app
