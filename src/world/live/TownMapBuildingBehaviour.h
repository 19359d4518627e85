// A town-map building: the placed object bound to three nodes of the town
// mesh (the finished building, the empty plot, the construction site), its
// construction life cycle kept in the save's building records, its revenue,
// its icon and what a tap on it does. Chosen by the type's MacroMap flag.
#pragma once

#include "game/TimeValue.h"
#include "world/live/MapObjectBehaviour.h"
#include "world/model/Model.h"

#include <memory>
#include <string>

namespace qf::app {

class BuildableLot;
class HouseCost;
class TownMapIcon;
class ZebObject;

class TownMapBuildingBehaviour final : public MapObjectBehaviour {
public:
    static constexpr Kind kKind = Kind::TownMapBuilding;

    explicit TownMapBuildingBehaviour(MapObject& building) : MapObjectBehaviour(building, kKind) {}

    // The save's building state and the building state it restores: vacant
    // (and no record) 0, constructing 1, the fourth stored state 3, active
    // 4; -1 for anything else.
    static int RestoredBuildingState(int savedState);
    // "houses" entry n of the buildable lots with n kept to the table: a
    // count past the table takes its last entry, a negative one entry 0 (one
    // log line each); null without a table.
    static const HouseCost* GetBoundedHouseCosts(int n);
    // The reason text of a new house: the template id, ":H" and the build
    // number, its last 20 characters when longer, so the number stays.
    static std::string GetBuildReasonText(const Symbol& templateId, int buildNumber);

    // Moves to a building state (0 vacant plot, 1 under construction, 2
    // waiting for completion, 3 built, 4 active).
    void StateTransition(int state);
    void SetMacromapMesh(Model::BuildingNode node);
    void SetModeOnTownmapIcon();
    // The building's icon once its model is bound to the town mesh, and
    // the state the save keeps for it.
    void CreateIcon(Model& model);
    void RestoreState();
    // Registers the icon with the town map's icon layer.
    void InitializeTownMapIcon();
    void StartConstruction(const BuildableLot* lot);
    void StartNPCHouseConstruction(const Symbol& templateId, int templateIndex);
    void SkipConstructionTime();
    void CompleteConstruction(bool quiet);
    void ActivateBuilding();
    void ResetBuilding();
    // Stored construction end minus now, in seconds (negative once passed).
    TimeValue TimeTilConstructed() const;
    bool ConstructionFinished() const;
    bool HasRevenueToBeCollected() const;
    // Whether a tap collects waiting revenue (never for the party boat), and
    // the collection.
    bool CanCollectRevenue() const;
    void CollectRevenue();
    // A tap on a town-map object; true when it was consumed.
    bool HandleContextMenu(ZebObject* person);
    // Offers a further house for lifestyle points.
    void AddHouseForLP();

    const BuildableLot* GetBuildableLot() const { return m_BuildableLot; }
    void SetBuildableLot(const BuildableLot* lot) { m_BuildableLot = lot; }
    const std::shared_ptr<TownMapIcon>& GetTownMapIcon() const { return m_TownMapIcon; }
    void SetTownMapIcon(const std::shared_ptr<TownMapIcon>& icon) { m_TownMapIcon = icon; }

private:
    // The lot the building is built from and its icon.
    const BuildableLot* m_BuildableLot = nullptr;
    std::shared_ptr<TownMapIcon> m_TownMapIcon;
};

} // namespace qf::app
