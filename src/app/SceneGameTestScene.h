// A game scene for tests: what it hands its neighbours is noted in one log
// in call order, and what its neighbours would answer is scripted; and the
// running new game from the published template that the scene tests share.
#pragma once

#include "RecordingGoalKeeper.h"
#include "RecordingZebObject.h"
#include "savegame/SaveGameTestSupport.h"
#include "app/AppEngine.h"
#include "app/SceneGame.h"
#include "game/Time.h"
#include "symbols/Tweaks.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The accelerometer's next scripted answer, oldest first; calm once none is
// left.
inline bool TakeScriptedShake(std::deque<bool>& shakes)
{
    if (shakes.empty())
        return false;
    const bool shake = shakes.front();
    shakes.pop_front();
    return shake;
}

// A game scene whose people and goal keeper record what the scene asks of
// them.
class RecordingPeopleScene : public SceneGame {
public:
    explicit RecordingPeopleScene(AppEngine* engine) : SceneGame(engine)
    {
        auto goals = std::make_unique<RecordingGoalKeeper>(
            engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : nullptr);
        m_Goals = goals.get();
        SetGoalKeeper(std::move(goals));
    }

    qf::Ref<ZebObject> NewZebObject(std::shared_ptr<ZebRecord> record) override
    {
        return qf::Ref<ZebObject>(new RecordingZebObject(this, std::move(record)));
    }
    RecordingGoalKeeper& Goals() const { return *m_Goals; }
    // The scene's person of the id, as the recording kind it was made.
    static RecordingZebObject* Recording(ZebObject* zeb) { return static_cast<RecordingZebObject*>(zeb); }

private:
    RecordingGoalKeeper* m_Goals = nullptr;
};

class ScriptedSceneGame : public RecordingPeopleScene {
public:
    using RecordingPeopleScene::RecordingPeopleScene;
    using SceneGame::GetPlayerHome;

    void Load() override
    {
        ++m_Loads;
        SceneGame::Load();
    }

    // The persons the Zeb map holds, in its order.
    std::vector<Symbol> m_Zebs;
    // Per tick: whether a minigame actor is among the objects.
    bool m_MinigameActor = false;
    // Per frame, oldest first: whether the accelerometer reports a shake.
    std::deque<bool> m_Shakes;
    bool m_HasActiveAdult = false;
    Symbol m_HouseForObject;

    int m_Loads = 0;
    int m_GoalTicks = 0;
    int m_BuildModeSuspensions = 0;
    int m_SeaSicknessStarts = 0;
    // (person, tick length, frame) of every person's own tick.
    struct ZebTick {
        Symbol m_Id;
        int32_t m_Ms;
        int m_Frame;
    };
    std::vector<ZebTick> m_ZebTicks;
    int m_Frame = 0;
    std::vector<std::string> m_Log;

    void Update(int32_t ms) override
    {
        ++m_Frame;
        SceneGame::Update(ms);
    }

protected:
    void DropCameraLookAtUnless(uint32_t flags) override { m_Log.push_back("drop-look-at:" + std::to_string(flags)); }
    void CompleteEvent(const Symbol& event) override { m_Log.push_back(std::string("complete:") + event.c_str()); }
    void StartSeaSicknessAll() override { ++m_SeaSicknessStarts; }
    void StartPreloadingZebModelsForNextHouse() override { m_Log.push_back("preload"); }
    void PrepareWorldMacromap(uint32_t flags) override { m_Log.push_back("map:" + std::to_string(flags)); }
    void PrepareWorldHouse(const Symbol& house) override { m_Log.push_back(std::string("house:") + house.c_str()); }
    void UnloadWorld() override { m_Log.push_back("unload"); }
    bool TickObjects(int32_t /*ms*/) override { return m_MinigameActor; }
    void TickGoals(int32_t ms) override
    {
        ++m_GoalTicks;
        SceneGame::TickGoals(ms);
    }
    void SuspendBuildMode() override
    {
        ++m_BuildModeSuspensions;
        SceneGame::SuspendBuildMode();
    }
    void StoreAndRemoveScenePeople() override { m_Log.push_back("store-people"); }
    bool HasActiveAdult() const override { return m_HasActiveAdult; }
    void SendBabysatChildrenHome() override { m_Log.push_back("children-home"); }
    void ToggleMapObjectIcons(int state) override { m_Log.push_back("icons:" + std::to_string(state)); }
    bool DetectShake(int32_t /*ms*/) override { return TakeScriptedShake(m_Shakes); }
    Symbol GetHouseForObject(MapObject* /*object*/) const override { return m_HouseForObject; }
    std::vector<Symbol> CopyZebMapIds() const override { return m_Zebs; }
    bool TakeZebsChanged() override { return true; }
    void UpdateZebGameTick(const Symbol& id, int32_t ms) override { m_ZebTicks.push_back({ id, ms, m_Frame }); }
};

// A new game from the published template, running, with real time off so
// that the clock moves only with the frames and the back-end's time known.
class SceneGameSaveTest : public SaveGameTest {
public:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        m_DisableRealTime = Tweaks::DISABLE_REAL_TIME;
        Tweaks::DISABLE_REAL_TIME = true;
        Time::m_Time.SetWaitingForServer(false);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->SetExistence(SaveGame::kGameRunning);
    }

    void TearDown() override
    {
        m_Save.reset();
        Time::m_Time.SetLoadPending(true);
        Time::Get().ClearFixedNowUTC();
        Tweaks::DISABLE_REAL_TIME = m_DisableRealTime;
        SaveGameTest::TearDown();
    }

protected:
    std::shared_ptr<SaveGame> m_Save;
    bool m_DisableRealTime = false;
};

} // namespace qf::app::test
