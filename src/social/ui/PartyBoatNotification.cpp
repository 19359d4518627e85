// PartyBoatNotification's set-ups, its buttons, and the builder that makes
// the keeper's choices into notices.
#include "social/ui/PartyBoatNotification.h"

#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "social/LeaderboardKeeper.h"
#include "social/ui/PartyBoatLayer.h"
#include "social/ui/SocialGiftData.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

// Fills in the friends notice and answers its buttons. Installing the builder gives the
// leaderboard keeper a function that creates the widget from the chosen layout and calls one
// set-up for the kind of news. Every set-up runs CommonSetup first to bind the buttons, then
// writes its own numbers, texts and sound. The button handlers look up the open party boat afresh
// at each press, act on it or on a new layer, and close the notice.
String NumberText(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

String Localized(const CString& key)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(key.c_str()));
}

String Wide(const std::wstring& text)
{
    return String(text.c_str());
}

} // namespace

PartyBoatNotification::PartyBoatNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    // It pre-empts lower notices; the director shows a notice only on a
    // layer that shares one of its layer bits, so it keeps the application
    // layer's full-screen bits as well.
    : NotificationWidget(entity, NOTIFICATION_PARTY_BOAT, 100,
                         NOTIFICATION_FLAG_PREEMPT | NOTIFICATION_FLAG_APP_LAYER | NOTIFICATION_FLAG_FULLSCREEN |
                             NOTIFICATION_FLAG_HIDE_HUD)
{
    // The notice adds the texture pack itself only when no party boat is open; otherwise it leaves
    // that to the open layer's SetTexturePack.
    if (const std::shared_ptr<PartyBoatLayer> layer = GetOpenPartyBoat())
        layer->SetTexturePack();
    else
        AddTexturePack(CString(PartyBoatLayer::s_TexturePackPath));
}

PartyBoatNotification::~PartyBoatNotification() = default;

// Null means either that there is no game layer or that it has no party boat open. A caller about
// to add a menu must therefore check the game layer separately.
std::shared_ptr<PartyBoatLayer> PartyBoatNotification::GetOpenPartyBoat()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    return gameLayer ? gameLayer->GetOpenMenu<PartyBoatLayer>() : nullptr;
}

// Binds the buttons by node name, so each layout can use its own subset. The handlers capture a
// raw `this` and are valid only while the notice lives.
void PartyBoatNotification::CommonSetup()
{
    const Symbol select(SOUND_UI_GENERIC_SELECTITEM);
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { Continue(); }, select);
    SetMethodForButton("BTN_CONTINUE_ALT", [this](const UIButton*, uint32_t) { Continue(); }, select);
    SetMethodForButton("BTN_PARTYBOAT", [this](const UIButton*, uint32_t) { OpenPartyBoat(); }, select);
    SetMethodForButton("BTN_NEIGHBOURS", [this](const UIButton*, uint32_t) { OpenLeaderboard(); }, select);
    // Without a party boat button there is no choice to make between the two button sets, so the
    // layout's own visibility stays. With one, an open boat leaves just BTN_CONTINUE_ALT, and a
    // closed boat shows BTN_CONTINUE beside BTN_PARTYBOAT.
    if (!GetNode(CString("BTN_PARTYBOAT")))
        return;
    const bool boatOpen = GetOpenPartyBoat() != nullptr;
    SetNodeVisibility("BTN_CONTINUE", !boatOpen);
    SetNodeVisibility("BTN_PARTYBOAT", !boatOpen);
    SetNodeVisibility("BTN_CONTINUE_ALT", boatOpen);
}

// Walks the tiers once and stops at the first one out of reach, so `gifts` must be sorted by
// rising friends_required; a reachable tier after that point would be missed. An invalid or empty
// array gives the defaults: nothing unlocked and -1.
PartyBoatNotification::GiftTiers PartyBoatNotification::FindGiftTiers(const serialization::Array& gifts,
                                                                       int friendCount, int newFriends)
{
    GiftTiers tiers;
    const int count = gifts.IsValid() ? gifts.Size() : 0;
    for (int i = 0; i < count; ++i) {
        const int required = gifts.GetObject(i).Get<int>("friends_required", 0);
        // A tier counts as unlocked when the new friends carried the total across it. With 6
        // friends, 2 of them new, the count went from 4 to 6: a tier of 5 is unlocked now, a tier
        // of 4 was reached before, and a tier of 10 becomes the next reward.
        if (friendCount - newFriends < required && required <= friendCount)
            tiers.m_Unlocked = true;
        if (required > friendCount) {
            tiers.m_NextReward = required;
            return tiers;
        }
    }
    return tiers;
}

