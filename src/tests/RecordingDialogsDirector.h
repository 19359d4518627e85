// A notification director for tests that records the dialogs whose screens
// later work writes: the hobby collectibles browser and the competition
// venue's three dialogs, and the help's tutorial dialogs (their entry's
// "dialogID" and "layoutID"), as "Kind arguments" lines in order.
#pragma once

#include "goals/Competition.h"
#include "RecordingNotificationDirector.h"
#include "symbols/ZebSymbol.h"

#include "qf/serialization/Object.h"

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

    void AddTutorialDialog(const serialization::Object& dialog) override
    {
        const Symbol id = dialog.IsValid() ? dialog.Get<Symbol>("dialogID", Symbol()) : Symbol();
        const CString layout = dialog.IsValid() ? dialog.Get<CString>("layoutID", CString()) : CString();
        m_Dialogs.push_back(std::string("TutorialDialog ") + id.c_str() + " " + layout.c_str());
    }

    std::vector<std::string> m_Dialogs;
};

} // namespace qf::app
