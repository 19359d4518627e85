// Test support for the phases that move people without walking, take them
// off the lot, and use pools, the pee cleaner and stairs: a lot whose scene
// tells what it was asked (scene changes, removals), with the player, the
// day, build mode and the placed objects as the test sets them, the save and
// message boxes of the application, and the speech bubbles shown.
#pragma once

#include "MessageBoxTestSupport.h"
#include "TestAppEngine.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/PeopleTestLot.h"
#include "qf/serialization/Database.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/CornerGridTestSupport.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

class LeavingScene final : public PeopleLotScene {
public:
    IZebObject* GetPlayerZeb() const override { return m_Player; }
    bool IsMapMode() const override { return m_MapMode; }
    int32_t GetSceneState() const override { return m_State; }
    bool IsDay() const override { return m_Day; }
    void ChangeSceneWithFade(int32_t kind, int32_t state, const Symbol& location) override
    {
        m_Told.push_back("fade:" + std::to_string(kind) + ":" + std::to_string(state) + ":" + location.c_str());
    }
    void GotoMap() override { m_Told.push_back("map"); }
    void RemoveObject(MapObject* object) override { m_Told.push_back(std::string("remove:") + object->GetID().c_str()); }
    void FlagZebForRemoval(ZebObject* zeb) override { m_Told.push_back(std::string("flag:") + zeb->GetID().c_str()); }
    void GetObjectsWithFlagsAt(const Tile& tile, uint32_t, int32_t, std::vector<MapObject*>& out,
                               bool) const override
    {
        out.clear();
        for (MapObject* object : m_Placed)
            if (object->GetTilePosition() == tile)
                out.push_back(object);
    }
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject* except) const override
    {
        for (IZebObject* person : m_People) {
            const MapObject* object = dynamic_cast<const MapObject*>(person);
            if (object && object != except && object->GetTilePosition() == WorldToTile(point))
                return true;
        }
        return false;
    }

    IZebObject* m_Player = nullptr;
    bool m_MapMode = false;
    int32_t m_State = 0;
    bool m_Day = true;
    std::vector<std::string> m_Told;
};

// The speech bubbles shown, by icon.
class LeavingIcons final : public IconLayer {
public:
    void AddSpeech(const Symbol& icon, const ZebObject*, float, float) override { m_Speech.push_back(icon.c_str()); }
    std::vector<std::string> m_Speech;
};

using LeavingOutcome = PhaseOutcome;

inline const char* LeavingOutcomeName(LeavingOutcome outcome) { return PhaseOutcomeName(outcome); }

// An open lot of 16 x 16 tiles with the scene, the application and the save
// registered, and actions whose first phase is the kind under test.
class LeavingLot : public PhaseLotOf<LeavingScene> {
protected:
    void SetUp() override
    {
        PhaseLotOf<LeavingScene>::SetUp();
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_Scene);
        auto icons = std::make_unique<LeavingIcons>();
        m_Icons = icons.get();
        m_GameLayer.SetIconLayer(std::move(icons));
    }
    void TearDown() override
    {
        PhaseLotOf<LeavingScene>::TearDown();
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
    }

    // An action whose first phase is of the kind, followed by one that keeps
    // running, so that a phase that ends at once shows as the second; the
    // first phase's extra settings are returned.
    serialization::Object AddAction(const char* id, const char* kind)
    {
        serialization::Object entry = m_Actions.Add(id);
        serialization::Object phase = PeopleTestActions::AddPhase(entry, kind);
        PeopleTestActions::AddPhase(entry, "PHASE_COMPETE");
        return PeopleTestActions::PhaseExtra(phase);
    }
    // A record of the id, at the location, whose home is HOUSE_HOME.
    std::shared_ptr<ZebRecord> MakeRecord(const char* id, const char* location = "HOUSE_TEST")
    {
        serialization::Object zeb = m_Records->CreateObject();
        zeb.Set("zebid", Symbol(id));
        auto record = std::make_shared<ZebRecord>(nullptr, m_Records, zeb);
        record->SetMapLocation(Symbol(location));
        record->SetHome(Symbol("HOUSE_HOME"));
        return record;
    }
    // An active person of the type on the tile, facing +x.
    qf::Ref<ZebObject> MakeZeb(const char* id, const Tile& tile, std::shared_ptr<ZebRecord> record = nullptr,
                               const char* type = "OBJECT_ADULT")
    {
        qf::Ref<ZebObject> zeb = MakeKeptPerson(id, type, tile, std::move(record));
        zeb->SetFacing(0);
        return zeb;
    }
    // A placed object of the type on the tile with a record of its own.
    qf::Ref<MapObject> MakeObject(const char* type, const char* id, const Tile& tile)
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol(id)));
        object->SetRecord(ObjectRecord(m_Records->CreateObject()));
        object->SetPos(TileToWorld(tile));
        m_Scene.m_Placed.push_back(object.get());
        return object;
    }

    // Puts the action at the front of the person's queue and begins its
    // first phase; the outcome as the action then stands.
    LeavingOutcome Begin(ZebObject& zeb, const char* action, MapObject* target = nullptr,
                         const Symbol& arg4 = Symbol(), const Tile& argTile = Tile::NotSet)
    {
        m_Entry = MakeEntry(action, target);
        m_Entry->m_Arg4 = arg4;
        m_Entry->m_ArgTile = argTile;
        return BeginEntry(zeb, m_Entry);
    }

    uint32_t CountAt(const Tile& tile) const { return (m_World.GetAttribute(tile) >> 12) & 7u; }

    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save =
        std::make_shared<SaveGame>(std::make_shared<serialization::Database>(), SaveGame::WithoutInit{});
    MessageBoxTestApplication m_App{true, true};
    GameLayer m_GameLayer;
    LeavingIcons* m_Icons = nullptr;
    std::shared_ptr<ActionData> m_Entry;
};

} // namespace qf::app::test
