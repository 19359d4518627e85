// The town-value reward dialog: its set-up and the counting texts.
#include "notifications/ui/TownValueRewardDialog.h"

#include "data/TownValueRewardData.h"
#include "game/TownValueReward.h"
#include "notifications/ui/NextZebUnlockLevel.h"
#include "notifications/ui/RewardShare.h"
#include "qf/Format.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <cstring>

namespace qf::app {

namespace {

// Fills the dialog's texts from a town value and its reward, and counts the reward's points up
// frame by frame. AppendChild keeps the nodes it knows by identifier, so the layout's children
// must have been appended before Setup writes to them. Setup puts the reward text in m_Counting,
// and OnUpdate advances the entries there and drops each one that reaches its target. Texts are
// written through a cast, so a node that is null or not a text is passed over.
void SetTownValueText(const scene2d_new::NodePtr& node, const String& text)
{
    if (const auto textNode = std::dynamic_pointer_cast<scene2d_new::Text>(node))
        textNode->SetText(text);
}

String CountText(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

} // namespace

TownValueRewardDialog::TownValueRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_TOWN_VALUE, NOTIFICATION_PRIORITY_HIGH,
                         NOTIFICATION_FLAG_UNIQUE | NOTIFICATION_FLAG_APP_LAYER | NOTIFICATION_FLAG_FULLSCREEN |
                             NOTIFICATION_FLAG_HIDE_HUD | NOTIFICATION_FLAG_HIDE_WORLD_ICONS),
      m_TransitionIn(TRANSITION_IN)
{
    AddTexturePack(CString("/published/texturepacks_ui/events_special.m3g"));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_TOWNVALUE), false);
}

TownValueRewardDialog::~TownValueRewardDialog() = default;

void TownValueRewardDialog::AppendChild(const NodePtr& child)
{
    // Both forms of the next-reward text land in the same member, and m_NoHeader records which one
    // came, because Setup builds a different string for each. If a layout held both, the one
    // appended last would be used.
    if (child) {
        const auto is = [&child](const char* name) { return child->GetIdentifier() == Symbol(name).GetSymbol(); };
        if (is("BTN_CONTINUE")) {
            m_ContinueButton = std::dynamic_pointer_cast<UIButton>(child);
        } else if (is("TEXT_TOWNVALUE")) {
            m_TownValueText = child;
        } else if (is("TEXT_REWARD")) {
            m_RewardText = child;
        } else if (is("TEXT_NEXTREWARD")) {
            m_NextRewardText = child;
            m_NoHeader = false;
        } else if (is("TEXT_NEXTREWARD_NOHEADER")) {
            m_NextRewardText = child;
            m_NoHeader = true;
        }
    }
    NotificationWidget::AppendChild(child);
}

void TownValueRewardDialog::Setup(int32_t townValue, const TownValueReward& reward)
{
    if (m_ContinueButton)
        SetMethodForButton(m_ContinueButton, [this](const UIButton*, uint32_t) { CloseNotification(); },
                           Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    const TownValueReward next = TownValueRewardData::GetInstance()->GetNextReward(townValue);
    const StringHelper& strings = StringHelper::GetInstance();
    SetTownValueText(m_TownValueText, strings.IntToString(townValue, Symbol(STRING_HUD_ZEBCOINS)));
    // No threshold is left when the looked-up reward's m_At is kNoAmount. The dialog then comes in
    // with its B clip and shows the closing message in place of a number.
    const bool last = next.m_At == kNoAmount;
    m_TransitionIn = last ? Symbol("TRANSITION_IN_B") : Symbol(TRANSITION_IN);
    if (m_NextRewardText) {
        if (last) {
            SetTownValueText(m_NextRewardText, strings.IntToString(kNoAmount, Symbol(STRING_ONLINE_MSG_GIFT_LIMIT_REACHED)));
        } else {
            const String threshold = strings.IntToString(next.m_At, Symbol(STRING_HUD_ZEBCOINS));
            const String header = strings.GetLocalizedString(Symbol("STRING_TOWNVALUE_NEXTREWARD"));
            // Both arguments are passed either way and the pattern picks. With a next threshold of
            // 1000, the node without a header of its own gets the header, a space and the number,
            // while the other gets the number alone.
            SetTownValueText(m_NextRewardText, Format(String(m_NoHeader ? L"{0} {1}" : L"{1}"), header, threshold));
        }
    }
    // These are the next reward's points, shown at once; the points of the reward just earned are
    // the ones that count up.
    GetCastNodeFromSymbol<TextBox>(Symbol(LIFEPOINTS))->SetNumber(next.m_GiveLsp, String(L"{0:n}"));
    AddTextNodeToList(m_RewardText, reward.m_GiveLsp);
    SetStringValue("TEXT_NEXT_ZEB", GetNextZebUnlockLevelString());
    // The handlers run long after Setup has returned and no member keeps the town value, so each
    // takes its own copy.
    SetMethodForButton("BTN_SHARE_FACEBOOK", [this, townValue](const UIButton*, uint32_t) { ShareFacebook(townValue); },
                       Symbol());
    SetMethodForButton("BTN_SHARE_TWITTER", [this, townValue](const UIButton*, uint32_t) { ShareTwitter(townValue); },
                       Symbol());
}

void TownValueRewardDialog::AddTextNodeToList(const NodePtr& node, int32_t target)
{
    const auto text = std::dynamic_pointer_cast<scene2d_new::Text>(node);
    if (!text)
        return;
    // An entry starts out active, so the count begins with the next OnUpdate and does not wait for
    // an INCREMENT event.
    CountingEntry entry;
    entry.m_Node = text;
    entry.m_Target = target == kNoAmount ? 0 : target;
    m_Counting.push_back(entry);
    // Shows the zero now, so the layout's own text is not seen before the first update.
    text->SetText(CountText(0));
}

bool TownValueRewardDialog::OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event)
{
    if (event.m_EventType == nullptr || std::strcmp(event.m_EventType, "INCREMENT") != 0)
        return NotificationWidget::OnClipEventLayoutEvent(event);
    const NodePtr node = GetNode(CString(event.m_Value != nullptr ? event.m_Value : ""));
    // An INCREMENT event counts as handled even when no entry matches, for instance after the
    // node's count has ended and its entry is gone.
    for (CountingEntry& entry : m_Counting) {
        if (node && entry.m_Node == node)
            entry.m_Active = true;
    }
    return true;
}

void TownValueRewardDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    // The walk stops at the first inactive entry, so those behind it wait as well.
    for (auto it = m_Counting.begin(); it != m_Counting.end() && it->m_Active;) {
        it->m_Elapsed = std::clamp(it->m_Elapsed + timestep.GetMilliseconds(), 0, kCountMilliseconds);
        // Truncates toward zero: 7 points after 600 of 1200 ms are 3.5 and show as 3. The clamp
        // above makes the last ratio exactly 1, so even one step of 5000 ms ends on the target.
        const int shown = int(double(it->m_Elapsed) / double(kCountMilliseconds) * double(it->m_Target));
        it->m_Node->SetText(CountText(shown));
        if (it->m_Elapsed >= kCountMilliseconds)
            it = m_Counting.erase(it);
        else
            ++it;
    }
}

void TownValueRewardDialog::ShareFacebook(int townValue)
{
    RewardShare::ForTownValue(townValue).ShareOnFacebook();
}

void TownValueRewardDialog::ShareTwitter(int townValue)
{
    RewardShare::ForTownValue(townValue).ShareOnTwitter();
}

} // namespace qf::app
