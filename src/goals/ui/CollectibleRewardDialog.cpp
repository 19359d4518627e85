// The reward dialog of a find, a set or a collection: its texts, the special
// reward, the amount list, the trophy and share buttons, and paying once.
#include "goals/ui/CollectibleRewardDialog.h"

#include "data/Triggers.h"
#include "game/IGameApplication.h"
#include "goals/ui/CollectiblesThingyWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "social/FacebookShare.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

using RewardDialogEntry = std::pair<RewardType, RewardData>;

// Reads a data key that may be absent: the empty Symbol is the fallback. SetupSharing relies on
// this, as it takes an empty caption id to mean that there is nothing to share.
Symbol RewardKey(const serialization::Object& object, const char* key)
{
    return object.Get<Symbol>(key, Symbol());
}

// The first Unlock whose trigger is not set yet: the one that applying the
// rewards grants. Asked without consuming anything, as the dialog only shows.
const RewardDialogEntry* FirstUngrantedUnlock(const RewardCollection& rewards)
{
    // The walk goes in the order ApplyRewards uses, so both stop at the same entry while the
    // triggers stay the same. With Unlock A already set and Unlock B not, the result is B. The
    // pointer refers into the caller's collection and must not outlive it.
    for (const RewardDialogEntry& entry : rewards.m_Rewards) {
        Symbol value;
        if (entry.first == RewardType::Unlock && !Triggers::Get().IsActive(entry.second.m_Symbol, value))
            return &entry;
    }
    return nullptr;
}

// A range test on the enum's order, with both ends included. A type declared between XP and
// Currency3 counts as an amount, so reordering RewardType changes what the special reward can
// show.
bool IsAmount(RewardType type)
{
    return int(type) >= int(RewardType::XP) && int(type) <= int(RewardType::Currency3);
}

// Null when there is no application, so callers have to check. The pointer is borrowed for
// immediate use and is not stored.
NotificationDirector* RewardDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

} // namespace

CollectibleRewardDialog::CollectibleRewardDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
}

// Destroying the dialog pays nothing; payment happens in OnNotificationRemoved.
CollectibleRewardDialog::~CollectibleRewardDialog() = default;

// The part shared by the three Setup overloads. It has to run before DisplayObjectReward and
// DisplayRewards, since both read m_Rewards, which is filled here.
void CollectibleRewardDialog::SetupCommon(const Symbol& title, const Symbol& name, const Symbol& sound,
                                          const CString& texturePack, const Symbol& ownerId,
                                          const RewardCollection& rewards)
{
    SetStringID("TITLE", title);
    SetStringID("NAME", name);
    SetDisplaySound(sound, false);
    AddTexturePack(texturePack);
    // The button just closes the dialog. Paying is left to OnNotificationRemoved, so it does not
    // depend on this handler.
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    // Hidden by default; the item overload shows it again when the display flags ask for it.
    SetNodeVisibility("BTN_TROPHY", false);
    // Rewards and owner are kept as members because they are needed again when the dialog is
    // removed, long after the caller's arguments are gone.
    m_Rewards = rewards;
    m_OwnerID = ownerId;
}

void CollectibleRewardDialog::Setup(const Collection& collection)
{
    const serialization::Object& data = collection.m_Object;
    SetupCommon(Symbol(STRING_CONGRATULATIONS), RewardKey(data, "collection_complete_title"),
                RewardKey(data, "collection_complete_sound"), collection.GetTexturePack(), collection.GetID(),
                collection.Rewards(false));
    // Only the special reward is filled in here. The amount list is not built, and the panel for
    // rewards is hidden below.
    DisplayObjectReward();
    SetNodeVisibility("REWARD_PANEL", false);
    SetNodeVisibility("TEXT_PANEL", true);
    SetStringID("TEXT", RewardKey(data, "collection_complete_text"));
    // The empty name leaves the caption as it is in the string table, without formatting.
    SetupSharing(collection, RewardKey(data, "fb_share_complete_caption"), Symbol());
}

// Name and text come from the set, while sound, texture pack and share caption come from the
// collection. The owner is the set's own id, so the payment is recorded under the set and not
// under the collection.
void CollectibleRewardDialog::Setup(const Collection& collection, const CollectibleItemSet& set)
{
    const serialization::Object& data = collection.m_Object;
    SetupCommon(Symbol(STRING_CONGRATULATIONS), RewardKey(set.m_Object, "titleid"), RewardKey(data, "set_complete_sound"),
                collection.GetTexturePack(), RewardKey(set.m_Object, "set_id"), set.Rewards(false));
    DisplayObjectReward();
    DisplayRewards();
    SetNodeVisibility("REWARD_PANEL", false);
    SetNodeVisibility("TEXT_PANEL", true);
    SetStringID("TEXT", RewardKey(set.m_Object, "textid"));
    SetupSharing(collection, RewardKey(data, "fb_share_set_caption"), Symbol());
}

