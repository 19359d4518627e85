// One achievement type of the game back-end as the social info keeps it,
// with how many hold it and whether the user does. The social module adds
// the rest of its record.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct SocialAchievement {
    std::string achievementTypeCode;
    std::string displayDescription;
    std::string achievementTypeURI;
    // The type URI without its first 18 characters; empty for a shorter one.
    std::string achievementId;
    int count = 0;
    bool userHasAchievement = false;

    // From a type's properties ("achievementTypeCode", "description",
    // "achievementTypeURI").
    static SocialAchievement initWithDictionaryContents(const Value& properties);
    // The record as the social info's list and the events carry it.
    Value ToValue() const;
};

} // namespace zorb
