// The live events' visitors: a UFO over the town map at a fixed interval
// while the UFO event runs, and the event actors (people of a live event's
// own type) who follow the player to the lot after their stalk delay and
// leave when their event ends. It keeps no state: the UFO countdown lives in
// the save's root, the actors' records in the save game.
#pragma once

namespace qf::app {

class ObjectType;
class ZebObject;

class TimeTabler {
public:
    // The UFO appears this far ahead of the camera, on the ground.
    static constexpr float kUFODistance = 2000.0f;
    // The save root's key of the milliseconds until the next UFO.
    static constexpr const char* kUFOSpawnTimeKey = "ufo_spawn_time";

    static TimeTabler* Get();

    // Counts the UFO down while its event runs, the scene shows the town map
    // and no UFO is there; at the end a UFO comes and the count restarts.
    void UpdateGameTick(int ms);
    // Tries to bring in the event actor of every active live event.
    void OnSceneLoad();
    // Sends a leaving actor away, or brings the actor of the type to the
    // player's lot when it may come.
    void TrySpawnEventActor(const ObjectType* actorType);
    // Whether the actor may come to the player's lot now.
    bool CanSpawnEventActor(ZebObject* actor) const;
    // Whether the event actor in the scene should leave: its event is over.
    static bool ShouldEventActorLeave();
};

} // namespace qf::app
