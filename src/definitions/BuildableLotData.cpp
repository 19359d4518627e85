// The house cost map and the buildable-lot data set's updates.
#include "definitions/BuildableLotData.h"

namespace qf::app {

const char* const BuildableLotData::kDataSetName = "buildable_lots";
BuildableLotData* BuildableLotData::m_Instance = nullptr;

void BuildableLotData::SetHouseCost(const Symbol& houseId, const Cost& cost)
{
    m_Costs.push_back(cost);
    m_HouseCosts[houseId] = &m_Costs.back();
}

void BuildableLotData::ApplyDatabaseUpdate(const CString& path)
{
    m_AppliedPaths.push_back(path);
}

} // namespace qf::app