void CollectibleRewardDialog::Setup(const Collection& collection, const CollectibleItem& item, int flags)
{
    const serialization::Object& data = collection.m_Object;
    const bool first = (flags & Collectibles::DISPLAY_NEW_ITEM) != 0;
    // A first find pays in any case, a repeat only if the item's reward is repeatable. Otherwise
    // the dialog gets an empty RewardCollection: the text panel replaces the reward panel, and
    // ApplyRewards later has no entries to pay.
    const bool paid = first || item.m_RepeatableReward;
    SetupCommon(RewardKey(data, first ? "new_item_found_title" : "item_found_title"),
                item.Name(), RewardKey(data, first ? "new_item_found_sound" : "item_found_sound"),
                collection.GetTexturePack(), item.GetID(), paid ? item.Rewards() : RewardCollection());
    // Also needed when nothing is paid: with all amounts at 0 it still takes the amount templates
    // out of the dialog.
    DisplayRewards();
    SetNodeVisibility("REWARD_PANEL", paid);
    SetNodeVisibility("TEXT_PANEL", !paid);
    const StringHelper& strings = StringHelper::GetInstance();
    const String text = Format(strings.GetLocalizedString(RewardKey(data, first ? "new_item_found_text" : "item_found_text")),
                               strings.GetLocalizedString(item.Name()));
    // The text goes into the panel on show.
    const NodePtr panel = GetNode(CString(paid ? "REWARD_PANEL" : "TEXT_PANEL"));
    // TEXT is set through the chosen panel, not through the dialog, so that it lands in the panel
    // made visible above. A missing panel, or one that is no LayoutWidget, is passed over.
    if (const auto node = std::dynamic_pointer_cast<LayoutWidget>(panel))
        node->SetStringValue("TEXT", text);
    if (const auto reward = GetCastNodeNoCreate<CollectiblesThingyWidget>(CString("REWARD")))
        reward->SetupNewFound(item);
    if ((flags & Collectibles::DISPLAY_TROPHY_BUTTON) != 0) {
        const Symbol hobby = collection.GetHobby();
        if (const auto trophy = GetCastNodeNoCreate<LayoutWidget>(CString("BTN_TROPHY"))) {
            // Undoes the hiding in SetupCommon, then shows the button's child node that is named
            // after the hobby.
            trophy->SetVisible(true);
            trophy->SetNodeVisibility(hobby, true);
        }
        // The hobby is captured by value because the handler runs after this method has returned.
        SetMethodForButton("BTN_TROPHY", [this, hobby](const UIButton*, uint32_t) { TransitionToCollection(hobby); },
                           Symbol());
    }
    SetupSharing(collection, RewardKey(data, "fb_share_item_caption"), item.Name());
}

// Fills REWARD_SPECIAL if the layout has it. An ungranted Unlock wins wherever it stands: for XP
// 50 followed by such an Unlock, the Unlock is shown; if its trigger is already set, XP 50 is.
// With neither, only the status animation is set up.
void CollectibleRewardDialog::DisplayObjectReward()
{
    const auto special = GetCastNodeNoCreate<CollectiblesThingyWidget>(CString("REWARD_SPECIAL"));
    if (!special)
        return;
    special->SetupStatusAnimations(CollectiblesThingyWidget::STATUS_NEW_FOUND, Prevalence::Common);
    if (const RewardDialogEntry* unlock = FirstUngrantedUnlock(m_Rewards)) {
        const RewardData& reward = unlock->second;
        special->SetupRewardUnlock(reward.m_Symbol, reward.m_ThumbnailOverride, reward.m_Title,
                                   reward.m_FreeInventoryObjectID);
        special->SetNodeVisibility("NAME", true);
        return;
    }
    // Stops at the first amount, whereas DisplayRewards keeps the last of each type: for XP 10 and
    // then XP 20, the special reward shows 10 and the list shows 20.
    for (const RewardDialogEntry& entry : m_Rewards.m_Rewards) {
        if (IsAmount(entry.first)) {
            special->SetupRewardAmount(int(entry.first), entry.second.m_Value, entry.second.m_Title);
            special->SetNodeVisibility("NAME", false);
            return;
        }
    }
}

