// The buildable-lot data as far as the data tables need it: the house cost map
// (house id to cost) and the owner of the "buildable_lots" data set. Until the
// game's definitions load it from data, callers fill the costs in code, and a
// newer copy of the data set is only recorded.
#pragma once

#include "definitions/Cost.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"
#include "symbols/ZebSymbol.h"

#include <deque>

namespace qf::app {

class BuildableLotData : public Updatable {
public:
    // House id to its cost; an entry may hold null.
    using HouseCostMap = vnstl::hash_map<Symbol, Cost*>;

    // The data set whose newer copies this data takes.
    static const char* const kDataSetName;

    BuildableLotData() = default;
    // The map points into the data's own costs, so it is never copied.
    BuildableLotData(const BuildableLotData&) = delete;
    BuildableLotData& operator=(const BuildableLotData&) = delete;

    // The house costs; callers may also enter null pointers directly.
    HouseCostMap& GetHouseCosts() { return m_HouseCosts; }
    const HouseCostMap& GetHouseCosts() const { return m_HouseCosts; }
    // Keeps a copy of `cost` and enters it under `houseId`.
    void SetHouseCost(const Symbol& houseId, const Cost& cost);

    // Records `path`, the newly written copy of "buildable_lots".
    void ApplyDatabaseUpdate(const CString& path) override;
    // Every path ApplyDatabaseUpdate received, oldest first.
    const vnstl::vector<CString>& GetAppliedPaths() const { return m_AppliedPaths; }

    // The game's buildable-lot data; null until one is installed.
    static BuildableLotData* m_Instance;

private:
    // Costs never move once stored, so the map's pointers stay valid.
    std::deque<Cost> m_Costs;
    HouseCostMap m_HouseCosts;
    vnstl::vector<CString> m_AppliedPaths;
};

} // namespace qf::app
