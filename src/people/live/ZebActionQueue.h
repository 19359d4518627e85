// The person's action queue: one running action and, as a rule, one waiting
// action that a new command replaces; queueing, beginning, ending,
// interrupting and cancelling its entries. The entries are the person's
// (ZebObject::GetActionQueue); the queue keeps when and for which object it
// last reported that there was nothing to do.
#pragma once

#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class ActionData;
class IMapObject;
class MapObject;
class Symbol;
struct Tile;
class ZebObject;

class ZebActionQueue {
public:
    explicit ZebActionQueue(ZebObject& person);
    ~ZebActionQueue();
    ZebActionQueue(const ZebActionQueue&) = delete;
    ZebActionQueue& operator=(const ZebActionQueue&) = delete;

    // Queues a command: replaces the waiting action, begins it at once when
    // the person idles. An undefined action queues nothing.
    void QueueZebAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4, int arg6);
    void QueueZebAction(const Symbol& action, IMapObject* object);
    // Queues right behind the current action (the queue may then hold
    // three).
    void QueueZebActionAtFront(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                               int arg6);
    // Puts the action in front of the current one and begins it.
    void InterruptWithAction(const Symbol& action, MapObject* arg1, const Tile& argTile, const Symbol& arg4,
                             int arg6);
    void BeginZebAction();
    // Ends the current action and begins the next; the queue is never left
    // empty.
    void EndZebAction();
    // Asks the current action to stop at the next safe point.
    void Interrupt();
    // Ends the current action at once (call with 0).
    void ActuallyInterruptImmediately(int depth);
    void CancelCurrentActionWith(MapObject* object);
    void CancelQueuedActions();
    void CancelQueuedActionsWith(MapObject* object);
    // Empties the queue without ending any entry and releases the locks.
    void ClearActionQueue();
    void RemoveQueuedAction(int index);
    void KillAutonomousActions();
    void BeginShellAction();
    // alreadyReported: the same object's lack of actions was reported less
    // than 10 seconds ago.
    void HandleNoAvailableActions(MapObject* object, bool& alreadyReported);
    void ResetNoAvailableActions();
    bool HasNoAvailableActions() const { return bool(m_LastNoActionsReportObject); }

private:
    // The person's entries.
    std::vector<std::shared_ptr<ActionData>>& Queue() const;

    ZebObject& m_Person;
    int64_t m_LastNoActionsReportTime = 0;
    qf::Ref<MapObject> m_LastNoActionsReportObject;
};

} // namespace qf::app
