// The cross-promotion tags the maker's promotions target the player by. The
// cross-promotion component's own work fills in the tags and their file.
#pragma once

#include <string>

namespace zorb {

class VNDPTargetedCrossPromotion {
public:
    virtual ~VNDPTargetedCrossPromotion() = default;
    // The installed component.
    static VNDPTargetedCrossPromotion& getComponent();
    // Null restores the one that keeps no tags.
    static void SetComponent(VNDPTargetedCrossPromotion* component);

    // Sets tag `tagId` ("Y" or "N").
    virtual void updateTag(int /*tagId*/, const std::string& /*value*/) {}
};

} // namespace zorb
