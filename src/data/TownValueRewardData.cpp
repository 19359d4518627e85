// Reads the town-value milestones and grants them as the town value grows.
#include "data/TownValueRewardData.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

namespace {

// The milestone at `index`, or the sentinel past the end.
TownValueReward ReadReward(const serialization::Array& rewards, int index)
{
    if (index < 0 || index >= rewards.Size())
        return TownValueRewardData::kSentinel;
    const serialization::Object record = rewards.GetObject(index);
    TownValueReward reward;
    reward.m_At = record.Get<int>("at", 0);
    reward.m_GiveLsp = record.Get<int>("give_lsp", 0);
    reward.m_GiveZebcoins = record.Get<int>("give_zebcoins", 0);
    return reward;
}

} // namespace

TownValueRewardData::TownValueRewardData() = default;
TownValueRewardData::~TownValueRewardData() = default;

TownValueRewardData* TownValueRewardData::GetInstance()
{
    static TownValueRewardData* s_Instance = new TownValueRewardData;
    return s_Instance;
}

void TownValueRewardData::LoadDatabase(const CString& path)
{
    m_Database = std::make_shared<serialization::Database>(path);
    m_Rewards = m_Database->GetRoot().GetArray("rewards");
    // A place in the table before is no place in this one.
    m_Cursor = 0;
}

void TownValueRewardData::SkipReached(int townValue)
{
    // The cursor stops on the sentinel: a town value at the largest int
    // would otherwise never find a milestone above it.
    while (!IsPastLast() && ReadReward(m_Rewards, m_Cursor).m_At <= townValue)
        ++m_Cursor;
}

TownValueReward TownValueRewardData::GetNextReward(int townValue)
{
    SkipReached(townValue);
    return ReadReward(m_Rewards, m_Cursor);
}

void TownValueRewardData::OnTownValueIncrease(int oldValue, int newValue)
{
    SkipReached(oldValue);
    // Every milestone that one increase crosses is granted, so that none is
    // passed over when the town value jumps; the sentinel never is.
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    while (!IsPastLast()) {
        const TownValueReward reward = ReadReward(m_Rewards, m_Cursor);
        if (reward.m_At > newValue)
            break;
        ++m_Cursor;
        if (scene)
            scene->OnTownValueRewardReceived(newValue, reward);
    }
}

} // namespace qf::app
