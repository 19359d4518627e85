#include "zorb/core/SocialAchievement.h"

namespace zorb {

namespace {
constexpr size_t kTypeUriPrefixLength = 18;
}

SocialAchievement SocialAchievement::initWithDictionaryContents(const Value& properties)
{
    SocialAchievement record;
    record.achievementTypeCode = properties.TextOf("achievementTypeCode");
    record.displayDescription = properties.TextOf("description");
    record.achievementTypeURI = properties.TextOf("achievementTypeURI");
    if (record.achievementTypeURI.size() > kTypeUriPrefixLength)
        record.achievementId = record.achievementTypeURI.substr(kTypeUriPrefixLength);
    return record;
}

Value SocialAchievement::ToValue() const
{
    Value value = Value::MakeDictionary();
    value.SetText("achievementTypeCode", achievementTypeCode);
    value.SetText("displayDescription", displayDescription);
    value.SetText("achievementTypeURI", achievementTypeURI);
    value.SetText("achievementId", achievementId);
    value.SetNumber("count", count);
    value.Set("userHasAchievement", Value::MakeBool(userHasAchievement));
    return value;
}

} // namespace zorb
