// Reads the metascore data and computes level, price and daily-reward answers.
#include "data/MetascoreData.h"

#include "game/IAppEngine.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "save/ISaveGame.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qf::app {

namespace {

// Truncates toward zero, held to the int range (a not-a-number is 0), so
// that no amount of damaged data converts out of range.
int MetascoreTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

bool MetascoreUsesNewRewardRates()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const std::shared_ptr<ISaveGame> saveGame = engine ? engine->GetSaveGame() : nullptr;
    return saveGame && saveGame->GetUseNewRewardRates();
}

} // namespace

MetascoreData* MetascoreData::m_Instance = nullptr;

MetascoreData::MetascoreData() = default;
MetascoreData::~MetascoreData() = default;

void MetascoreData::LoadMetascoreData()
{
    m_Database = std::make_shared<serialization::Database>(CString("/published/data/metascore.sb"));
    const serialization::Object root = m_Database->GetRoot();
    m_Levels = root.GetArray("xplevels");
    m_HourPriceArray = root.GetArray("lpcostperhour");
    m_HourPrices.clear();
    const int priceCount = m_HourPriceArray.Size();
    for (int index = 0; index < priceCount; ++index)
        m_HourPrices.push_back(m_HourPriceArray.Get<int>(index, 0));
    m_DailyRewardRates.clear();
    const serialization::Array rates = root.GetArray("dailyrewardrates");
    const int rateCount = rates.Size();
    for (int index = 0; index < rateCount; ++index) {
        const serialization::Object rate = rates.GetObject(index);
        m_DailyRewardRates.push_back({rate.Get<int>("threshold", 0), rate.Get<float>("rate", 0.0f)});
    }
}

unsigned int MetascoreData::GetMaxLevel() const
{
    return unsigned(m_Levels.Size());
}

int MetascoreData::GetXPAmountForLevel(unsigned int level) const
{
    if (level >= GetMaxLevel())
        return 0;
    return m_Levels.GetObject(int(level)).Get<int>("xp", 0);
}

int MetascoreData::GetLSPForLevel(unsigned int level) const
{
    const unsigned int count = GetMaxLevel();
    if (count == 0)
        return 0;
    return m_Levels.GetObject(int(std::min(level, count - 1))).Get<int>("lp", 0);
}

int MetascoreData::GetLPCostForHours(unsigned int hours) const
{
    if (m_HourPrices.empty())
        return 0;
    return m_HourPrices[std::min<size_t>(hours, m_HourPrices.size() - 1)];
}

int MetascoreData::GetDailyRewardForTownValue(int townValue) const
{
    if (!MetascoreUsesNewRewardRates())
        return MetascoreTruncate(float(townValue) * Tweaks::DAILY_REWARD_PERCENTAGE);
    if (m_DailyRewardRates.empty())
        return 0;
    // Band k pays rate k for each unit of town value above the previous
    // threshold up to threshold k; above the last threshold the last rate
    // applies. Differences are taken in 64 bits, so damaged thresholds do
    // not overflow.
    float sum = 0.0f;
    int64_t previous = 0;
    int64_t remainder = townValue;
    size_t index = 0;
    while (index < m_DailyRewardRates.size() && m_DailyRewardRates[index].m_Threshold <= townValue) {
        const DailyRewardData& band = m_DailyRewardRates[index];
        sum += band.m_Rate * float(band.m_Threshold - previous);
        sum = float(MetascoreTruncate(sum));
        remainder = int64_t(townValue) - band.m_Threshold;
        previous = band.m_Threshold;
        ++index;
    }
    const float rate = m_DailyRewardRates[std::min(index, m_DailyRewardRates.size() - 1)].m_Rate;
    return MetascoreTruncate(sum + float(remainder) * rate);
}

} // namespace qf::app
