// A notification director for tests that records the dialogs whose screens
// later work writes: the hobby collectibles browser and the competition
// venue's three dialogs, as "Kind arguments" lines in order.
#pragma once

#include "goals/Competition.h"
#include "RecordingNotificationDirector.h"
#include "symbols/ZebSymbol.h"

#include <string>
#include <vector>

namespace qf::app {

class RecordingDialogsDirector final : public RecordingNotificationDirector {
public:
    void AddHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item) override
    {
        m_Dialogs.push_back(std::string("HobbyCollectiblesDialog ") + hobby.c_str() + " " + item.c_str());
    }
    void AddCompetitionStartDialog(const Symbol& competition) override
    {
        m_Dialogs.push_back(std::string("CompetitionStartDialog ") + competition.c_str());
    }
    void AddCompetitionInProgressDialog(const Symbol& competition) override
    {
        m_Dialogs.push_back(std::string("CompetitionInProgressDialog ") + competition.c_str());
    }
    void AddCompetitionCompleteDialog(const CompetitionResult& result) override
    {
        m_Dialogs.push_back(std::string("CompetitionCompleteDialog ") + result.m_CompetitionID.c_str() + " " +
                            std::to_string(result.m_Place));
    }

    std::vector<std::string> m_Dialogs;
};

} // namespace qf::app
