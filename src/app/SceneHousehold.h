// How households grow from the scene: an adult moves into a house in two
// stages (the game UI switches first, then the person is made; the save
// waits until the appearance editor closes), a baby is made in a cot, pets
// are bought, and a goal can hand out a free dog. Each makes a save record
// and the person's live object.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace qf::app {

class AppEngine;
class MapObject;
class SaveGame;
class SceneGame;
class ZebObject;

class SceneHousehold {
public:
    // What the household asks of the scene besides its public operations:
    // the save shown, the house that holds a placed object (empty for none)
    // and the engine (null for none).
    using SaveGameOfScene = std::function<std::shared_ptr<SaveGame>()>;
    using HouseForObject = std::function<Symbol(MapObject*)>;
    using EngineOfScene = std::function<AppEngine*()>;

    SceneHousehold(SceneGame& scene, SaveGameOfScene saveGame, HouseForObject houseForObject, EngineOfScene engine);

    // Nothing unless the object is an NPC house or the player's home, or
    // without a game layer to switch.
    void CreateNewZeb(MapObject* house, int zebcoins, int lifestylePoints);
    // The new person's id; the empty symbol (nothing made) without a save
    // or when no house has the object's building.
    Symbol MoveInNPC(MapObject* house, bool withEditor, int zebcoins, int lifestylePoints);
    // Nothing unless the object is a cot; a house without adults gets a
    // message and no baby.
    void CreateChildZeb(MapObject* cot);
    // An empty home means the home of the player's person; null without a
    // save.
    ZebObject* AddCat(Symbol home, const Symbol& catType);
    ZebObject* AddDog(Symbol home, const Symbol& dogType);
    // A free dog for the house shown, unless a dog is on the lot already.
    void AddDogRandom();

private:
    ZebObject* AddPet(Symbol home, const Symbol& recordType, const Symbol& petType, const Symbol& kind,
                      const char* idPattern);

    SceneGame& m_Scene;
    SaveGameOfScene m_SaveGame;
    HouseForObject m_HouseForObject;
    EngineOfScene m_Engine;
};

} // namespace qf::app
