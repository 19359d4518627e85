// The person's saved state: its live state written into and read from the
// record's "zeb_persistence" (the queue with the phase it stands in, its
// posture, locks and timers), and the test of whether a save may be restored.
#pragma once

#include <memory>

namespace qf::serialization {
class Object;
}

namespace qf::app {

class ActionData;
class Symbol;
class ZebObject;

class ZebPersistence {
public:
    // A save keeps at most this many queue entries and events per entry.
    static constexpr int kMaxSavedQueueEntries = 16;
    static constexpr int kMaxSavedEvents = 64;

    explicit ZebPersistence(ZebObject& person) : m_Person(person) {}
    ZebPersistence(const ZebPersistence&) = delete;
    ZebPersistence& operator=(const ZebPersistence&) = delete;

    // Writes the live state into the record's "zeb_persistence"; without
    // force, only for an active person at the loaded house or away on a
    // background action.
    void Serialize(bool force);
    // The queue and its timers alone, into the record's save object.
    void SerializeCurrentActionOnly();
    void SerializeActions(serialization::Object& object);
    // Restores the live state when the saved state passes
    // ValidateSerialisation; otherwise leaves the person as it is.
    void Deserialize();
    // Restores the queue, the shell action and the phase timers; inactive:
    // the person is not in the scene, so no target object is looked up.
    // True when a valid saved queue was read.
    bool DeserializeActions(const serialization::Object& object, bool inactive);
    // Whether the saved state may be restored.
    bool ValidateSerialisation(const serialization::Object& object) const;
    bool IsPersistenceValid(const Symbol& place) const;
    // The saved "valid" mark alone (false when missing).
    bool IsPersistenceMarkedValid() const;

private:
    // One queued action in and out of its saved form; reading answers false
    // to stop the restoring of the queue.
    static void SerializeActionData(serialization::Object& object, const std::shared_ptr<ActionData>& entry);
    static bool DeserializeActionData(const ZebObject* person, const serialization::Object& object,
                                      const std::shared_ptr<ActionData>& entry, bool queueEntry, bool inactive);

    ZebObject& m_Person;
};

} // namespace qf::app
