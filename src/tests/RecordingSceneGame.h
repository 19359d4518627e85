// A game scene for tests of the code below the scene: it records every
// town-value milestone handed to it, counts the saves asked of it and hands
// out the goal keeper a test gives it.
#pragma once

#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "symbols/ZebSymbol.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <optional>

namespace qf::app {

class RecordingSceneGame final : public ISceneGame {
public:
    struct ReceivedReward {
        int m_NewTownValue = 0;
        TownValueReward m_Reward;

        bool operator==(const ReceivedReward& other) const
        {
            return m_NewTownValue == other.m_NewTownValue && m_Reward == other.m_Reward;
        }
    };

    void OnTownValueRewardReceived(int newTownValue, const TownValueReward& reward) override;
    // Creates nothing.
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord record, bool applyFootprint) override;
    void Save() override { ++m_SaveCount; }
    IGoalKeeper* GetGoalKeeper() override { return m_GoalKeeper; }
    int GetGameTimeAbs() const override { return m_GameTimeAbs; }
    int GetGameTime() const override { return m_GameTime; }
    Symbol GetHouseID() const override { return m_HouseID; }
    int32_t GetTownmapZebCount() const override { return m_TownmapZebCount; }
    // The keeper the scene hands out; null for none.
    void SetGoalKeeper(IGoalKeeper* keeper) { m_GoalKeeper = keeper; }
    IZebObject* GetPlayerZeb() const override { return m_PlayerZeb; }
    // The player's Zeb the scene hands out; null for none.
    void SetPlayerZeb(IZebObject* zeb) { m_PlayerZeb = zeb; }

    int GetSaveCount() const { return m_SaveCount; }

    // What GetGameTimeAbs answers.
    int m_GameTimeAbs = 0;
    // What GetGameTime answers.
    int m_GameTime = 0;
    // What GetHouseID and GetTownmapZebCount answer.
    Symbol m_HouseID { "TOWN" };
    int32_t m_TownmapZebCount = 0;
    // What GetViewedFloor answers: the storey the world shows, none for a
    // scene without a world.
    std::optional<int32_t> m_ViewedFloor;
    std::optional<int32_t> GetViewedFloor() const override { return m_ViewedFloor; }
    // Every milestone received, oldest first.
    const vnstl::vector<ReceivedReward>& GetReceivedRewards() const { return m_ReceivedRewards; }

private:
    vnstl::vector<ReceivedReward> m_ReceivedRewards;
    int m_SaveCount = 0;
    IGoalKeeper* m_GoalKeeper = nullptr;
    IZebObject* m_PlayerZeb = nullptr;
};

} // namespace qf::app
