// The party boat screen's pages, their transitions, the shares and
// invitations, and opening the screen.
#include "social/ui/PartyBoatLayer.h"

#include "game/IGameApplication.h"
#include "network/OnlineManager.h"
#include "network/OnlineManagerUtils.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "savegame/SaveGame.h"
#include "social/FacebookShare.h"
#include "social/LeaderboardKeeper.h"
#include "social/ShareText.h"
#include "social/TwitterShare.h"
#include "social/ui/GiftWidget.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIList.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "zorb/LogTelemetry.h"

#include <utility>

namespace qf::app {

namespace {

// Runs the party boat screen as one visible page at a time, with a second one waiting in
// m_PendingPage. SetupPartyBoat and SetupLeaderboard only build a page; UpdateTransitions, called
// on each update, sends the old page out and swaps the new one in. Shares and invitations go
// through LeaveForAction, which hides the page, starts the online action and then builds the page
// again. Work that must wait for a hidden page sits in m_PendingContinuation. ResumeGame ends the
// screen by the same route, with the layer's removal as the continuation.
constexpr const char* kMainPage = "party_boat_main";
constexpr const char* kFriendsPage = "party_boat_friends";
constexpr const char* kFriendItem = "btn_partyboat_neighbour";
constexpr const char* kGiftLayout = "hud_gift";

String BoatNumber(int value)
{
    return StringHelper::GetInstance().IntToString(value, Symbol(STRING_NUMBER_FORMAT));
}

String BoatLocalized(const char* key)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(key));
}

std::wstring BoatWide(const String& text)
{
    // Passing the size keeps the whole text even if it holds a zero character.
    return std::wstring(text.c_str(), text.size());
}

// The sources and button names are plain ASCII.
std::wstring BoatWideOf(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A null page counts as not moving, so callers need no check of their own.
bool IsPageTransitioning(const MenuWidget* page)
{
    return page && (page->GetMenuState() == MenuWidget::MenuStateTransitionIn ||
                    page->GetMenuState() == MenuWidget::MenuStateTransitionOut);
}

// The pointer is borrowed from the application and is null when there is no application, so it
// should be fetched anew for each use.
NotificationDirector* BoatDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

// The player's place among the friends, for the shares' texts.
int BoatPlayerPosition()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Ref<LeaderboardKeeper>& keeper = save ? save->GetLeaderboardKeeper() : Ref<LeaderboardKeeper>();
    // Without a save or a keeper the position is 0.
    return keeper ? keeper->GetPlayerPosition() : 0;
}

// Logs a started invitation once it went out.
OnlineActionCallback BoatInviteTelemetry(const char* button)
{
    // The callback runs after this function has returned, so it carries its own copy of the name.
    const std::string name(button);
    return [name](OnlineAction& action) {
        if (action.GetResult() != OnlineAction_Result_Succeeded)
            return;
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        const int level = save ? save->GetMetascoreLevel() : 0;
        zorb::LogTelemetry(1780, 15, BoatWideOf(name), 21, BoatWide(Format(String(L"{0:d3}"), level)));
        if (name == "BTN_FACEBOOK")
            zorb::LogTelemetry(80062, 15, L"Requests", 15, L"Invitation");
    };
}

} // namespace

const char* const PartyBoatLayer::s_TexturePackPath = "/published/texturepacks_ui/event_partyboat.m3g";

PartyBoatLayer::PartyBoatLayer(const std::string& source)
    : LayoutLayer("PartyBoatLayer"), m_CurrentPage(std::make_shared<MenuWidget>()),
      m_MusicToRestore(sound::MusicManager::GetInstance().GetCurrentMusic()), m_Source(BoatWideOf(source)),
      m_SourceText(source)
{
    m_CurrentPage->SetVisible(false);
}

