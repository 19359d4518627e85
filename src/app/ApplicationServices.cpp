// The application's services: the store's requests, the ad views, the
// back-end sessions, the sharing links, the save slots, the screens it opens
// on the game layer and the neighbour move-in.
#include "app/Application.h"

#include "savegame/SaveGame.h"
#include "app/NPCMoveIn.h"
#include "network/live/LiveOnlineManager.h"
#include "network/ui/AccountManagerLayer.h"
#include "network/ui/OnlineMailboxController.h"
#include "network/ui/OnlineUIHelper.h"
#include "network/ui/CloudsaveMenu.h"
#include "network/ui/SelectSaveLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "qf/LogBuffer.h"
#include "qf/layer/LayerStack.h"
#include "notifications/ui/FadeLayer.h"
#include "store/BurstlyAdData.h"
#include "zorb/ServerSettings.h"

#include <utility>

namespace qf::app {

// ---- store -------------------------------------------------------------------

void Application::SetMTXStoreCallback(MTXItemsCallback callback)
{
    m_MTXStore.SetItemsCallback(std::move(callback));
}

void Application::SetMTXRestoreItemsCallback(MTXRestoreCallback callback)
{
    m_MTXStore.SetRestoreCallback(std::move(callback));
}

void Application::FetchMTXStoreItems()
{
    m_MTXStore.FetchItems();
}

// The future is passed on as a bare pointer; nothing is kept or freed here.
void Application::OnGetMTXItems(zorb::GetStoreItemsFuture* future)
{
    m_MTXStore.OnItems(future);
}

void Application::ResumeFetchMTXStoreItems()
{
    m_MTXStore.ResumeFetchItems();
}

void Application::ClearMTXStoreItems()
{
    m_MTXStore.ClearItems();
}

void Application::RestoreMTXPurchases()
{
    m_MTXStore.RestorePurchases();
}

void Application::OnRestoreMTXItems(zorb::RestoreStoreItemsFuture* future)
{
    m_MTXStore.OnRestore(future);
}

// ---- ads ---------------------------------------------------------------------

std::shared_ptr<burstly::IBurstlyView> Application::GetBurstlyInterstitial(const Symbol& placement)
{
    return m_Interstitials.Get(placement);
}

std::shared_ptr<burstly::IBurstlyView> Application::GetDefaultBurstlyInterstitial()
{
    return GetBurstlyInterstitial(Symbol("default"));
}

bool Application::IsFadeLayerClear() const
{
    // Clear means that nothing covers the screen: no fade layer at all, or one at rest and not
    // faded out. A fade still moving answers false, and so does one that has settled faded out.
    return !m_FadeLayer || (m_FadeLayer->IsSettled() && !m_FadeLayer->IsFadedOut());
}

// Goes straight to BurstlyAdData, past the m_Interstitials lookup, and keeps no reference here.
std::shared_ptr<burstly::IBurstlyView> Application::CreateBurstlyBanner(const Symbol& placement)
{
    return BurstlyAdData::GetInstance().CreateBanner(placement);
}

// ---- back-end sessions and sharing links -------------------------------------

BackendSessions& Application::GetBackendSessions() const
{
    // Made on first use, then shared by the two session getters and the share links. The links are
    // const getters and may be the first to ask, so creation has to work from a const method.
    if (!m_BackendSessions)
        m_BackendSessions = std::make_unique<BackendSessions>();
    return *m_BackendSessions;
}

std::shared_ptr<ruckus::RuckusSession> Application::GetRuckusSession()
{
    return GetBackendSessions().GetRuckusSession();
}

std::shared_ptr<ruckus::RuckusSession> Application::GetHttpSession()
{
    return GetBackendSessions().GetHttpSession();
}

CString Application::GetTwitterShareUrl() const
{
    return GetBackendSessions().GetEndpoints().m_PublicPage;
}

CString Application::GetFacebookShareUrl() const
{
    // Both networks share the same public page, so a change to the Twitter link changes this one
    // too.
    return GetTwitterShareUrl();
}

CString Application::GetFacebookImageBaseUrl() const
{
    // The environment is asked for on each call, so the address follows the server environment in
    // force at that moment.
    return GetBackendSessions().GetEndpoints().GetFacebookImageBaseUrl(
        zorb::GetServerEnvironment());
}

// ---- save slots --------------------------------------------------------------

std::vector<std::shared_ptr<SaveGame>>& Application::GetSaveGameList()
{
    // An empty list counts as not loaded yet, so while there are no saves each call loads again.
    // The caller gets the member itself: CreateSaveGame() and ResetSaveGameList() change it
    // underneath, and iterators into it do not survive them.
    if (m_SaveGames.empty())
        m_SaveGames = SaveGame::LoadSaveGames();
    return m_SaveGames;
}

void Application::ResetSaveGameList()
{
    // Cleared first so that the list lets go of the old saves before the new ones load, rather
    // than holding both sets during the load.
    m_SaveGames.clear();
    m_SaveGames = SaveGame::LoadSaveGames();
}

void Application::SetGameSlotIndex(int32_t slot)
{
    // Without a layer host the slot is dropped, not remembered for later.
    if (m_AppEngine)
        m_AppEngine->SetGameSlotIndex(slot);
}

std::shared_ptr<SaveGame> Application::CreateSaveGame()
{
    auto saveGame = std::make_shared<SaveGame>();
    // The list and the caller share the new save. A later ResetSaveGameList() rebuilds the list
    // and lets go of this entry.
    m_SaveGames.push_back(saveGame);
    return saveGame;
}

// ---- screens -----------------------------------------------------------------

void Application::AddSelectSaveLayer()
{
    LayerStack* layers = GetLayerStack();
    // The layer host is the anchor for the insertion below, so both it and the stack must exist;
    // otherwise no layer is made.
    if (!layers || !m_AppEngine)
        return;
    m_SelectSaveLayer = std::make_shared<SelectSaveLayer>();
    // The handler captures the application, which must therefore outlive any call the layer makes
    // to it.
    m_SelectSaveLayer->SetDoneHandler([this](SelectSaveLayer&) { RemoveSelectSaveLayer(); });
    layers->InsertAbove(*m_AppEngine, m_SelectSaveLayer);
}

void Application::RemoveSelectSaveLayer()
{
    // The move below empties the member before the layer leaves the stack, so a second call, even
    // one made during the removal, ends here.
    if (!m_SelectSaveLayer)
        return;
    // Held over the removal: the layer may be the one asking for it.
    std::shared_ptr<SelectSaveLayer> layer = std::move(m_SelectSaveLayer);
    if (LayerStack* layers = GetLayerStack())
        layers->Remove(layer);
}

void Application::CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol& item)
{
    GameLayer* game = GameLayer::GetInstance();
    // Without a game layer no store opens, and the callback is dropped without being called.
    if (!game)
        return;
    std::shared_ptr<PauseMenuLayer> pause = game->GetPauseMenuLayer();
    // A pause menu that is already open is reused and turned to the store, so the game layer does
    // not get a second one.
    if (!pause) {
        pause = std::make_shared<PauseMenuLayer>();
        game->AddPauseMenuLayer(pause);
    }
    pause->SetupMTXCurrency(storeName, item);
    // Set before the page check, since ResumeGame() below may need to run it at once.
    pause->SetOnResume(std::move(callback));
    // A menu left without a page (the store refused during a scene change,
    // or its page does not build) would hold every tap with nothing to leave
    // by: it closes again at once, and the caller's callback runs as it
    // would when the player left the store.
    if (!pause->GetCurrentPage() && !pause->GetNextPage())
        pause->ResumeGame();
}

