// The game scene's start, its frame's wait for the back-end's time and the
// host's location test.
#include "app/SceneGame.h"

#include "game/Time.h"
#include "people/live/ZebObject.h"
#include "worldgrid/ZebWorld.h"
#include "qf/scene2dnew/BackgroundLayer.h"

namespace qf::app {

SceneGame::SceneGame(AppEngine* engine) : Scene(engine) {}

SceneGame::~SceneGame() = default;

bool SceneGame::IsNonHouseLocation(const Symbol& location)
{
    static const Symbol kNonHouseLocations[] = {
        Symbol("LIMBO"), Symbol("TOWN"), Symbol("TOWN_DRIVING"), Symbol("WORK"), Symbol("WORLDRECORDVENUE"),
    };
    for (const Symbol& nonHouse : kNonHouseLocations) {
        if (location == nonHouse)
            return true;
    }
    return false;
}

void SceneGame::Start(int32_t /*state*/, int32_t /*mode*/)
{
    // The load step runs again before the scene's next frame.
    Time::m_Time.SetLoadPending(true);
    m_Started = true;
}

void SceneGame::Update(int32_t ms)
{
    // The gestures' own timing (holds) first.
    Scene::Update(ms);
    Time& time = Time::m_Time;
    if (time.IsWaitingForServer()) {
        time.ShowConnectingLayer([this] { OnSceneLoad(); }, ms);
        if (time.IsWaitingForServer() || time.IsLoadPending())
            return;
    } else if (time.IsLoadPending()) {
        OnSceneLoad();
    }
}

void SceneGame::OnSceneLoad()
{
    Time::m_Time.SetLoadPending(false);
}

void SceneGame::Render()
{
    if (!m_EmptyFrame)
        m_EmptyFrame = std::make_shared<BackgroundLayer>(Color::BLACK, "SceneGameEmptyFrame");
    // The clear needs no renderer of its own.
    m_EmptyFrame->OnDraw(nullptr);
}

void SceneGame::OnTownValueRewardReceived(int /*newTownValue*/, const TownValueReward& /*reward*/) {}

void SceneGame::Save() {}

} // namespace qf::app