PartyBoatLayer::PartyBoatLayer(TexturePackCacheReference& texturePack, const std::string& source)
    : LayoutLayer("PartyBoatLayer"), m_CurrentPage(std::make_shared<MenuWidget>()), m_TexturePack(texturePack),
      m_MusicToRestore(sound::MusicManager::GetInstance().GetCurrentMusic()), m_Source(BoatWideOf(source)),
      m_SourceText(source)
{
    m_CurrentPage->SetVisible(false);
}

// Brings back the music that was playing when the layer was constructed. Pending work is dropped
// first, since its callbacks point at this layer. Outstanding online callbacks notice the end by
// their weak pointer to m_Alive, which expires when the members are destroyed.
PartyBoatLayer::~PartyBoatLayer()
{
    *m_Alive = false;
    m_PendingContinuation = nullptr;
    m_PendingPage.reset();
    m_CurrentPage.reset();
    sound::MusicManager::GetInstance().PlayMusic(m_MusicToRestore, false);
}

void PartyBoatLayer::SetTexturePack()
{
    m_TexturePack.SetPackID(CString(s_TexturePackPath));
}

LayoutLayer::WidgetPtr PartyBoatLayer::OverrideEntity(const EntityPtr& entity)
{
    // Entities that are not sub-layouts, and those matching neither name below, return an empty
    // pointer and so get no special widget from here.
    const auto* subLayout = dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(entity.get());
    if (!subLayout)
        return {};
    // Matches only while BuildPage is creating a layout, so the page's root becomes a MenuWidget.
    // BuildPage's cast relies on this.
    if (m_BuildingLayout && subLayout->m_LayoutName == m_BuildingLayout)
        return std::make_shared<MenuWidget>(entity);
    if (subLayout->m_LayoutName == kGiftLayout)
        return std::make_shared<GiftWidget>(entity);
    return {};
}

// Sets m_BuildingLayout just around the creation call, because OverrideEntity reads it during that
// call. A null result makes the callers return without touching m_PendingPage.
std::shared_ptr<MenuWidget> PartyBoatLayer::BuildPage(const char* layout)
{
    m_BuildingLayout = layout;
    const WidgetPtr root = CreateLayoutChild(CString(layout));
    m_BuildingLayout = nullptr;
    std::shared_ptr<MenuWidget> page = std::dynamic_pointer_cast<MenuWidget>(root);
    if (!page) {
        log::error.GetStream() << "PartyBoatLayer: the layout \"" << layout << "\" gives no page\n";
        return nullptr;
    }
    page->Init();
    return page;
}

// Counts and logs the visit, then either builds the boat page directly or first brings the
// leaderboard up to date. In the second case a failed update closes the screen instead of showing
// the page.
void PartyBoatLayer::Setup(bool login)
{
    int visits = 0;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        visits = save->IncrementCounter("party_boat_visits");
    zorb::LogTelemetry(40017, 15, m_Source, 15, BoatWide(Format(String(L"PARTY_BOAT:{0}"), visits)));
    m_SetUp = true;
    if (!login) {
        SetupPartyBoat();
        return;
    }
    TransitionOut([this, alive = std::weak_ptr<bool>(m_Alive)] {
        OnlineManager::GetInstance().UpdateLeaderboard(
            [this, alive](OnlineAction& action) {
                // The update may finish after the player has closed the screen. The weak pointer
                // must be tested before anything reached through `this`.
                if (alive.expired())
                    return;
                if (action.GetResult() == OnlineAction_Result_Succeeded)
                    SetupPartyBoat();
                else
                    ResumeGame();
            },
            OnlineAction_InteractionMode_Interactive);
    });
}

