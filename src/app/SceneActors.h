// People that objects and hobbies need rather than the household: pee and
// pool cleaners, the fishing hobby's dummy fish, dolls and ghosts. Each takes
// over the record of a dead actor of its kind when it can, so that the save
// does not fill with them.
#pragma once

#include "app/SceneZebRegistry.h"
#include "qf/RefCounted.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <functional>
#include <memory>

namespace qf::app {

class AppEngine;
class MapObject;
class SaveGame;
class SceneGame;
class ZebObject;

class SceneActors {
public:
    using ZebRegistry = SceneZebRegistry<ZebObject, qf::Ref<ZebObject>>;
    // What the actors ask of the scene besides its public operations: the
    // save shown and the engine (null for none).
    using SaveGameOfScene = std::function<std::shared_ptr<SaveGame>()>;
    using EngineOfScene = std::function<AppEngine*()>;

    // `zebs` is the scene's Zeb map, whose entries a resurrection replaces.
    SceneActors(SceneGame& scene, ZebRegistry& zebs, SaveGameOfScene saveGame, EngineOfScene engine);

    // A new actor person of `type`, made but not placed: a dead record of
    // `reuseType` whose person is not in the lot is brought back, else a new
    // record named by `idPattern`. Null for an empty type.
    ZebObject* AddHobbyMinigameZeb(const Symbol& type, const Symbol& reuseType, const char* idPattern);
    // The dead person's record lives again and gets a fresh live object,
    // spawned anew rather than restored; null for an id without a record.
    ZebObject* ResurrectZeb(const Symbol& id);
    // Gives the object its cleaner unless its state already names one.
    void AddPeeCleaner(MapObject* object, const Vectormath::Aos::Point3& point, int facing);
    ZebObject* AddPoolCleaner(const Vectormath::Aos::Point3& point, int facing);
    // Once per house: kills the cleaners outside any pool and all but the
    // first SceneGame::kMaxPoolCleanersKept in pools.
    void DeleteExcessivePoolCleaners();
    // Moves every cleaner outside a pool onto a free walkable spot in one,
    // trying the pools from a random start; one without a spot stays.
    void TeleportPoolCleanersToPools();
    // A null person means the player's person; with neither, the fish and
    // the ghost are not made (null) and the doll goes to the origin.
    ZebObject* AddDummyFish(ZebObject* person, const Symbol& fishType);
    ZebObject* AddDoll(ZebObject* person, const Symbol& dollType);
    ZebObject* AddGhost(ZebObject* person, const Symbol& ghostType);
    // A uniform choice among the objects a ghost hunter may visit; null for
    // none.
    MapObject* FindRandomObjectForGhostHunt(ZebObject* hunter);

    // The cleaners' load-completion steps: each starts its run.
    static void OnFinishedLoadingPeeCleaner(ZebObject* cleaner);
    static void OnFinishedLoadingPoolCleaner(ZebObject* cleaner);

private:
    SceneGame& m_Scene;
    ZebRegistry& m_Zebs;
    SaveGameOfScene m_SaveGame;
    EngineOfScene m_Engine;
};

// The dummy fish's load-completion step: it plays the fish for the fisher.
void OnDummyFish(ZebObject* fisher, ZebObject* fish);

} // namespace qf::app