// The total comes from OnlineManagerUtils, while `newFriends` only tells how much of it is recent.
// The gift node starts hidden and is shown again only for a freshly crossed tier.
void PartyBoatNotification::NeighboursSetup(int newFriends)
{
    const int friendCount = OnlineManagerUtils::GetLatestFriendCount();
    SetStringValue("TEXT_NEIGHBOURS", NumberText(friendCount));
    SetNodeVisibility("GIFT", false);
    const GiftTiers tiers = FindGiftTiers(GetSocialGiftArray(), friendCount, newFriends);
    if (tiers.m_Unlocked) {
        SetNodeVisibility("GIFT", true);
        // Without a current save the gift node still shows, but no gift is forced.
        if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
            save->GetSocialGifts().ForceSocialGift();
    }
    // -1 marks that no tier is left, so the maximum text replaces the number.
    if (tiers.m_NextReward >= 0) {
        SetStringValue("TEXT_NEXTREWARD", NumberText(tiers.m_NextReward));
        SetNodeVisibility("TEXT_MAXREWARD", false);
    } else {
        SetNodeVisibility("TEXT_NEXTREWARD", false);
        SetNodeVisibility("TEXT_MAXREWARD", true);
    }
}

void PartyBoatNotification::SetupNewFriend(const std::wstring& name, int newFriends)
{
    CommonSetup();
    NeighboursSetup(newFriends);
    SetStringValue("TEXT_NAME", Wide(name));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_NEWNEIGHBOURNOTIFICATION), false);
}

void PartyBoatNotification::SetupNewFriends(int newFriends)
{
    CommonSetup();
    NeighboursSetup(newFriends);
    SetStringValue("TEXT_AMOUNT", NumberText(newFriends));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_NEWNEIGHBOURNOTIFICATION), false);
}

void PartyBoatNotification::Setup(int value)
{
    CommonSetup();
    SetStringValue("TEXT_AMOUNT", NumberText(value));
    SetDisplaySound(Symbol(), false);
}

// Only a difference of exactly 1 takes the singular key; zero or a negative number would get
// "_MULTIPLE".
CString PartyBoatNotification::GetMessageFormat(const char* namedBase, const char* plainBase, bool friendNamed,
                                                int difference)
{
    CString key(friendNamed ? namedBase : plainBase);
    key += difference == 1 ? "_SINGLE" : "_MULTIPLE";
    return key;
}

// The number is set through the box's own widget because the boxes share the child name RANKING. A
// layout without the box is skipped.
void PartyBoatNotification::SetRanking(const char* box, int position)
{
    if (const std::shared_ptr<LayoutWidget> child = GetCastNodeNoCreate<LayoutWidget>(CString(box)))
        child->SetStringValue("RANKING", NumberText(position));
}

void PartyBoatNotification::RankSetup(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry, bool up)
{
    CommonSetup();
    SetRanking("RANK_PREVIOUS", oldPosition);
    SetRanking(up ? "RANK_UP" : "RANK_DOWN", newPosition);
    SetNodeVisibility(up ? "RANK_DOWN" : "RANK_UP", false);
    SetNodeVisibility("RANK_CURRENT", false);
    // Rank 1 is the top, so the subtraction is turned round by direction to stay positive: up from
    // 5 to 3 and down from 3 to 5 both give 2, hence "_MULTIPLE".
    const int difference = up ? oldPosition - newPosition : newPosition - oldPosition;
    const CString key = up ? GetMessageFormat("STRING_ONLINE_MSG_LEADERBOARD_UP_AND_PASS_FRIEND",
                                              "STRING_ONLINE_MSG_LEADERBOARD_UP", friendEntry != nullptr, difference)
                           : GetMessageFormat("STRING_ONLINE_MSG_LEADERBOARD_DOWN_AND_PASSEDBY_FRIEND",
                                              "STRING_ONLINE_MSG_LEADERBOARD_DOWN", friendEntry != nullptr, difference);
    const String name = friendEntry ? Wide(friendEntry->GetName()) : String();
    // The arguments keep one order for all the rank texts: new position, difference, name. The
    // name is empty when no friend is given, and the plain key is chosen by the same test.
    SetStringValue("DESCRIPTION", Format(Localized(key), newPosition, difference, name));
    SetDisplaySound(up ? Symbol(SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONPOSITIVE)
                       : Symbol(SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONNEGATIVE),
                    false);
}

void PartyBoatNotification::SetupRankUp(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry)
{
    RankSetup(oldPosition, newPosition, friendEntry, true);
}

