/*
 * Builds an achievement record from one entry of the type list, leaving the holder count and the
 * user's flag at their defaults.
 */
#include "zorb/core/SocialAchievement.h"

#include "zorb/core/CoreRoutines.h"

namespace zorb {

SocialAchievement SocialAchievement::initWithDictionaryContents(const Value& dictionary)
{
    SocialAchievement achievement;
    if (!dictionary.IsDictionary())
        return achievement;
    achievement.achievementTypeCode = CheckNullString(dictionary.Find("achievementTypeCode"));
    achievement.displayDescription = CheckNullString(dictionary.Find("description"));
    achievement.achievementTypeURI = CheckNullString(dictionary.Find("achievementTypeURI"));
    constexpr size_t kTypePrefix = 18;
    // Keeps substr from throwing on a shorter address; one of exactly 18 characters gives an empty
    // id.
    if (achievement.achievementTypeURI.size() >= kTypePrefix)
        achievement.achievementId = achievement.achievementTypeURI.substr(kTypePrefix);
    return achievement;
}

} // namespace zorb
