// The pool tool's resting state: a handle on every rim stretch of every pool,
// a still press on free ground to start a new pool, a tap on a handle to move
// that side of its pool and a tap in a pool to offer it for sale.
#pragma once

#include "buildmode/live/states/StateConstructionBase.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace qf::app {

class HouseEditFootprint;
class Pool;

class StatePoolConstruction : public StateConstructionBase {
public:
    explicit StatePoolConstruction(BuildMode* buildMode);
    ~StatePoolConstruction() override;

    void OnArcToolSell() override;
    void OnCreateArcTool() override;
    void DoCreateMeshes() override;
    void OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh) override;
    void OnRegionSelected(const Tile& tile) override;
    void OnAddRegion(const Tile& tile) override;
    bool IsExistingRegion(const Tile& tile) const override;

    // Whether the selected pool may be sold now.
    bool CanSellPool() const;
    // Why it may not: empty when it may.
    Symbol CantSellReason() const;

    const std::shared_ptr<Pool>& GetSelectedPool() const { return m_SelectedPool; }
    // The pool and stretch index a handle moves; no pool for anything that
    // is no handle.
    std::pair<std::shared_ptr<Pool>, int> GetHandleEdge(const BuildModeMesh* mesh) const;

private:
    // The selected pool's removal, judged now.
    HouseEditFootprint RemovalEdit() const;

    // Set by the press (a const query, as the base asks it).
    mutable std::shared_ptr<Pool> m_SelectedPool;
    std::unordered_map<const BuildModeMesh*, std::pair<std::shared_ptr<Pool>, int>> m_EdgeMeshes;
};

} // namespace qf::app
