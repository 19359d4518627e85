// The competing-now dialog: entrant, rewards and the countdown.
#include "goals/ui/CompetitionInProgressDialog.h"

#include "goals/Competition.h"
#include "goals/ICompetitions.h"
#include "goals/ui/CompetitionStartDialog.h"
#include "qf/Format.h"
#include "qf/math/Saturate.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameRewards.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"

#include <cstdint>
#include <utility>

namespace qf::app {

CompetitionInProgressDialog::CompetitionInProgressDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS), false);
}

CompetitionInProgressDialog::~CompetitionInProgressDialog() = default;

// The competition comes from the id and the entrant from the saved state. The two are looked up
// separately, and a missing one leaves out its own part while the other is still filled in.
void CompetitionInProgressDialog::Setup(const Symbol& competitionId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    SaveGameRewards::CompetitionStateDesc state;
    if (save)
        save->GetRewards().GetCompetitionStateDesc(state);
    const ICompetitions* competitions = ICompetitions::GetInstance();
    const Competition* competition = competitions ? competitions->GetCompetition(competitionId) : nullptr;
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    if (competition) {
        SetStringID("COMPETITION_IN_PROGRESS_DESCRIPTION", competition->m_InProgressDescription);
        SetStringID("COMPETITION_TITLE", competition->m_Title);
        if (const auto thumbnail = GetCastNodeNoCreate<Thumbnail>(CString("COMPETITION_THUMBNAIL")))
            thumbnail->SetIcon(competition->m_Thumbnail);
    }
    // The same node is looked up as two types: as a button here to bind the click, and as a
    // Portrait below to set the picture. The click is bound even when there is no entrant record.
    if (GetCastNodeNoCreate<UIButton>(CString("PORTRAIT")))
        SetMethodForButton("PORTRAIT", [this](const UIButton*, uint32_t) { OnClickedPortrait(); },
                           Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // An empty id in the state means that no Zeb is entered, so the name and portrait are left
    // alone.
    const std::shared_ptr<const ZebRecord> record =
        save && state.m_ZebId != Symbol() ? std::as_const(*save).GetZebRecord(state.m_ZebId) : nullptr;
    if (record) {
        SetStringValue("NAME", record->GetName());
        if (const auto portrait = GetCastNodeNoCreate<Portrait>(CString("PORTRAIT")))
            portrait->SetZeb(state.m_ZebId, Symbol(PORTRAIT_NORMAL));
    }
    // Called here so that the countdown has its text before the first update. It may already close
    // the dialog when no time is left; the rewards below are filled in either way.
    UpdateTimer();
    if (competition)
        CompetitionStartDialog::SetupRewards(*this, *competition);
}

// Runs once from Setup and then on every update. The check for the node comes first, so a layout
// without "TIMER" neither counts down nor closes itself through this method.
void CompetitionInProgressDialog::UpdateTimer()
{
    if (!GetCastNodeNoCreate<scene2d_new::Text>(CString("TIMER")))
        return;
    const ICompetitions* competitions = ICompetitions::GetInstance();
    // Without the competitions service the time left counts as 0, which takes the closing path
    // below.
    const int64_t left = competitions ? competitions->GetTimeToCompetitionEnd() : 0;
    if (left <= 0) {
        // Updates can continue while the dialog is closing, so the check keeps each of them from
        // asking for another close.
        if (!IsClosing())
            CloseNotification();
        return;
    }
    // The division drops the fraction: 90500 gives 90 seconds, and 999 gives 0 while the dialog is
    // still open, because closing tests the undivided value. Saturating keeps a very long time
    // from wrapping round in the 32-bit result.
    const int seconds = SaturateToInt32(left / 1000);
    SetStringValue("TIMER", Format(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_COMPETITION_TIME_LEFT")),
                                   StringHelper::GetInstance().TimerStringSingleCharFormat(seconds)));
}

void CompetitionInProgressDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    UpdateTimer();
}

} // namespace qf::app
