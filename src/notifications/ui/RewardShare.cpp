// The reward dialogs' shares: one table of texts, pictures and contexts, and
// the posts through the social module.
#include "notifications/ui/RewardShare.h"

#include "qf/Format.h"
#include "savegame/RelationshipData.h"
#include "savegame/ZebRecord.h"
#include "social/ShareText.h"
#include "social/TwitterShare.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// Turns a reward into what its share buttons post. Each factory picks the text ids, the picture
// and the telemetry context, and stores the values for {1} and {2} as finished strings. The ids
// are looked up and filled in only when a text is asked for, while the level and number values are
// localised when the share is made, so the string tables must be loaded by then. Both posts take
// their text from the getters.
String NumberText(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

} // namespace

RewardShare RewardShare::ForLevel(int level)
{
    RewardShare share;
    share.m_TwitterTextID = Symbol(STRING_LEVEL_UP_SHARE_TWITTER_TEXT);
    share.m_FacebookCaptionID = Symbol(STRING_LEVEL_UP_SHARE_FACEBOOK_CAPTION);
    share.m_ImageName = Format(CString("levels/{0}.png"), level);
    // {1} receives the whole localised phrase, such as "Level 12", and not the bare number.
    share.m_First = Format(StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_LEVEL_NUM)), level);
    share.m_Context = "level_up";
    return share;
}

RewardShare RewardShare::ForTownValue(int townValue)
{
    RewardShare share;
    share.m_TwitterTextID = Symbol(STRING_TOWNVALUE_SHARE_TWITTER_TEXT);
    share.m_FacebookCaptionID = Symbol(STRING_TOWNVALUE_SHARE_FACEBOOK_CAPTION);
    share.m_ImageName = "townvalue.png";
    // With the number format {0:n}, 1234567 becomes 1,234,567.
    share.m_First = NumberText(townValue);
    share.m_Context = "town_value";
    return share;
}

RewardShare RewardShare::ForZebCount(int count)
{
    RewardShare share;
    // Only a count of exactly 1 takes the single texts; 0 uses the plural ones.
    share.m_TwitterTextID =
        Symbol(count == 1 ? STRING_ZEBCOUNT_SHARE_TWITTER_TEXT_SINGLE : STRING_ZEBCOUNT_SHARE_TWITTER_TEXT);
    share.m_FacebookCaptionID =
        Symbol(count == 1 ? STRING_ZEBCOUNT_SHARE_FACEBOOK_CAPTION_SINGLE : STRING_ZEBCOUNT_SHARE_FACEBOOK_CAPTION);
    share.m_ImageName = Format(CString("zebs/{0}.png"), count);
    share.m_First = NumberText(count);
    share.m_Context = "zeb_count";
    return share;
}

std::optional<RewardShare> RewardShare::ForMilestone(const Symbol& milestone, const ZebRecord* zeb,
                                                     const ZebRecord* otherZeb)
{
    if (!zeb || !otherZeb)
        return std::nullopt;
    RewardShare share;
    // The move-in is tested first, so an entry of that name in the relationship data has no
    // effect.
    if (milestone == Symbol(ACTION_ASKTOMOVEIN)) {
        share.m_TwitterTextID = Symbol(STRING_TOREL_MOVEIN_SHARE_TWITTER_TEXT);
        share.m_FacebookCaptionID = Symbol(STRING_TOREL_MOVEIN_SHARE_FACEBOOK_CAPTION);
        share.m_ImageName = "relationship_states/movein.png";
    } else if (const RelationshipData* data = RelationshipData::m_Instance) {
        share.m_TwitterTextID = data->GetTransitionShareTwitterText(milestone);
        share.m_FacebookCaptionID = data->GetTransitionShareFacebookCaption(milestone);
        share.m_ImageName = data->GetTransitionShareFacebookIcon(milestone);
    }
    // The order matters to the sentence: {1} is the Zeb who moves in and {2} the one who is
    // joined.
    share.m_First = zeb->GetFirstName();
    share.m_Second = otherZeb->GetFirstName();
    share.m_Context = "relationship";
    return share;
}

String RewardShare::GetTwitterText() const
{
    // The values go in as they are, so a first name typed as {1} stays {1}.
    return FillShareText(StringHelper::GetInstance().GetLocalizedString(m_TwitterTextID), String(L"XXXXXX"), m_First,
                         m_Second);
}

String RewardShare::GetFacebookText() const
{
    // {0} is given itself as its value, so the caption still holds it after filling.
    return FillShareText(StringHelper::GetInstance().GetLocalizedString(m_FacebookCaptionID), String(L"{0}"), m_First,
                         m_Second);
}

void RewardShare::ShareOnTwitter() const
{
    // When no message can go out, the notice takes its place and the method ends before a
    // telemetry callback is made.
    if (!CanShareTweet()) {
        ShowNoTwitterDialog();
        return;
    }
    ShareTweet(GetTwitterText(), TwitterShareTelemetryCallback(m_Context));
}

void RewardShare::ShareOnFacebook() const
{
    // The picture goes along by name only; the social module resolves it.
    ShareFacebookPost(GetFacebookText(), m_ImageName, FacebookShareTelemetryCallback(m_Context));
}

} // namespace qf::app
