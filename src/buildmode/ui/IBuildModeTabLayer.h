// What the catalogue's category tabs ask of the build-mode screen that owns
// them: its catalogue data, its tutorial rules and its inventory, and where a
// chosen category goes. The build-mode screen implements it.
#pragma once

#include "savegame/BuyCategory.h"

namespace qf::app {

class BuildModeData;

class IBuildModeTabLayer {
public:
    virtual ~IBuildModeTabLayer() = default;

    // A catalogue category was chosen.
    virtual void OnCategoryClick(BuyCategory category) = 0;
    // Whether a tutorial guide keeps the category closed; never for Move
    // and Inventory.
    virtual bool IsDisabled(const BuyCategory& category) const = 0;
    // Whether the inventory holds an item of the category.
    virtual bool HasInventoryItem(const BuyCategory& category) const = 0;
    // Whether a tutorial guide asks the tab buttons to draw attention.
    virtual bool ShouldPulseTabs() const = 0;
    // The catalogue the tabs are built from.
    virtual const BuildModeData& GetBuildModeData() const = 0;
};

} // namespace qf::app
