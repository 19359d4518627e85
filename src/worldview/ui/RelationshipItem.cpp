// The relationship entry's set-up and status.
#include "worldview/ui/RelationshipItem.h"

#include "game/ISceneGame.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/RelationshipData.h"
#include "savegame/RelationshipStatus.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "worldview/ui/InfoPanel.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/RelationshipProgressBar.h"

#include <cmath>

namespace qf::app {

// Shows one relationship and can be handed another at any time. SetRelationship compares the new
// owner and target with the remembered ones, sets up the portrait, name and idle clip when either
// differs, and then calls RefreshStatus. RefreshStatus works out the state and progress, reports
// whether they differ from the previous call and updates the bar. Refresh events lead to
// RefreshStatus directly. Init must run first to find the nodes that both methods fill.
RelationshipItem::RelationshipItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

RelationshipItem::RelationshipItem(const Symbol& identifier,
                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

RelationshipItem::~RelationshipItem() = default;

void RelationshipItem::Init()
{
    UIListItem::Init();
    m_NameText = GetCastNode<scene2d_new::Text>(CString("TEXT_NAME"));
    m_StatusBar = GetCastNode<RelationshipProgressBar>(CString("STATUS_ACTIVE"));
    m_Portrait = GetCastNode<Portrait>(CString("BUTTON_PORTRAIT"));
    if (std::shared_ptr<LayoutWidget> glow = GetCastNodeNoCreate<LayoutWidget>(CString("RELATIONSHIPS_GLOW")))
        m_StatusBar->SetChangeAnimationNode(glow, 3);
    SetSolidAnimations(Symbol(IDLE), Symbol(ACTIVE));
}

bool RelationshipItem::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        RefreshStatus();
    return UIListItem::OnEvent(event);
}

void RelationshipItem::SetRelationship(const Symbol& owner, const ZebRelationship& relationship)
{
    const Symbol target = relationship.GetTarget();
    if (target != m_TargetID || owner != m_OwnerID) {
        m_TargetID = target;
        m_Relationship = relationship;
        ISceneGame* scene = InfoPanel::GetGameScene();
        if (m_Portrait && scene != nullptr && scene->GetZeb(target) != nullptr)
            m_Portrait->SetZeb(target, Symbol(PORTRAIT_NORMAL));
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        const std::shared_ptr<ZebRecord> record = save ? save->GetZebRecord(target) : nullptr;
        // The name comes from the save, so it can be shown for someone who is not in the scene,
        // whereas the portrait needs the Zeb to be there.
        if (m_NameText && record)
            m_NameText->SetText(record->GetName());
        // Ends animations begun for the relationship shown before, ahead of the new status being
        // applied.
        if (m_StatusBar)
            m_StatusBar->StopChangeAnimations();
        SetSolidAnimations(Symbol(record && record->IsTween() ? IDLE_TWEEN : IDLE), Symbol(ACTIVE));
    }
    // Runs after m_TargetID is set, because the status looks the target up in the scene by that
    // ID.
    RefreshStatus();
    m_OwnerID = owner;
}

bool RelationshipItem::RefreshStatus()
{
    const RelationshipData* data = RelationshipData::m_Instance;
    // Leaves the remembered values alone, so the next successful call compares with the last
    // status actually read.
    if (!m_Relationship.IsValid() || data == nullptr)
        return false;
    const RelationshipStatus status = data->GetRelationshipStatus(m_Relationship);
    const Symbol description = m_Relationship.GetDescription();
    Symbol state = status.GetState();
    const float progress = status.GetProgress();
    // Going from 0.5 to 0.50005 is no change, while 0.5 to 0.502 is one. The negated test also
    // makes a NaN progress count as changed, since comparisons with NaN are false.
    const bool changed = description != m_LastDescription || state != m_LastState ||
                         !(std::fabs(progress - m_LastProgress) <= kProgressEpsilon);
    // Remembered before the bar is looked at, so the result is right even for an entry without a
    // bar.
    m_LastDescription = description;
    m_LastState = state;
    m_LastProgress = progress;
    if (!m_StatusBar)
        return changed;
    if (state == Symbol()) {
        m_StatusBar->SetVisible(false);
        return changed;
    }
    m_StatusBar->SetVisible(true);
    ISceneGame* scene = InfoPanel::GetGameScene();
    const IZebObject* target = scene != nullptr ? scene->GetZeb(m_TargetID) : nullptr;
    // The bar shows the realtime progress, while the result above compares the plain one, so the
    // bar may move although the call returns false.
    m_StatusBar->SetProgress(status.GetRealtimeProgress(m_Relationship, target, state));
    m_StatusBar->SetRelationshipState(state);
    m_StatusBar->SetStringID("ACTION_NAME", description);
    return changed;
}

} // namespace qf::app
