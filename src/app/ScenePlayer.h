// The game scene's player person: the cached person the save names, handing
// control to another person at once or after a scene change, choosing a new
// player's person, which people a tap may pick, and renaming a person.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qf::app {

class MapObject;
class SaveGame;
class SceneGame;
class ZebObject;
class ZebRecord;

// One person of the household is the player's: the save names it, the
// component caches its live object and refreshes the cache whenever the save
// names another. Control passes only through the scene's SetPlayer (which a
// scene may script), at once or, for a person in another lot, after the
// scene change. The scene tells its UI when the player changed.
class ScenePlayer {
public:
    using SaveGameSource = std::function<std::shared_ptr<SaveGame>()>;
    ScenePlayer(SceneGame& scene, SaveGameSource save) : m_Scene(scene), m_Save(std::move(save)) {}

    // The player's person; null when the save's player has no live object.
    ZebObject* GetPlayerZebObject() const;
    // The save's record of its player; works without a live person.
    std::shared_ptr<ZebRecord> GetPlayerZebRecord() const;
    // The save names `id` as its player; true when a person of the lot took
    // control (the UI is then to be told).
    bool SetPlayer(const Symbol& id);
    // The player's request to control another person; ignored while the
    // scene fades or changes game mode. True when the request went through
    // to its end (the UI is then to be told).
    bool SwitchPlayer(const Symbol& id, bool playSound);
    // Hands control to an idle, controllable person of the lot when the
    // player's person is missing, away or busy.
    void MakeActiveZebPlayer();
    int32_t GetActiveControllableZebCount() const;
    // Whether a tap may pick the object as a person: in view, not hidden and
    // sharing a flag with the selection mask.
    bool IsZebSelectable(MapObject* object) const;
    // Opens the renaming of the person's first name above the game.
    void NameSelectedZeb(ZebRecord* record);
    // The person who becomes the player once the next scene has loaded.
    const Symbol& GetPendingPlayerId() const { return m_PendingPlayerId; }
    // The load's last step: the pending person, when it is there and idle,
    // becomes the player; the pending id empties either way.
    void ApplyPendingPlayer();

private:
    // The cached person, while the Zeb map still holds that very object
    // under the id it was cached for; null otherwise.
    ZebObject* GetCachedPlayerZeb() const;

    SceneGame& m_Scene;
    SaveGameSource m_Save;
    // A cache of the save's player, refreshed by every reader. It is used
    // only while the Zeb map holds it under m_PlayerZebCacheId, so that a
    // person the map has released is never reached through it.
    mutable ZebObject* m_PlayerZeb = nullptr;
    mutable Symbol m_PlayerZebCacheId;
    Symbol m_PendingPlayerId;
};

} // namespace qf::app
