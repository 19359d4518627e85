// The developer cheats on the player's person, its relationships and its
// career, and the people they add. The developer menu offers no item at run
// time, so only tests reach them; without a player's person they do nothing.
#pragma once

#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>

namespace qf::app {

class SaveGame;
class SceneGame;

class SceneCheats {
public:
    // The save the scene shows (null for none).
    using SaveGameOfScene = std::function<std::shared_ptr<SaveGame>()>;

    SceneCheats(SceneGame& scene, SaveGameOfScene saveGame);

    void StartVomitAll();
    // Every motive of the player's person at `percent` of the maximum.
    void CheatMotives(int percent);
    // Levels and states of other's relationship towards the player's
    // person; nothing (0) for the player's own id or an id without a record.
    void SetRomance(const Symbol& other, float level);
    void SetFriendship(const Symbol& other, float level);
    float GetRomance(const Symbol& other) const;
    float GetFriendship(const Symbol& other) const;
    void ChangeRelationshipState(const Symbol& other, const Symbol& state);
    // Every other controllable person's relationship towards the player's.
    void SetAllRelationships(const Symbol& state);
    void CheatQuitJob();
    bool CheatCareerPassNextLevelRequirements();
    void CheatWorkDay();
    // The career level of the player's person's record; 0 without one.
    int GetCareerLevel() const;
    void SetCareerLevel(int level);
    void SetCareer(const Symbol& career, int startTimeOption);
    void CheatGoToWork();
    // A child of the player's person and otherParent, at the player's home;
    // placed unless it is an infant of another house.
    void CreateChildZebCheat(const Symbol& age, bool female, const Symbol& otherParent);
    void AddAlien();
    // Completes the tutorial's main goals one after another until the goal
    // `target` is the main goal (left active) or the main goal is no
    // tutorial goal; then ends build mode's tutorial locks for good.
    void AutocompleteGoalsUntil(const Symbol& target);

private:
    SceneGame& m_Scene;
    SaveGameOfScene m_SaveGame;
};

} // namespace qf::app
