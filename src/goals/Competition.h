// The values of the daily hobby competitions: one competition as the
// competitions data defines it, the rewards of one place, and a finished
// competition's result as its dialog shows it.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qf::app {

// The rewards of one place: Zebcoins, lifestyle points, experience.
struct CompetitionPlacing {
    int32_t m_Zebcoins = 0;
    int32_t m_LifestylePoints = 0;
    int32_t m_XP = 0;
};

struct Competition {
    // Who may enter, in the program's bits.
    enum AgeFlag : int32_t {
        Adult = 1,
        Tween = 2,
    };

    Symbol m_ID;
    int32_t m_AgeFlags = 0;
    // The hobby (or career) whose level decides the entrant's chances.
    Symbol m_LinkedCareer;
    // Shown per Zeb in the selection list: "{0}" the level + 1, "{1}" the
    // hobby's level count.
    Symbol m_HobbyStatus;
    // The weight of this competition when the next one is drawn.
    float m_Chance = 0.0f;
    Symbol m_Title;
    Symbol m_Description;
    Symbol m_InProgressDescription;
    Symbol m_FacebookCaption;
    CString m_FacebookIcon;
    CString m_Thumbnail;
    // The reason given with every reward this competition pays.
    std::wstring m_TelemetryRewardAction;
    // Index 0 is first place.
    std::vector<CompetitionPlacing> m_Placings;
};

// What the result dialog is set up with: the competition and the place
// (0 is first).
struct CompetitionResult {
    Symbol m_CompetitionID;
    int m_Place = 0;
};

} // namespace qf::app