void PartyBoatNotification::SetupRankDown(int oldPosition, int newPosition, const LeaderboardEntry* friendEntry)
{
    RankSetup(oldPosition, newPosition, friendEntry, false);
}

void PartyBoatNotification::SetupOvertake(int position, const LeaderboardEntry& friendEntry, bool playerOvertook)
{
    CommonSetup();
    SetRanking("RANK_PREVIOUS", position);
    SetRanking("RANK_CURRENT", position);
    SetNodeVisibility("RANK_UP", false);
    SetNodeVisibility("RANK_DOWN", false);
    const CString key(playerOvertook ? "STRING_ONLINE_MSG_PASS_FRIEND" : "STRING_ONLINE_MSG_PASSEDBY_FRIEND");
    // The rank did not move, so 0 fills the difference slot and the name stays the third argument,
    // as in RankSetup.
    SetStringValue("DESCRIPTION", Format(Localized(key), position, 0, Wide(friendEntry.GetName())));
    SetDisplaySound(Symbol(SOUND_UI_GENERIC_LEADERBOARDNOTIFICATIONPOSITIVE), false);
}

void PartyBoatNotification::Continue()
{
    if (!GetOpenPartyBoat())
        PartyBoatLayer::UpdatePartyBoatIcon();
    CloseNotification();
}

void PartyBoatNotification::OpenPartyBoat()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    // With the boat already open, or no game layer to hold it, the press merely closes the notice.
    // A new layer takes over this notice's texture pack, which is read before closing.
    if (!GetOpenPartyBoat() && gameLayer) {
        const auto layer = std::make_shared<PartyBoatLayer>(GetTexturePack(), "MsgBox:PARTYBOAT");
        layer->Setup(false);
        gameLayer->AddMenuLayer(layer);
    }
    CloseNotification();
}

void PartyBoatNotification::OpenLeaderboard()
{
    GameLayer* gameLayer = GameLayer::GetInstance();
    // An open boat is switched to the leaderboard in place, so a second layer is never stacked on
    // it. A new layer is set up and added to the game layer before SetupLeaderboard runs.
    if (const std::shared_ptr<PartyBoatLayer> open = GetOpenPartyBoat()) {
        open->SetupLeaderboard();
    } else if (gameLayer) {
        const auto layer = std::make_shared<PartyBoatLayer>(GetTexturePack(), "MsgBox:NEIGHBOURS");
        layer->Setup(false);
        gameLayer->AddMenuLayer(layer);
        layer->SetupLeaderboard();
    }
    CloseNotification();
}

namespace {

// Returns null when the layout cannot be made, when the kind is None, or when an overtake has no
// entry. The `m_FriendCount` passed on is the number of new friends; the total is fetched in
// NeighboursSetup.
std::shared_ptr<NotificationWidget> BuildLeaderboardNotification(const LeaderboardNotification& choice)
{
    const std::shared_ptr<PartyBoatNotification> widget =
        UILayoutFactory::CreateLayoutOfType<PartyBoatNotification>(CString(choice.m_Layout.c_str()));
    if (!widget)
        return nullptr;
    // Points into `choice`, so it holds only during this call; the set-ups read the name at once
    // and do not keep the pointer. Null is allowed for rank changes, which then use the plain
    // text.
    const LeaderboardEntry* entry = choice.m_Entry ? &*choice.m_Entry : nullptr;
    using Kind = LeaderboardNotification::Kind;
    switch (choice.m_Kind) {
    case Kind::NewFriend:
        widget->SetupNewFriend(choice.m_FriendName, choice.m_FriendCount);
        break;
    case Kind::NewFriends:
        widget->SetupNewFriends(choice.m_FriendCount);
        break;
    case Kind::RankUp:
        widget->SetupRankUp(choice.m_OldPosition, choice.m_NewPosition, entry);
        break;
    case Kind::RankDown:
        widget->SetupRankDown(choice.m_OldPosition, choice.m_NewPosition, entry);
        break;
    case Kind::Overtake:
        // SetupOvertake takes the entry by reference and always names the friend, so unlike a rank
        // change it cannot do without one.
        if (!entry)
            return nullptr;
        widget->SetupOvertake(choice.m_NewPosition, *entry, choice.m_PlayerOvertook);
        break;
    case Kind::None:
        return nullptr;
    }
    return widget;
}

} // namespace

// The builder has internal linkage, so the keeper reaches it only through this pointer. Run this
// before the keeper has notices to build.
void InstallPartyBoatNotificationBuilder()
{
    LeaderboardKeeper::SetNotificationBuilder(&BuildLeaderboardNotification);
}

} // namespace qf::app
