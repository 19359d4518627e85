// The cross-promotion tags kept as JSON text in the SDK's preference file
// "VNDPTargetedCrossPromotion".
#pragma once

#include "zorb/core/VNDPTargetedCrossPromotion.h"

namespace zorb {

class VNDPTargetedCrossPromotionImpl : public VNDPTargetedCrossPromotion {
public:
    static constexpr const char* kDefaultsKey = "VNDPTargetedCrossPromotion";

    // Reads the stored tags. None stored, or stored text that is not a JSON
    // object: the defaults, all "N", are taken and written back (an object
    // that did not read would otherwise leave the tags unset for good).
    void setup();
    void save() const;

    void updateTag(int tagId, const std::string& value) override;
    Value getTargetingTags() const override { return _tags; }
    std::string getTargetingFlag() const override;
    const Value& tags() const { return _tags; }

private:
    Value _tags;
};

} // namespace zorb
