// The cross-promotion tags the maker's promotions target the player by:
// whether the player spent money ("SP"), holds an account of the maker's
// identity service ("OM") and logged in with the social network ("FB"), each
// "Y" or "N", kept across runs.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

class VNDPTargetedCrossPromotion {
public:
    static constexpr int kSpentTag = 0;
    static constexpr int kIdentityAccountTag = 1;
    static constexpr int kSocialNetworkTag = 2;

    virtual ~VNDPTargetedCrossPromotion() = default;
    // The process-wide component, created and set up on first use (or the
    // one installed).
    static VNDPTargetedCrossPromotion& getComponent();
    static void releaseComponent();
    // Tests: installs a component; null restores the process-wide one.
    static void SetComponent(VNDPTargetedCrossPromotion* component);

    // "SP", "OM", "FB"; empty for other numbers.
    static std::string getTagName(int tagId);

    // Sets the tag named by `tagId` and saves.
    virtual void updateTag(int tagId, const std::string& value) = 0;
    // The tags (name → value); nothing while unset.
    virtual Value getTargetingTags() const = 0;
    // Each tag as name="value", joined by "&".
    virtual std::string getTargetingFlag() const = 0;
};

} // namespace zorb