void PartyBoatLayer::SetupPartyBoat()
{
    SetTexturePack();
    // Set as soon as the page is prepared, not when it appears. RefreshGifts therefore also checks
    // m_PendingPage before it trusts this flag.
    m_PartyBoatPageShown = true;
    const std::shared_ptr<MenuWidget> page = BuildPage(kMainPage);
    if (!page)
        return;
    page->SetIdleAnimation(Symbol("IDLE"));
    page->SetMethodForButton(
        "BTN_BACK", [this](const UIButton*, uint32_t) { ResumeGame(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    page->SetMethodForButton(
        "BTN_NEIGHBOURS", [this](const UIButton*, uint32_t) { SetupLeaderboard(); },
        Symbol(SOUND_UI_GENERIC_SELECTITEM));
    // After a share or an invitation this same function runs again, so the page comes back with a
    // current friend count and gifts.
    SetupCommonButtons(*page, [this] { SetupPartyBoat(); });
    const int friends = OnlineManagerUtils::GetLatestFriendCount();
    page->SetStringValue("FRIEND_COUNT", BoatNumber(friends));
    if (friends == 0)
        if (const NodePtr amount = page->GetNode(CString("NEIGHBOUR_AMOUNT")))
            amount->SetAnimation(Symbol("DISABLED").GetSymbol(), 0.0f, false, 1.0f);
    SetupGifts(*page);
    // Nothing is shown yet: UpdateTransitions swaps the page in once the old one is hidden and no
    // notification is displayed.
    m_PendingPage = page;
}

void PartyBoatLayer::SetupLeaderboard()
{
    SetTexturePack();
    // Stops RefreshGifts from working on the boat page while it is on its way out.
    m_PartyBoatPageShown = false;
    const std::shared_ptr<MenuWidget> page = BuildPage(kFriendsPage);
    if (!page)
        return;
    page->SetMethodForButton(
        "BTN_BACK", [this](const UIButton*, uint32_t) { SetupPartyBoat(); }, Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    SetupCommonButtons(*page, [this] { SetupLeaderboard(); });

    m_FriendsList = std::make_shared<UIList>(Symbol());
    m_FriendsList->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackVertically(list, width, height, UIList::PackAlignNear);
    });
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Ref<LeaderboardKeeper> keeper = save ? save->GetLeaderboardKeeper() : Ref<LeaderboardKeeper>();
    std::shared_ptr<UIListItem> own;
    if (keeper) {
        for (const LeaderboardEntry& entry : keeper->GetEntries()) {
            // The position makes the identifier, for example "LEADERBOARD_ENTRY_3". The selection
            // below finds the player's row by it, so positions need to differ between entries.
            const Symbol id(Format(CString("LEADERBOARD_ENTRY_{0}"), entry.GetPosition()).c_str());
            const std::shared_ptr<UIListItem> item =
                UILayoutFactory::CreateLayoutOfType<UIListItem>(id, CString(kFriendItem));
            if (!item)
                continue;
            const nimbox::LeaderboardStat& stat = entry.GetStat();
            item->SetStringValue("TEXT_POSITION", BoatNumber(entry.GetPosition()));
            item->SetStringValue("TEXT_NAME", String(entry.GetName().c_str()));
            item->SetStringValue("TEXT_TOWNVALUE",
                                 Format(StringHelper::GetInstance().GetLocalizedString(Symbol(STRING_ZEBCOIN_FORMAT)),
                                        BoatNumber(stat.m_TownValue)));
            item->SetStringValue("TEXT_LEVEL", BoatNumber(stat.m_Level));
            item->SetStringValue("TEXT_ZEB_COUNT", BoatNumber(stat.m_ZebCount));
            item->SetPressingAnimations(Symbol("IDLE"), Symbol("ACTIVE"), Symbol("PRESSING"), Symbol("PRESSING"));
            m_FriendsList->AddListItem(item);
            // The player's own row stays enabled and is remembered for the selection; the friends'
            // rows are there to be read, not pressed.
            if (entry.IsPlayer())
                own = item;
            else
                item->SetEnabled(false);
        }
    }
    // Done after the loop, when the list holds its rows. Without an entry for the player nothing
    // is selected and the list keeps its start position.
    if (own) {
        m_FriendsList->SelectItem(own->GetIdentifier());
        m_FriendsList->ScrollToSelected();
    }
    page->AssignWidgetToScroller(CString("SCROLL_FRIENDS"), m_FriendsList, CString("ARROW_ITEMS_RIGHT"),
                                 CString("ARROW_ITEMS_LEFT"));
    m_PendingPage = page;
    zorb::LogTelemetry(1792, 0, std::wstring(), 0, std::wstring());
}

// Wires the buttons that both pages share. The continuation rebuilds the page they were pressed
// on; the handlers copy it because they outlive the reference passed in.
void PartyBoatLayer::SetupCommonButtons(MenuWidget& page, const Function& continuation)
{
    const Symbol select(SOUND_UI_GENERIC_SELECTITEM);
    page.SetMethodForButton(
        "BTN_INVITE_FACEBOOK", [this, continuation](const UIButton*, uint32_t) { InviteFacebook(continuation); },
        select);
    page.SetMethodForButton(
        "BTN_INVITE_TWITTER", [this, continuation](const UIButton*, uint32_t) { InviteTwitter(continuation); },
        select);
    page.SetMethodForButton(
        "BTN_SHARE_FACEBOOK", [this, continuation](const UIButton*, uint32_t) { ShareFacebook(continuation); },
        select);
    page.SetMethodForButton(
        "BTN_SHARE_TWITTER", [this, continuation](const UIButton*, uint32_t) { ShareTwitter(continuation); },
        select);
}

// Runs the continuation at once if the page is already hidden or absent, otherwise stores it for
// UpdateTransitions. There is one slot, so a later call replaces a continuation still waiting.
void PartyBoatLayer::TransitionOut(Function continuation)
{
    if (m_CurrentPage && m_CurrentPage->GetMenuState() != MenuWidget::MenuStateHidden) {
        m_CurrentPage->TransitionOut();
        m_PendingContinuation = std::move(continuation);
        return;
    }
    if (continuation)
        continuation();
}

void PartyBoatLayer::UpdateTransitions()
{
    // A pending page takes precedence over a pending continuation. The swap is spread over several
    // updates: the first starts the old page's way out, the next ones wait for it, and the one
    // that finds it hidden brings in the new page.
    if (m_PendingPage) {
        // Holds the new page back behind a dialog, such as one an action has just opened.
        if (NotificationDirector* director = BoatDirector(); director && director->IsDisplayingNotification())
            return;
        if (m_CurrentPage) {
            if (IsPageTransitioning(m_CurrentPage.get()))
                return;
            if (m_CurrentPage->GetMenuState() != MenuWidget::MenuStateHidden) {
                m_CurrentPage->TransitionOut();
                return;
            }
        }
        // The page gets the layer's current size before it joins the scene and starts to move in.
        m_PendingPage->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
        ClearScene();
        AddLayoutChild(m_PendingPage);
        m_CurrentPage = std::move(m_PendingPage);
        m_PendingPage.reset();
        sound::MusicManager::GetInstance().PlayMusic(Symbol(MUSIC_PARTYBOAT), false);
        // A page that can be displayed directly skips its way in.
        if (m_CurrentPage->GetMenuState() != MenuWidget::MenuStateShown &&
            !m_CurrentPage->DisplayWithoutTransitionIn())
            m_CurrentPage->TransitionIn();
        // For scripted runs: which page came up.
        log::info.GetStream() << "PartyBoatLayer: the " << (m_PartyBoatPageShown ? "boat" : "friends")
                              << " page comes in\n";
        return;
    }
    if (m_PendingContinuation && m_CurrentPage && m_CurrentPage->GetMenuState() == MenuWidget::MenuStateHidden) {
        // Moved to a local and cleared before the call. The continuation may store a new one, or
        // may remove the layer and so destroy the member while it is still running.
        const Function continuation = std::move(m_PendingContinuation);
        m_PendingContinuation = nullptr;
        continuation();
    }
}

void PartyBoatLayer::RemoveFromGameLayer()
{
    log::info.GetStream() << "PartyBoatLayer: closed\n";
    if (GameLayer* game = GameLayer::GetInstance())
        game->RemoveMenuLayer(this);
}

void PartyBoatLayer::ResumeGame()
{
    UpdatePartyBoatIcon();
    // A page still pending would be handled first by UpdateTransitions and come in, keeping the
    // closing continuation waiting.
    m_PendingPage.reset();
    TransitionOut([this] { RemoveFromGameLayer(); });
}

// The order matters: the starter runs first, so a dialog it opens is already there when the
// rebuilt page asks to come in.
void PartyBoatLayer::LeaveForAction(Function starter, const Function& continuation)
{
    TransitionOut([starter = std::move(starter), continuation] {
        // The starter may open a screen over this one; the page comes back
        // behind it.
        if (starter)
            starter();
        if (continuation)
            continuation();
    });
}

void PartyBoatLayer::ShareTwitter(const Function& continuation)
{
    OnlineManager& manager = OnlineManager::GetInstance();
    // Checked before the text is made. The page leaves and returns in this case too, with the
    // notice in place of the message.
    if (!manager.IsTwitterAvailable()) {
        LeaveForAction([] { ShowNoTwitterDialog(); }, continuation);
        return;
    }
    const int friends = OnlineManagerUtils::GetLatestFriendCount();
    const String pattern = BoatLocalized(friends > 0 ? "STRING_LEADERBOARD_SHARE_TWITTER_TEXT"
                                                 : "STRING_LEADERBOARD_SHARE_TWITTER_TEXT_SINGLE");
    // The total includes the player: second place with 4 friends fills in 2 and 5. The text is
    // fixed now, while the link is asked for only when the page has gone.
    const String text = FillShareText(pattern, String(L"XXXXXX"), BoatNumber(BoatPlayerPosition()), BoatNumber(friends + 1));
    LeaveForAction(
        [text] {
            IGameApplication* application = GetApplication();
            const CString link = application ? application->GetTwitterShareUrl() : CString();
            OnlineManager::GetInstance().Tweet(BoatWide(text), std::string(link.c_str()),
                                               TwitterShareTelemetryCallback(CString("leaderboard")),
                                               OnlineAction_InteractionMode_Interactive);
        },
        continuation);
}

void PartyBoatLayer::ShareFacebook(const Function& continuation)
{
    const int friends = OnlineManagerUtils::GetLatestFriendCount();
    const int position = BoatPlayerPosition();
    // Positions up to 20 have a picture of their own, such as "leaderboard/20.png"; from 21 on
    // they share "leaderboard/max.png".
    const CString picture = position < 21 ? Format(CString("leaderboard/{0}.png"), position)
                                          : CString("leaderboard/max.png");
    const String pattern = BoatLocalized(friends > 0 ? "STRING_LEADERBOARD_SHARE_FACEBOOK_CAPTION"
                                                 : "STRING_LEADERBOARD_SHARE_FACEBOOK_CAPTION_SINGLE");
    // The feed post fills "{0}" with the player's first name.
    const String caption = FillShareText(pattern, String(L"{0}"), BoatNumber(position), BoatNumber(friends + 1));
    const String title = BoatLocalized("STRING_LEADERBOARD_SHARE_FACEBOOK_TITLE");
    LeaveForAction(
        [caption, title, picture] {
            IGameApplication* application = GetApplication();
            const CString link = application ? application->GetFacebookShareUrl() : CString();
            const CString base = application ? application->GetFacebookImageBaseUrl() : CString();
            OnlineManager::GetInstance().FacebookPost(
                BoatWide(title), BoatWide(caption), std::wstring(), std::string(link.c_str()),
                std::string(base.c_str()) + picture.c_str(), FacebookShareTelemetryCallback(CString("leaderboard")),
                OnlineAction_InteractionMode_Interactive);
        },
        continuation);
}

// Goes the way of ShareTwitter, but with a fixed text and with the invitation's logging as its
// completion.
void PartyBoatLayer::InviteTwitter(const Function& continuation)
{
    if (!OnlineManager::GetInstance().IsTwitterAvailable()) {
        LeaveForAction([] { ShowNoTwitterDialog(); }, continuation);
        return;
    }
    const String text = BoatLocalized("STRING_ONLINE_INVITE_TWITTER");
    LeaveForAction(
        [text] {
            IGameApplication* application = GetApplication();
            const CString link = application ? application->GetTwitterShareUrl() : CString();
            OnlineManager::GetInstance().Tweet(BoatWide(text), std::string(link.c_str()),
                                               BoatInviteTelemetry("BTN_TWITTER"),
                                               OnlineAction_InteractionMode_Interactive);
        },
        continuation);
}

void PartyBoatLayer::InviteFacebook(const Function& continuation)
{
    // Has no availability test here; the interactive request is sent as soon as the page is
    // hidden.
    LeaveForAction(
        [] {
            OnlineManager::GetInstance().SendFacebookInvite(BoatInviteTelemetry("BTN_FACEBOOK"),
                                                            OnlineAction_InteractionMode_Interactive);
        },
        continuation);
}

bool PartyBoatLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert) {
        // Being inserted starts the visit with the online update. m_SetUp keeps a second
        // insertion, or one after a direct call to Setup, from counting another visit.
        if (!m_SetUp)
            Setup(true);
        return LayoutLayer::OnEvent(event);
    }
    // Presses and moves are withheld from a page in transition. Otherwise they count as handled
    // whatever the page made of them, so they do not reach what lies beneath. Releases and cancels
    // pass even during a transition, so a press begun earlier can still end.
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove) {
        if (IsPageTransitioning(m_CurrentPage.get()))
            return false;
        LayoutLayer::OnEvent(event);
        return true;
    }
    return LayoutLayer::OnEvent(event);
}

