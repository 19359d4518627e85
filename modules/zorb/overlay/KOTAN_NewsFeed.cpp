/*
 * Gives a news row its identity, its log text and its form as a keyed Value. Equality and the hash
 * both rest on mNewsFeedId, so they must change together, or hashed sets would miss rows. toValue
 * and fromValue share one set of keys, spelled like the fields. A field added to the record needs
 * a line in both to survive the round trip, and one in description to show in logs.
 */
#include "zorb/overlay/KOTAN_NewsFeed.h"

#include <functional>
#include <utility>

namespace zorb {

namespace {

// Hands back a reference, so the "(null)" text lives in a static; a local string would be gone
// before the caller read it.
const std::string& OrNull(const std::string& text)
{
    static const std::string s_Null = "(null)";
    return text.empty() ? s_Null : text;
}

} // namespace

int KOTAN_NewsFeed::feedTypeOfCategory(const std::string& categoryLabel)
{
    static const std::pair<const char*, int> kTypes[] = {
        {"velora_promotion", kFeedTypePromotion}, {"velora_score", kFeedTypeScore},
        {"velora_achievement", kFeedTypeAchievement}, {"velora_news", kFeedTypeNews},
        {"velora_info", kFeedTypeInfo},           {"velora_gameplay", kFeedTypeGameplay},
    };
    // The left operand is a std::string, so this compares content, not pointers. A label with
    // other case or a trailing space matches no entry and ends as kFeedTypeUpdate.
    for (const auto& [label, type] : kTypes)
        if (categoryLabel == label)
            return type;
    return kFeedTypeUpdate;
}

KOTAN_NewsFeed KOTAN_NewsFeed::loadMorePlaceholder()
{
    KOTAN_NewsFeed placeholder;
    placeholder.mFeedType = kFeedTypeLoadMore;
    return placeholder;
}

bool KOTAN_NewsFeed::isEqual(const KOTAN_NewsFeed& other) const
{
    if (this == &other)
        return true;
    // Two empty ids would compare equal as texts, so the empty check has to stand beside the
    // comparison to keep separate placeholders apart.
    return !mNewsFeedId.empty() && mNewsFeedId == other.mNewsFeedId;
}

std::string KOTAN_NewsFeed::description() const
{
    std::string text;
    for (const std::string* field : {&mNewsFeedId, &mUserName, &mPictureLink, &mMessage, &mCreatedTime})
        text += OrNull(*field) + " ";
    text += std::to_string(mFeedType) + " ";
    for (const std::string* field : {&mTargetLink, &mNodusId, &mConfluoId, &mSellId, &mProductId, &mMetadata, &mTitle})
        text += OrNull(*field) + " ";
    // The last field gets no space after it, unlike those before, so the text has no trailing
    // blank.
    text += std::to_string(mChallengeable ? 1 : 0);
    return text;
}

size_t KOTAN_NewsFeedHash::operator()(const KOTAN_NewsFeed& feed) const
{
    return std::hash<std::string>()(feed.mNewsFeedId);
}

Value KOTAN_NewsFeed::toValue() const
{
    Value value = Value::MakeDictionary();
    value.SetText("mUserName", mUserName);
    value.SetText("mMessage", mMessage);
    value.SetText("mCreatedTime", mCreatedTime);
    value.SetText("mPictureLink", mPictureLink);
    value.SetNumber("mFeedType", mFeedType);
    value.Set("mChallengeable", Value::MakeBool(mChallengeable));
    value.SetText("mTargetLink", mTargetLink);
    value.SetText("mNewsFeedId", mNewsFeedId);
    value.SetText("mMetadata", mMetadata);
    value.SetText("mSellId", mSellId);
    value.SetText("mProductId", mProductId);
    value.SetText("mConfluoId", mConfluoId);
    value.SetText("mNodusId", mNodusId);
    value.SetText("mTitle", mTitle);
    return value;
}

KOTAN_NewsFeed KOTAN_NewsFeed::fromValue(const Value& value)
{
    KOTAN_NewsFeed feed;
    feed.mUserName = value.TextOf("mUserName");
    feed.mMessage = value.TextOf("mMessage");
    feed.mCreatedTime = value.TextOf("mCreatedTime");
    feed.mPictureLink = value.TextOf("mPictureLink");
    // The type and the flag are read when their key exists; a form without them keeps the
    // defaults, kFeedTypeUpdate and false.
    if (const Value* type = value.Find("mFeedType"))
        feed.mFeedType = type->AsInt();
    if (const Value* challengeable = value.Find("mChallengeable"))
        feed.mChallengeable = challengeable->AsBool();
    feed.mTargetLink = value.TextOf("mTargetLink");
    feed.mNewsFeedId = value.TextOf("mNewsFeedId");
    feed.mMetadata = value.TextOf("mMetadata");
    feed.mSellId = value.TextOf("mSellId");
    feed.mProductId = value.TextOf("mProductId");
    feed.mConfluoId = value.TextOf("mConfluoId");
    feed.mNodusId = value.TextOf("mNodusId");
    feed.mTitle = value.TextOf("mTitle");
    return feed;
}

} // namespace zorb
