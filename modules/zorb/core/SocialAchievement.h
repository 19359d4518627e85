// One achievement type of the game back-end, and how many users hold it.
#pragma once

#include "zorb/core/Value.h"

#include <string>

namespace zorb {

struct SocialAchievement {
    std::string achievementTypeCode;
    std::string displayDescription;
    std::string achievementTypeURI;
    // The type address past its fixed 18-character prefix; empty for a
    // shorter address.
    std::string achievementId;
    // How many users hold it, and whether the current user does; the SDK
    // core fills them from the user's achievements.
    int count = 0;
    bool userHasAchievement = false;

    // An entry of the back-end's achievement type list.
    static SocialAchievement initWithDictionaryContents(const Value& dictionary);
};

} // namespace zorb
