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
class LooksScene final : public PeopleSceneBase {
public:
    IZebObject* GetZeb(const Symbol& id) const override
    {
        for (IZebObject* person : m_People) {
            const auto* object = dynamic_cast<const MapObject*>(person);
            if (object && object->GetID() == id)
                return person;
        }
        return nullptr;
    }
    ZebWorld* GetZebWorld() const override { return m_World; }
    ISceneGame* GetSceneGame() override { return this; }
    IconLayer* GetIconLayer() const override { return const_cast<IconLayer*>(&m_Icons); }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        out.clear();
        for (MapObject* object : m_Placed)
            if (object->IsType(type))
                out.push_back(object);
    }
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        std::vector<MapObject*> found;
        FindObjectsByType(type, found);
        return found.empty() ? nullptr : found.front();
    }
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

    ZebWorld* m_World = nullptr;
    std::vector<IZebObject*> m_People;
    std::vector<MapObject*> m_Placed;
    IconLayer m_Icons;
    bool m_TemplateEditing = false;
    std::vector<std::shared_ptr<MAZLayer>> m_Editors;
    const char* m_ActorType = nullptr;
    std::vector<qf::Ref<ZebObject>> m_Actors;
    std::vector<std::string> m_Killed;
    std::vector<std::string> m_Told;
    MapObject* m_GhostHuntObject = nullptr;
};

// How a phase that began stands afterwards.
enum class LooksOutcome { Ends, Runs, Fails };

inline const char* LooksOutcomeName(LooksOutcome outcome)
{
    switch (outcome) {
    case LooksOutcome::Ends:
        return "ends at once";
    case LooksOutcome::Runs:
        return "keeps running";
    case LooksOutcome::Fails:
        return "fails";
    }
    return "?";
}

// An open lot of 16 x 16 tiles with the scene registered, actions built in
// code, and people and objects kept alive until the test ends.
class LooksTestLot : public ::testing::Test {
protected:
    static constexpr int32_t kLotTiles = 16;

    void SetUp() override
    {
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        m_Scene.m_World = &m_World;
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        ZebObject::InstallPhaseSetup(nullptr);
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_IDLE", {"Idle"}), "PHASE_IDLE");
        PeopleTestActions::AddPhase(m_Actions.Add("ACTION_FAIL", {"HiddenAction"}), "PHASE_COMPETE");
    }
    void TearDown() override
    {
        // People name each other through their actions.
        for (const qf::Ref<ZebObject>& person : m_Keep)
            person->m_ActionQueue.clear();
        for (const qf::Ref<ZebObject>& actor : m_Scene.m_Actors)
            actor->m_ActionQueue.clear();
        m_Scene.m_People.clear();
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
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
    void Load() { m_Actions.Install(m_Factory); }

    // An active person of the type on the tile.
    qf::Ref<ZebObject> MakeZeb(const char* id, const char* type = "OBJECT_ADULT", const Tile& tile = Tile(5, 5, 0),
                               std::shared_ptr<ZebRecord> record = nullptr)
    {
        qf::Ref<ZebObject> person = new ZebObject(&m_Scene, std::move(record));
        person->Init(Symbol(id), Symbol(type));
        person->m_ActionQueue.clear();
        person->SetPos(ZebWorld::TileToWorld(tile));
        person->SetFacing(0);
        person->m_Active = true;
        m_Scene.m_People.push_back(person.get());
        m_Keep.push_back(person);
        return person;
    }
    // A placed object of the type on the tile, known to the scene.
    qf::Ref<MapObject> PlaceObject(const char* type, const Tile& tile = Tile(8, 8, 0))
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
        object->SetFacing(1);
        object->SetPos(ZebWorld::TileToWorld(tile));
        m_Scene.m_Placed.push_back(object.get());
        m_Objects.push_back(object);
        return object;
    }

    // Queues the action at the phase and begins it; the outcome as the
    // entry then stands.
    LooksOutcome Begin(ZebObject& person, const char* action, MapObject* target = nullptr, int32_t phaseIndex = 0,
                       const Symbol& arg4 = Symbol())
    {
        const Action* definition = m_Factory.GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        auto entry = std::make_shared<ActionData>(definition);
        entry->m_Arg1 = target;
        entry->m_Arg4 = arg4;
        entry->m_PhaseIndex = phaseIndex;
        entry->m_CurrentPhase = definition->GetPhase(phaseIndex);
        entry->m_AlreadyBegun = true;
        person.m_ActionQueue.insert(person.m_ActionQueue.begin(), entry);
        person.UnsetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly);
        person.BeginZebPhase(definition->GetPhase(phaseIndex));
        if (person.GetCurrentActionData() != entry.get() || person.GetRuntimeFlag(ZebObject::kRuntimeFlagEndedEarly))
            return LooksOutcome::Fails;
        return entry->m_PhaseIndex == phaseIndex ? LooksOutcome::Runs : LooksOutcome::Ends;
    }

    // The action at the end of the person's queue, standing at the phase
    // without having begun it.
    ActionData& QueueAtPhase(ZebObject& person, const char* action, MapObject* target, int32_t phaseIndex)
    {
        const Action* definition = m_Factory.GetAction(Symbol(action));
        EXPECT_NE(definition, nullptr) << action;
        person.m_ActionQueue.push_back(std::make_shared<ActionData>(definition));
        ActionData& entry = *person.m_ActionQueue.back();
        entry.m_Arg1 = target;
        entry.m_PhaseIndex = phaseIndex;
        if (definition)
            entry.m_CurrentPhase = definition->GetPhase(phaseIndex);
        return entry;
    }

    static Symbol ActionOf(const ZebObject& person, size_t index = 0)
    {
        const ZebObject::ActionQueue& queue = person.GetActionQueue();
        return index < queue.size() && queue[index]->m_Action ? queue[index]->m_Action->GetID() : Symbol();
    }

    ZebWorld m_World;
    LooksScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    PeopleTestActions m_Actions;
    ActionFactory m_Factory;
    std::shared_ptr<serialization::Database> m_Records = std::make_shared<serialization::Database>();
    std::vector<qf::Ref<ZebObject>> m_Keep;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

} // namespace qf::app::test
