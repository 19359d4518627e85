// The relationship milestone dialog: its set-up, the wedding's completion and
// the shares.
#include "notifications/ui/RelationshipMilestoneDialog.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "notifications/ui/RewardShare.h"
#include "people/IZebObject.h"
#include "qf/Format.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/RelationshipData.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "worldview/ui/Portrait.h"

namespace qf::app {

namespace {

// A null Zeb gives a null record, so the result of FindMilestoneZeb can be passed in unchecked, as
// both share methods do.
const ZebRecord* RecordOf(const IZebObject* zeb)
{
    return zeb ? zeb->GetZebRecord() : nullptr;
}

// An empty Symbol stands for a missing Zeb or one without a record. The button handlers can store
// it as it is, because FindMilestoneZeb turns it back into null.
Symbol MilestoneZebId(const IZebObject* zeb)
{
    const ZebRecord* record = RecordOf(zeb);
    return record ? record->GetID() : Symbol();
}

// The Zeb of that id while it is in the scene.
IZebObject* FindMilestoneZeb(const Symbol& id)
{
    if (id.IsEmpty())
        return nullptr;
    // The engine and the scene may each be absent; either case counts as the Zeb not being there,
    // so callers have just the one null to test for.
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    return scene ? scene->GetZeb(id) : nullptr;
}

// The cast yields null both for a node the layout lacks and for one that is not a text, so Setup
// can pass its members without checking them.
void SetMilestoneText(const scene2d_new::NodePtr& node, const String& text)
{
    if (const auto textNode = std::dynamic_pointer_cast<scene2d_new::Text>(node))
        textNode->SetText(text);
}

} // namespace

// The portrait is looked up by id inside the given node, not expected to be the node itself. A
// null node, or one that is not a LayoutWidget, gives null.
std::shared_ptr<Portrait> GetPortraitFromNode(const scene2d_new::NodePtr& node)
{
    const auto widget = std::dynamic_pointer_cast<LayoutWidget>(node);
    return widget ? widget->GetCastNodeNoCreate<Portrait>(CString("PORTRAIT")) : nullptr;
}

RelationshipMilestoneDialog::RelationshipMilestoneDialog(
    const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_MILESTONE, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD |
                             NOTIFICATION_FLAG_HIDE_WORLD_ICONS)
{
    AddTexturePack(CString("/published/texturepacks_ui/events_special.m3g"));
}

RelationshipMilestoneDialog::~RelationshipMilestoneDialog() = default;

// Keeps hold of the parts that Setup fills, picked out by identifier as they are attached. A part
// that is absent or of another type leaves its member null, which is why Setup tests them, and why
// Setup has an effect only on children attached before it runs.
void RelationshipMilestoneDialog::AppendChild(const NodePtr& child)
{
    if (child) {
        const auto is = [&child](const char* name) { return child->GetIdentifier() == Symbol(name).GetSymbol(); };
        if (is("PORTRAIT1"))
            m_Portrait1 = GetPortraitFromNode(child);
        else if (is("PORTRAIT2"))
            m_Portrait2 = GetPortraitFromNode(child);
        else if (is("HEADER_FRIENDS"))
            m_HeaderText = child;
        else if (is("TEXT_STATUS"))
            m_StatusText = child;
        else if (is("TEXT_XPVALUE"))
            m_XPText = child;
        else if (is("BTN_CONTINUE"))
            m_ContinueButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (is("BTN_SHARE_FACEBOOK"))
            m_FacebookButton = std::dynamic_pointer_cast<UIButton>(child);
        else if (is("BTN_SHARE_TWITTER"))
            m_TwitterButton = std::dynamic_pointer_cast<UIButton>(child);
    }
    NotificationWidget::AppendChild(child);
}

// Fills the dialog for one milestone, which is either a relationship state or the move-in action.
// Either Zeb may be null: the dialog then drops the names and the share buttons but can still be
// closed.
void RelationshipMilestoneDialog::Setup(const Symbol& milestone, const IZebObject* zeb, const IZebObject* otherZeb)
{
    const bool wedding = milestone == Symbol(RELATIONSHIP_SPOUSE);
    SetDisplaySound(Symbol(wedding ? SOUND_EVENT_GETMARRIED : SOUND_UI_GENERIC_RELATIONSHIPMS), false);

    // These defaults are the move-in case, which skips the relationship table: no status, its own
    // description and 0 XP. For other milestones all three come from the table, or are empty and 0
    // when there is no table.
    Symbol status;
    Symbol description(STRING_TOREL_MOVEIN);
    int xp = 0;
    if (milestone != Symbol(ACTION_ASKTOMOVEIN)) {
        const RelationshipData* relationships = RelationshipData::m_Instance;
        status = relationships ? relationships->GetDescription(milestone) : Symbol();
        description = relationships ? relationships->GetTransitionDescription(milestone) : Symbol();
        xp = relationships ? relationships->GetStateTransitionXP(milestone) : 0;
    }

    // The Zebs are found again by id when a button is pressed: the dialog
    // may wait in the queue while they leave.
    const Symbol first = MilestoneZebId(zeb);
    const Symbol second = MilestoneZebId(otherZeb);
    const bool both = zeb && otherZeb;
    if (m_ContinueButton) {
        SetMethodForButton(m_ContinueButton, [this](const UIButton*, uint32_t) { CloseNotification(); },
                           Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
        // A wedding adds a second click handler beside the closing one. It captures the two ids
        // and not the dialog, so it does not depend on the dialog that the same click closes.
        if (wedding && both)
            m_ContinueButton->AddHandler(
                nullptr, [first, second](const UIButton*, uint32_t) { PlayActionComplete(first, second); },
                UIButton::ButtonEventClick);
    }
    // Each portrait depends on its own Zeb alone, so one is still drawn when the other Zeb is
    // missing.
    if (m_Portrait1 && zeb)
        m_Portrait1->SetZeb(first, Symbol(PORTRAIT_NORMAL));
    if (m_Portrait2 && otherZeb)
        m_Portrait2->SetZeb(second, Symbol(PORTRAIT_NORMAL));

    const StringHelper& strings = StringHelper::GetInstance();
    if (both) {
        // The first Zeb's name is the first argument and the other's the second, so the order of
        // Setup's parameters decides how the sentence reads. Without both Zebs the header and
        // status keep the text they had.
        SetMilestoneText(m_HeaderText, strings.GetLocalizedString(status));
        // One pass over the text: a typed name is never read as a
        // placeholder.
        SetMilestoneText(m_StatusText, Format(strings.GetLocalizedString(description), RecordOf(zeb)->GetFirstName(),
                                     RecordOf(otherZeb)->GetFirstName()));
    }
    SetMilestoneText(m_XPText, Format(strings.GetLocalizedString(Symbol("STRING_REL_MILESTONE_XP")), xp));

    // Nothing to share without both Zebs: the post names them.
    for (const auto& button : { m_FacebookButton, m_TwitterButton }) {
        if (button && !both)
            button->SetVisible(false);
    }
    if (m_FacebookButton)
        SetMethodForButton(m_FacebookButton,
                           [this, milestone, first, second](const UIButton*, uint32_t) {
                               // The lookup happens at the press, so a Zeb that has left by then
                               // arrives as null. Sharing does not close the dialog; Continue does
                               // that.
                               ShareFacebook(milestone, FindMilestoneZeb(first), FindMilestoneZeb(second));
                           },
                           Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    if (m_TwitterButton)
        SetMethodForButton(m_TwitterButton,
                           [this, milestone, first, second](const UIButton*, uint32_t) {
                               ShareTwitter(milestone, FindMilestoneZeb(first), FindMilestoneZeb(second));
                           },
                           Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
}

// Each Zeb is looked up on its own, so one that has left does not keep the other from completing
// its action.
void RelationshipMilestoneDialog::PlayActionComplete(const Symbol& zeb, const Symbol& otherZeb)
{
    for (const Symbol& id : { zeb, otherZeb }) {
        if (IZebObject* found = FindMilestoneZeb(id))
            found->InterruptWithActionForUI(Symbol(ACTION_COMPLETE));
    }
}

void RelationshipMilestoneDialog::ShareFacebook(const Symbol& milestone, const IZebObject* zeb,
                                                const IZebObject* otherZeb)
{
    // ForMilestone may give no share, and then nothing is posted.
    if (const auto share = RewardShare::ForMilestone(milestone, RecordOf(zeb), RecordOf(otherZeb)))
        share->ShareOnFacebook();
}

void RelationshipMilestoneDialog::ShareTwitter(const Symbol& milestone, const IZebObject* zeb,
                                               const IZebObject* otherZeb)
{
    if (const auto share = RewardShare::ForMilestone(milestone, RecordOf(zeb), RecordOf(otherZeb)))
        share->ShareOnTwitter();
}

} // namespace qf::app
