// The experience bar's refresh, level-up fill and celebration.
#include "worldview/ui/LevelProgress.h"

#include "worldview/ui/ProgressBarLagging.h"

#include "data/Triggers.h"
#include "game/Time.h"
#include "savegame/SaveGame.h"
#include "store/CurrencyStoreShowing.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/TextBox.h"

#include "qf/Event.h"

#include <algorithm>

namespace qf::app {

LevelProgress::LevelProgress(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

LevelProgress::~LevelProgress()
{
    // The percentage text may outlive the bar; its armed handler names it.
    if (m_PercentText)
        m_PercentText->ClearAnimEndHandler();
}

bool LevelProgress::OnEvent(const Event& event)
{
    // Only a flag is set here; the idle animation itself is chosen in the next Refresh that can
    // act on it.
    if (event.m_Type == EventAppResume || event.m_Type == kEventSceneChanged)
        m_RefreshIdleAnimation = true;
    else if (event.m_Type == EventRefresh)
        Refresh(static_cast<const RefreshEvent&>(event));
    return LayoutWidget::OnEvent(event);
}

void LevelProgress::AppendChild(const NodePtr& child)
{
    // Refresh does nothing until both text boxes have been caught here. The bar is not caught this
    // way but looked up by name in UpdateLevelProgressBar.
    if (auto box = std::dynamic_pointer_cast<TextBox>(child)) {
        if (IsNodeCorrectStringID("LEVELSTAT_PERCENTAGE", child))
            m_PercentText = box;
        else if (IsNodeCorrectStringID("LEVELSTAT_NUMBER", child))
            m_LevelText = box;
    }
    LayoutWidget::AppendChild(child);
}

void LevelProgress::Refresh(const RefreshEvent& event)
{
    (void)event;
    if (!m_PercentText || !m_LevelText)
        return;
    // While the server is awaited the flag stays set, so a later refresh makes the choice.
    if (!Time::Get().IsWaitingForServer() && m_RefreshIdleAnimation) {
        const bool coins = Triggers::Get().IsTriggered(Symbol(EVENT_CONSTRUCTION_COINS_TIMED), Triggers::s_empty);
        SetAnimation(Symbol(coins ? IDLE_CONSTRUCT_COINS : IDLE).GetSymbol(), 0.0f, false, 1.0f);
        m_RefreshIdleAnimation = false;
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const bool visible = save != nullptr;
    if (m_Bar)
        m_Bar->SetVisible(visible);
    m_PercentText->SetVisible(visible);
    m_LevelText->SetVisible(visible);
    if (!save)
        return;
    // A requirement below 1 counts as a full bar, which also avoids dividing by zero. The
    // percentage is truncated: 450 of 600 XP shows 75, and 599 of 600 shows 99, so 100 appears
    // only once the requirement is met.
    const int required = save->GetProgress().GetXPRequiredForNextLevel();
    const float fraction =
        required < 1 ? 1.0f : std::clamp(float(save->GetMetascoreXP()) / float(required), 0.0f, 1.0f);
    m_PercentText->SetNumber(int(fraction * 100.0f), Symbol(STRING_HUD_PERCENT));
    const int level = save->GetMetascoreLevel();
    // This must run before UpdateLevelProgressBar: the filling state makes that call leave the bar
    // at 1.0 instead of dropping it to the new level's fraction. The percentage text already shows
    // the new value meanwhile.
    if (level != m_LastLevel) {
        // Behind the currency store the level changes without the fill.
        if (!IsCurrencyStoreShowing()) {
            m_LevelUpState = LevelUpFilling;
            if (m_Bar)
                m_Bar->SetProgress(1.0f);
        }
        m_LevelText->SetNumber(level, Symbol(STRING_NUMBER_FORMAT));
        // Recorded even behind the store, so the skipped fill is not played later for the same
        // level.
        m_LastLevel = level;
    }
    UpdateLevelProgressBar(fraction);
}

// Once the bar is known, it follows the fraction only when no level-up is in progress.
void LevelProgress::UpdateLevelProgressBar(float fraction)
{
    if (m_Bar) {
        if (m_LevelUpState == LevelUpNone)
            m_Bar->SetProgress(fraction);
        return;
    }
    m_Bar = GetCastNode<ProgressBarLagging>("PROGRESS");
    if (!m_Bar)
        return;
    // On first lookup the bar snaps to its value, and the reset below cancels a fill that Refresh
    // has just begun without a bar.
    m_Bar->SnapProgress(fraction);
    m_Bar->SetVisible(true);
    m_LevelUpState = LevelUpNone;
}

void LevelProgress::PlayXPAttention()
{
    // Holds the bar at zero against refreshes until the percentage text's animation ends.
    m_LevelUpState = LevelUpAttention;
    if (m_Bar) {
        m_Bar->SetProgress(0.0f);
        m_Bar->ShowAttention();
    }
    const qf::Symbol attention = Symbol(ATTENTION).GetSymbol();
    if (m_LevelText)
        m_LevelText->SetAnimation(attention, 0.0f, false, 1.0f);
    if (m_PercentText) {
        m_PercentText->SetAnimation(attention, 0.0f, false, 1.0f);
        m_PercentText->SetAnimEndHandler(attention, [this] { StopLevelUpAnimation(); });
    }
}

// Leaves the bar untouched; the next Refresh moves it to the real fraction.
void LevelProgress::StopLevelUpAnimation()
{
    m_LevelUpState = LevelUpNone;
}

} // namespace qf::app
