// What a reward dialog's two share buttons post: the texts, the picture and
// the telemetry context of one reward, and the two posts themselves.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <optional>

namespace qf::app {

class ZebRecord;

struct RewardShare {
    Symbol m_TwitterTextID;
    Symbol m_FacebookCaptionID;
    // Relative to the social module's image server.
    CString m_ImageName;
    // The values of the placeholders {1} and {2}.
    String m_First;
    String m_Second;
    CString m_Context;

    static RewardShare ForLevel(int level);
    static RewardShare ForTownValue(int townValue);
    // A count of 1 has texts of its own.
    static RewardShare ForZebCount(int count);
    // A move-in (ACTION_ASKTOMOVEIN) has fixed texts; any other milestone's
    // come from the relationship data. Nothing without both Zebs: the post
    // names them.
    static std::optional<RewardShare> ForMilestone(const Symbol& milestone, const ZebRecord* zeb,
                                                   const ZebRecord* otherZeb);

    // The localised texts: a short message puts "XXXXXX" for {0}; a feed
    // caption keeps "{0}" for the post to carry.
    String GetTwitterText() const;
    String GetFacebookText() const;

    // Sends the short message, or shows why none can go out now.
    void ShareOnTwitter() const;
    // Posts to the feed; no availability is asked first.
    void ShareOnFacebook() const;
};

} // namespace qf::app
