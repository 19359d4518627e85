// The party boat screen: a menu layer named "PartyBoatLayer" with two pages,
// the boat (friend count, the five friend gifts, shares and invitations) and
// the friends leaderboard, swapped through their transition clips. Actions
// that leave the screen first play the current page out.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/TexturePackCacheReference.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::serialization {
class Array;
class BoundEnumLayout;
class Object;
} // namespace qf::serialization

namespace qf::app {

class GiftWidget;
class MenuWidget;
class UIList;

class PartyBoatLayer : public LayoutLayer {
public:
    using Function = std::function<void()>;
    using ShowHandler = std::function<void(const std::string& source)>;

    // The kinds of reward a gift pays, matched by name against the gift
    // data's enum "GiftType".
    enum GiftType : int {
        GiftType_Zebcoins = 0,
        GiftType_Lifepoints = 1,
    };

    // What a gift button pays when it is collected.
    struct GiftData {
        // Weak: the button keeps this record in its click handler.
        std::weak_ptr<GiftWidget> m_Button;
        int m_Type = GiftType_Zebcoins;
        int m_Amount = 0;
        int m_Index = 0;
    };

    // The boat's texture pack, held by the layer or by a notice that opens
    // over the game without it.
    static const char* const s_TexturePackPath;

    // `source` says where the screen was opened from ("Map Icon").
    explicit PartyBoatLayer(const std::string& source);
    // Takes the notice's hold on the boat's pack over, so that the pack stays
    // loaded when the notice goes.
    PartyBoatLayer(TexturePackCacheReference& texturePack, const std::string& source);
    // Plays the music that played when the screen was made.
    ~PartyBoatLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    WidgetPtr OverrideEntity(const EntityPtr& entity) override;

    // Counts the visit; with `login` the leaderboard is updated first and the
    // screen closes when that fails, else the boat's page is built at once.
    void Setup(bool login);
    // Build a page and make it the one that comes in next.
    void SetupPartyBoat();
    void SetupLeaderboard();
    // The page's share and invitation buttons; `continuation` rebuilds the
    // page once the share or invitation has started.
    void SetupCommonButtons(MenuWidget& page, const Function& continuation);
    // Plays the current page out and then runs `continuation` (at once when
    // no page shows).
    void TransitionOut(Function continuation);
    void UpdateTransitions();
    // Closes the screen.
    void ResumeGame();

    void ShareTwitter(const Function& continuation);
    void ShareFacebook(const Function& continuation);
    void InviteTwitter(const Function& continuation);
    void InviteFacebook(const Function& continuation);

    // ---- the gifts ----
    void SetupGifts(MenuWidget& page);
    void OnGiftCollected(const GiftData& gift);
    // The countdown to the next gift cycle.
    void SetGiftTimer();

    // The pack the layer's pages use.
    void SetTexturePack();
    const TexturePackCacheReference& GetTexturePack() const { return m_TexturePack; }
    const std::string& GetSource() const { return m_SourceText; }
    // Whether the page built last is the boat's page (else the friends page).
    bool IsPartyBoatPageShown() const { return m_PartyBoatPageShown; }
    const std::shared_ptr<MenuWidget>& GetCurrentPage() const { return m_CurrentPage; }
    const std::shared_ptr<MenuWidget>& GetPendingPage() const { return m_PendingPage; }
    const std::shared_ptr<UIList>& GetFriendsList() const { return m_FriendsList; }
    const std::vector<int>& GetAvailableGifts() const { return m_AvailableGifts; }
    const std::vector<int>& GetCollectedGifts() const { return m_CollectedGifts; }
    bool AreGiftsReady() const { return m_GiftsReady; }

    // Refreshes the town map's party boat icon.
    static void UpdatePartyBoatIcon();
    // Opens the party boat screen, unless it is open already; `source` names
    // where it was opened from ("Map Icon").
    static void ShowPartyBoatLayer(const std::string& source);
    // Installs what ShowPartyBoatLayer calls in place of opening the screen
    // (a test records); an empty handler removes it.
    static void SetShowHandler(ShowHandler handler);

    // The reward of a gift: the initial one until the gift has been collected
    // once, then one drawn from its weighted chances.
    static void CalculateGift(const serialization::Object& gift, const serialization::BoundEnumLayout& types,
                              bool unlocked, GiftData& data);

private:
    struct GiftContext;

    static ShowHandler& Handler();
    std::shared_ptr<MenuWidget> BuildPage(const char* layout);
    void SetupGift(const GiftContext& context, int index);
    // The gift cycle that comes due while the boat's page shows, and the
    // countdown.
    void RefreshGifts();
    // Starts `starter` once the page has played out, then `continuation`.
    void LeaveForAction(Function starter, const Function& continuation);
    void RemoveFromGameLayer();

    bool m_SetUp = false;
    std::shared_ptr<MenuWidget> m_CurrentPage;
    std::shared_ptr<MenuWidget> m_PendingPage;
    std::shared_ptr<UIList> m_FriendsList;
    Function m_PendingContinuation;
    TexturePackCacheReference m_TexturePack;
    std::vector<int> m_AvailableGifts;
    std::vector<int> m_CollectedGifts;
    bool m_GiftsReady = false;
    bool m_PartyBoatPageShown = false;
    Symbol m_MusicToRestore;
    std::wstring m_Source;
    std::string m_SourceText;
    // The page layout being built, whose root becomes a menu.
    const char* m_BuildingLayout = nullptr;
    // Online actions' completions only reach a screen that still lives.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace qf::app
