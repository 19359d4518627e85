// The school challenge: best student's progress and the event's countdown.
#include "goals/ui/CareerChallengeDialog.h"

#include "data/Triggers.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/math/Saturate.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Career.h"
#include "savegame/CareerLevel.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ProgressBar.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"

#include <algorithm>

namespace qf::app {

// Fills a notification with the school progress of one student and keeps its countdown current.
// Setup finds the layout's nodes, asks PickAppropriateZeb for the student and writes the portrait,
// percentage and bar once, so later progress does not show until Setup runs again. OnUpdate then
// rewrites only the timer text, through the m_Timer node that Setup stored. Nodes are looked up
// without being created, so each one is checked before it is used.
CareerChallengeDialog::CareerChallengeDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_RELATIONSHIPMS), false);
    AddTexturePack(CString(kTexturePack));
}

CareerChallengeDialog::~CareerChallengeDialog() = default;

IZebObject* CareerChallengeDialog::PickAppropriateZeb()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!scene || !save)
        return nullptr;
    IZebObject* best = nullptr;
    int bestLevel = 0;
    for (const Symbol& id : save->GetControllableZebIds()) {
        IZebObject* zeb = scene->GetZeb(id);
        const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
        // Ids with no object in the scene are skipped here too, so a returned zeb had a record,
        // which Setup relies on when it reads the record unchecked.
        if (!record || record->GetCareerID() != Symbol(CAREER_SCHOOL_STUDENT))
            continue;
        const int level = record->GetCareerLevel();
        // Testing for no best yet lets a student at level 0 win when nobody is higher. With levels
        // 0, 3, 3 the second is returned.
        if (!best || level > bestLevel) {
            best = zeb;
            bestLevel = level;
        }
    }
    return best;
}

String CareerChallengeDialog::TimeLeftText(int64_t endSeconds, int64_t nowSeconds)
{
    // The clamp to zero happens in 64 bits, before narrowing: end 400 and now 1000 give -600, then
    // 0.
    const int left = SaturateToInt32(std::max<int64_t>(endSeconds - nowSeconds, 0));
    return StringHelper::GetInstance().TimerStringLimitedHighestDenominations(left, 2);
}

void CareerChallengeDialog::Setup()
{
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    m_Timer = GetCastNodeNoCreate<scene2d_new::Text>(CString("TIMER"));
    const auto portrait = GetCastNodeFromSymbolNoCreate<Portrait>(Symbol("PORTRAIT"));
    const auto bar = GetCastNodeFromSymbolNoCreate<ProgressBar>(Symbol("CAREER_PROGRESS"));
    const auto percent = GetCastNodeFromSymbolNoCreate<scene2d_new::Text>(Symbol("TEXT_PERCENT"));
    IZebObject* zeb = PickAppropriateZeb();
    // m_Timer is already set at this point, so the countdown still runs when there is no student
    // to show.
    if (!zeb) {
        for (const char* node : { "PORTRAIT", "CAREER_PROGRESS", "TEXT_PERCENT", "PORTRAIT1" })
            SetNodeVisibility(node, false);
        return;
    }
    const ZebRecord* record = zeb->GetZebRecord();
    if (portrait) {
        portrait->SetZeb(record->GetID(), Symbol(PORTRAIT_NORMAL));
        portrait->SetEnabled(false);
    }
    const Career* career = record->GetCareer();
    if (!career)
        return;
    const bool maxed = record->IsCareerMaxed(career->GetID());
    const float progress = maxed ? 1.0f : record->GetCareerLevelProgress();
    const StringHelper& strings = StringHelper::GetInstance();
    // The cast drops the fraction, so 0.996 reads as 99 and 100 appears only at full progress.
    if (percent)
        percent->SetText(Format(strings.GetLocalizedString(Symbol(STRING_ACTIONPROGRESS_PERCENTFORMAT)),
                                int(progress * 100.0f)));
    if (bar) {
        bar->SetProgress(progress);
        // Levels are indexed from zero, so a maxed career of 5 levels shows the description of
        // level 4.
        const int level = maxed ? career->GetLevelCount() - 1 : record->GetCareerLevel();
        if (const auto stat = bar->GetCastNodeNoCreate<scene2d_new::Text>(CString("LEVELSTAT_NUMBER")))
            stat->SetText(strings.GetLocalizedString(career->GetLevel(level).GetDescription()));
    }
}

void CareerChallengeDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    // Null until Setup has run, and afterwards if the layout has no TIMER text.
    if (!m_Timer)
        return;
    const int64_t end = Triggers::Get().GetEndTime(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER));
    m_Timer->SetText(TimeLeftText(end, Time::m_Time.NowUTC()));
}

} // namespace qf::app
