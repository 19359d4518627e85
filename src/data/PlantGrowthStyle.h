// How a growing plant looks: its model nodes and animations, and where and
// when its fruit appear.
#pragma once

#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

struct PlantGrowthStyle {
    struct FruitLocator {
        Symbol m_NodeId;
        float m_TimeRatio = 0.0f;
    };

    // The key of the seed table.
    Symbol m_StyleId;
    Symbol m_RootNode;
    Symbol m_GrowAnim;
    Symbol m_IdleAnim;
    float m_FoliageGrowthFraction = 0.0f;
    // In file order.
    vnstl::vector<FruitLocator> m_SpawnNodes;
};

} // namespace qf::app