bool PartyBoatLayer::OnUpdate(const Timestep& timestep)
{
    const bool handled = LayoutLayer::OnUpdate(timestep);
    // A local copy, because m_Alive itself is gone if the layer ends during the update.
    const std::weak_ptr<bool> alive = m_Alive;
    // May remove this layer from the game layer and so end it: nothing of it
    // is touched after unless it still lives.
    UpdateTransitions();
    if (!alive.expired())
        RefreshGifts();
    return handled;
}

// Called as the player leaves, so the map's icon reflects the visit. Without a game layer, icon
// layer or matching icon there is nothing to do.
void PartyBoatLayer::UpdatePartyBoatIcon()
{
    GameLayer* game = GameLayer::GetInstance();
    TownMapIconLayer* icons = game ? game->GetTownMapIconLayer() : nullptr;
    if (!icons)
        return;
    if (const std::shared_ptr<TownMapIcon> icon = icons->GetIconWithObjectType(Symbol(OBJECT_MM_PARTYBOAT))) {
        icon->UpdateZebCount();
        icon->SetMode(TownMapIcon::Active);
    }
}

// Holds the handler in a function-local static, created on first use, so it can be set or read at
// any point of start-up.
PartyBoatLayer::ShowHandler& PartyBoatLayer::Handler()
{
    static ShowHandler s_Handler;
    return s_Handler;
}

void PartyBoatLayer::ShowPartyBoatLayer(const std::string& source)
{
    // A set handler replaces the opening entirely, including the check for an open boat screen; an
    // empty one gives the normal way back.
    if (const ShowHandler& handler = Handler()) {
        handler(source);
        return;
    }
    GameLayer* game = GameLayer::GetInstance();
    // Prevents a second boat screen on top of an open one. Adding the layer is enough to start it,
    // as the insertion event runs Setup.
    if (!game || game->GetOpenMenu<PartyBoatLayer>())
        return;
    game->AddMenuLayer(std::make_shared<PartyBoatLayer>(source));
}

void PartyBoatLayer::SetShowHandler(ShowHandler handler)
{
    Handler() = std::move(handler);
}

} // namespace qf::app
