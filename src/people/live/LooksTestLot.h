// Test support for a person's looks, the bar and the hobby mini-games: a
// small open lot whose scene adds the mini-games' actors, finds the
// bartender and the bar's customers, and keeps what the person asked of it.
#pragma once

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "game/Time.h"
#include "maz/ui/MAZLayer.h"
#include "people/live/PeopleTestLot.h"
#include "savegame/ZebRecord.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The scene of the lot: its people and placed objects as the test puts
// them, and the actors it adds of the type the test says.
class LooksScene final : public PeopleLotScene {
public:
    ISceneGame* GetSceneGame() override { return this; }
    IconLayer* GetIconLayer() const override { return const_cast<IconLayer*>(&m_Icons); }
    MapObject* FindFirstObjectOfType(const Symbol& type) const override { return FirstPlacedOfType(type); }
    void CompleteEvent(const Symbol& event, ZebObject*) override { m_Told.push_back(event.c_str()); }
    void WatchedConditionalEvent(const Symbol& type, const Symbol& subject) override
    {
        m_Told.push_back(std::string(type.c_str()) + " " + subject.c_str());
    }
    void RefreshCotIconVisibility() override { m_Told.push_back("cot icons"); }

    bool IsHouseTemplateEditing() const override { return m_TemplateEditing; }
    void ShowAppearanceEditor(const std::shared_ptr<MAZLayer>& editor) override { m_Editors.push_back(editor); }
    ZebObject* FindActiveZebWithShellAction(const Symbol& id) const override
    {
        for (IZebObject* person : m_People) {
            ZebObject* zeb = person->ToZebObject();
            if (zeb && zeb->GetCurrentShellActionID() == id)
                return zeb;
        }
        return nullptr;
    }
    std::vector<ZebObject*> FindActiveZebsInteractingWith(const MapObject* object) const override
    {
        std::vector<ZebObject*> found;
        for (IZebObject* person : m_People) {
            ZebObject* zeb = person->ToZebObject();
            if (zeb && zeb->GetZebActionArg1() == object)
                found.push_back(zeb);
        }
        return found;
    }
    ZebObject* AddDoll(ZebObject* person, const Symbol& dollType) override { return AddActor(person, dollType); }
    ZebObject* AddGhost(ZebObject* person, const Symbol& ghostType) override { return AddActor(person, ghostType); }
    ZebObject* AddDummyFish(ZebObject* person, const Symbol& fishType) override { return AddActor(person, fishType); }
    void KillZeb(ZebObject* zeb) override
    {
        m_Killed.push_back(zeb->GetID().c_str());
        m_People.erase(std::remove(m_People.begin(), m_People.end(), static_cast<IZebObject*>(zeb)), m_People.end());
    }
    MapObject* FindRandomObjectForGhostHunt(ZebObject*) override { return m_GhostHuntObject; }
    IGoalKeeper* GetGoalKeeper() override { return m_Goals; }
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        for (MapObject* object : m_Placed)
            if (object->IsType(type) && WorldToTile(object->GetPos()) == tile)
                return object;
        return nullptr;
    }
    bool IsPlayerAtCommunityLot() const override { return m_AtCommunityLot; }
    void WatchedEvent(const Symbol& type) override { m_Watched.push_back(type.c_str()); }

    // An actor of m_ActorType (none when it is null) joins the lot; the
    // type the person asked for is noted.
    ZebObject* AddActor(ZebObject* person, const Symbol& asked)
    {
        m_Told.push_back(std::string("add ") + asked.c_str() + " for " + (person ? person->GetID().c_str() : "nobody"));
        if (!m_ActorType)
            return nullptr;
        qf::Ref<ZebObject> actor = new ZebObject(this, nullptr);
        actor->Init(Symbol(("ACTOR_" + std::to_string(m_Actors.size())).c_str()), Symbol(m_ActorType));
        actor->m_ActionQueue.clear();
        actor->m_Active = true;
        m_Actors.push_back(actor);
        m_People.push_back(actor.get());
        return actor.get();
    }

    IconLayer m_Icons;
    bool m_TemplateEditing = false;
    std::vector<std::shared_ptr<MAZLayer>> m_Editors;
    const char* m_ActorType = nullptr;
    std::vector<qf::Ref<ZebObject>> m_Actors;
    std::vector<std::string> m_Killed;
    std::vector<std::string> m_Told;
    MapObject* m_GhostHuntObject = nullptr;
    IGoalKeeper* m_Goals = nullptr;
    bool m_AtCommunityLot = false;
    std::vector<std::string> m_Watched;
};

using LooksOutcome = PhaseOutcome;

inline const char* LooksOutcomeName(LooksOutcome outcome) { return PhaseOutcomeName(outcome); }

// An open lot of 16 x 16 tiles with the scene registered, actions built in
// code, and people and objects kept alive until the test ends.
class LooksTestLot : public PhaseLotOf<LooksScene> {
protected:
    void TearDown() override
    {
        // People name each other through their actions.
        for (const qf::Ref<ZebObject>& actor : m_Scene.m_Actors)
            actor->m_ActionQueue.clear();
        PhaseLotOf<LooksScene>::TearDown();
    }

    // An action of the phase kinds (each keeps its loop time unset); the
    // phases are returned for their settings.
    std::vector<serialization::Object> Add(const char* id, std::initializer_list<const char*> kinds,
                                           std::initializer_list<const char*> flags = {})
    {
        serialization::Object entry = m_Actions.Add(id, flags);
        std::vector<serialization::Object> phases;
        for (const char* kind : kinds)
            phases.push_back(PeopleTestActions::AddPhase(entry, kind, -1));
        return phases;
    }
    // An active person of the type on the tile.
    qf::Ref<ZebObject> MakeZeb(const char* id, const char* type = "OBJECT_ADULT", const Tile& tile = Tile(5, 5, 0),
                               std::shared_ptr<ZebRecord> record = nullptr)
    {
        qf::Ref<ZebObject> person = MakeKeptPerson(id, type, tile, std::move(record));
        person->SetFacing(0);
        return person;
    }
    // A placed object of the type on the tile, known to the scene.
    qf::Ref<MapObject> PlaceObject(const char* type, const Tile& tile = Tile(8, 8, 0))
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
        object->SetFacing(1);
        object->SetPos(TileToWorld(tile));
        m_Scene.m_Placed.push_back(object.get());
        m_Objects.push_back(object);
        return object;
    }

    // Queues the action at the phase and begins it; the outcome as the
    // entry then stands.
    LooksOutcome Begin(ZebObject& person, const char* action, MapObject* target = nullptr, int32_t phaseIndex = 0,
                       const Symbol& arg4 = Symbol())
    {
        std::shared_ptr<ActionData> entry = MakeEntry(action, target, phaseIndex);
        entry->m_Arg4 = arg4;
        return BeginEntry(person, entry);
    }

    static Symbol ActionOf(const ZebObject& person, size_t index = 0)
    {
        const ZebObject::ActionQueue& queue = person.GetActionQueue();
        return index < queue.size() && queue[index]->m_Action ? queue[index]->m_Action->GetID() : Symbol();
    }

    std::vector<qf::Ref<MapObject>> m_Objects;
};

} // namespace qf::app::test