void Application::CreateMTXBuyLayer(const CString& storeName)
{
    CreateMTXBuyLayer(storeName, {}, Symbol());
}

void Application::CreatePauseMenuLayer()
{
    GameLayer* game = GameLayer::GetInstance();
    if (!game || game->GetPauseMenuLayer())
        return;
    auto pause = std::make_shared<PauseMenuLayer>();
    // The root page is built and checked before the menu reaches the game layer, so a menu without
    // one simply goes away with the local pointer.
    pause->SetupRootMenu();
    // Without its root page the menu would hold every tap with nothing to
    // leave by.
    if (!pause->GetNextPage())
        return;
    game->AddPauseMenuLayer(pause);
}

std::shared_ptr<CloudsaveMenu> Application::CreateCloudsaveMenu(MenuPageCallback pageChanged, MenuButtonCallback back,
                                                                MenuButtonCallback resume)
{
    // The callbacks go in at two points: page changes and back with the constructor, resume with
    // the root menu. The menu is put on no layer here; that is left to the caller.
    auto menu = std::make_shared<CloudsaveMenu>(std::move(pageChanged), std::move(back));
    menu->InitialiseRootMenu(std::move(resume));
    return menu;
}

void Application::ShowAccountManager()
{
    AccountManagerLayer::ShowAccountManager();
}

void Application::InstallOnlineScreens()
{
    LiveOnlineManager::GetInstance().SetUIHelper(Ref<IOnlineUIHelper>(new OnlineUIHelper()));
    // Static because SetInstance() is given its bare address, which has to stay good after this
    // method returns. Repeated calls hand over the same mailbox, while the UI helper above is made
    // anew each time.
    static OnlineMailboxController s_Mailbox;
    MailboxController::SetInstance(&s_Mailbox);
}

// ---- neighbour move-in -------------------------------------------------------

void Application::MoveInNewNPC(const Symbol& zebId)
{
    // The local pointer keeps the current save alive until the move-in is done. With no save
    // loaded the request is only logged, not kept for later.
    if (const std::shared_ptr<SaveGame> saveGame = SaveGame::GetCurrent())
        MoveInNPCToPendingHouse(*saveGame, zebId);
    else
        log::error.GetStream() << "MoveInNewNPC: no save game for " << zebId.c_str() << "\n";
}

// ---- diagnostics -------------------------------------------------------------

void Application::DebugUIDump()
{
    if (m_NotificationDirector)
        m_NotificationDirector->DebugDump();
}

} // namespace qf::app