// Builds the list from the dialog's template nodes. They are used up in doing so, so a second call
// on the same dialog would find none and give an empty list.
void CollectibleRewardDialog::DisplayRewards()
{
    // The last entry of a type is the one shown; every entry is still paid.
    int xp = 0;
    int zebcoins = 0;
    int lifestylePoints = 0;
    int currency3 = 0;
    for (const RewardDialogEntry& entry : m_Rewards.m_Rewards) {
        switch (entry.first) {
        case RewardType::XP: xp = entry.second.m_Value; break;
        case RewardType::Zebcoins: zebcoins = entry.second.m_Value; break;
        case RewardType::LP: lifestylePoints = entry.second.m_Value; break;
        case RewardType::Currency3: currency3 = entry.second.m_Value; break;
        // Other types, such as Unlock and TownValue, have no entry in the list.
        default: break;
        }
    }
    const auto list = std::make_shared<UIList>(Symbol());
    list->SetPackFunction([](UIList& packed, float& width, float& height) {
        UIList::PackHorizontally(packed, width, height, UIList::PackAlignNear);
    });
    // The order of these four calls is the order in which the entries are appended to the list.
    SetupTextBoxValue(*list, "XP", "TEXT_XP", xp);
    SetupTextBoxValue(*list, "ZEBCOINS", "TEXT_ZEBCOINS", zebcoins);
    SetupTextBoxValue(*list, "LIFEPOINTS", "TEXT_LP", lifestylePoints);
    SetupTextBoxValue(*list, "CURRENCY3", "TEXT_CURRENCY3", currency3);
    AssignWidgetToScroller(CString("ITEMREGION"), list, CString("ARROW_ITEMS_RIGHT"), CString("ARROW_ITEMS_LEFT"));
}

void CollectibleRewardDialog::SetupTextBoxValue(UIList& list, const char* node, const char* textNode, int value)
{
    // The template is taken out of the dialog whatever the value: only the
    // amounts above 0 come back, as entries of the list.
    NodePtr templ;
    // The search ends before the child is removed, so the children are not changed while being
    // walked. The copied pointer keeps the node alive after RemoveChild, as its layout and box are
    // still read below.
    for (const NodePtr& child : GetChildren()) {
        if (child->GetIdentifier() == Symbol(node).GetSymbol()) {
            templ = child;
            break;
        }
    }
    if (!templ)
        return;
    RemoveChild(templ);
    // Only a sub-layout names a layout from which a fresh entry can be created; a template of
    // another kind gives no entry.
    const auto* subLayout =
        dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(templ->GetLayoutEntity().get());
    if (value <= 0 || subLayout == nullptr)
        return;
    const auto entry = std::dynamic_pointer_cast<LayoutWidget>(UILayoutFactory::CreateLayout(subLayout->m_LayoutName));
    if (!entry)
        return;
    entry->SetIdentifier(Symbol(node).GetSymbol());
    // SetBox is given width and height, not the right and bottom edges: left 10 and right 110
    // become a width of 100.
    entry->SetBox(templ->GetLeft(), templ->GetTop(), templ->GetRight() - templ->GetLeft(),
                  templ->GetBottom() - templ->GetTop(), false);
    entry->SetStringValue(textNode, Format(String(L"{0:n}"), value));
    list.AppendChild(entry);
}

// Hides the share button when there is no caption id or no string for it. With a name, formatting
// puts "{0}" back in its own place and the name into {1}: "{0} found {1}" with the name Ruby
// becomes "{0} found Ruby".
void CollectibleRewardDialog::SetupSharing(const Collection& collection, const Symbol& shareTextId,
                                           const Symbol& nameId)
{
    String text;
    if (shareTextId == Symbol() || !StringHelper::GetInstance().GetStringIfExists(shareTextId, text)) {
        SetNodeVisibility("BTN_SHARE_FACEBOOK", false);
        return;
    }
    // {0} stays for the share itself to fill.
    if (nameId != Symbol())
        text = Format(text, String(L"{0}"), StringHelper::GetInstance().GetLocalizedString(nameId));
    const CString icon(collection.m_Object.Get<CString>("fb_share_icon", CString()));
    const CString context(collection.GetID().c_str());
    // Text, icon and context are captured by value, so the handler does not depend on the
    // collection still existing when the button is pressed.
    SetMethodForButton(
        "BTN_SHARE_FACEBOOK",
        [text, icon, context](const UIButton*, uint32_t) {
            ShareFacebookPost(text, icon, FacebookShareTelemetryCallback(context));
        },
        Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
}

// Closes this dialog before the hobby's collection dialog is queued. The empty Symbol names no
// found item, as in ItemCollected for finds that are not FOUND_IN_PLAY.
void CollectibleRewardDialog::TransitionToCollection(const Symbol& hobby)
{
    CloseNotification();
    if (NotificationDirector* director = RewardDirector())
        director->AddHobbyCollectiblesDialog(hobby, Symbol());
}

void CollectibleRewardDialog::OnNotificationRemoved()
{
    NotificationWidget::OnNotificationRemoved();
    if (m_RewardsApplied)
        return;
    // Set before paying, so that a further removal call, even one arising during ApplyRewards,
    // cannot pay a second time.
    m_RewardsApplied = true;
    if (Collectibles* collectibles = Collectibles::GetInstance())
        collectibles->ApplyRewards(m_OwnerID, m_Rewards);
}

} // namespace qf::app
