// The storey tool's resting state: on every exterior wall of the top storey
// a handle that adds a storey (while one more may be built) and one that
// removes the top storey (above the ground floor). A tap on an add handle
// starts the addition; a tap on a remove handle offers the storey for sale.
#pragma once

#include "buildmode/live/states/StateConstructionBase.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <cstdint>
#include <unordered_map>

namespace qf::app {

class House;
class HouseEditFootprint;

class StateFloorConstruction : public StateConstructionBase {
public:
    // What a handle does.
    enum HandleKind : int32_t {
        kHandleNone = 0,
        kHandleAdd = 1,
        kHandleRemove = 2,
    };

    explicit StateFloorConstruction(BuildMode* buildMode);
    ~StateFloorConstruction() override;

    // A change of the viewed storey neither clears the press nor rebuilds
    // the handles: the tool always shows the top storey.
    void OnHouseFloorChanged() override {}
    void OnArcToolSell() override;
    void OnCreateArcTool() override;
    void DoCreateMeshes() override;
    void OnMeshSelected(const std::shared_ptr<BuildModeMesh>& mesh) override;
    void OnRegionSelected(const Tile& tile) override;
    // A press never starts anything by waiting.
    void OnAddRegion(const Tile& tile) override { (void)tile; }
    // Every press counts as one on an existing space, so that every tap
    // reaches OnRegionSelected.
    bool IsExistingRegion(const Tile& tile) const override;

    bool CanSellFloor() const;
    Symbol CantSellReason() const;

    // The middle of the house's rooms, raised to the top storey: where the
    // ring of a storey edit centres.
    static Vectormath::Aos::Point3 TopStoreyCentre(const House& house, int32_t top);

    // The handle's kind; none for anything that is no handle.
    int32_t GetHandleKind(const BuildModeMesh* mesh) const;
    int32_t GetSelectedKind() const { return m_SelectedKind; }

private:
    HouseEditFootprint RemovalEdit() const;

    std::unordered_map<const BuildModeMesh*, int32_t> m_FloorMeshes;
    // Set by the press (a const query, as the base asks it).
    mutable int32_t m_SelectedKind = kHandleNone;
};

} // namespace qf::app
