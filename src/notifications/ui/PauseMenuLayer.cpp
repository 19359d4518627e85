// The pause menu's pages, their transitions, the web view and closing.
#include "notifications/ui/PauseMenuLayer.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/MainMenuAboutWidget.h"
#include "notifications/ui/MainMenuOptions.h"
#include "notifications/ui/MainMenuTutorialWidget.h"
#include "notifications/ui/UsageSharingWidget.h"
#include "qf/IWebView.h"
#include "qf/LayerEvents.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <cwctype>
#include <utility>

namespace qf::app {

namespace {

// The legal pages' addresses come from the string tables, which are content:
// only web addresses go to the web view, never a file, script or app link.
bool IsPauseMenuWebAddress(const String& address)
{
    String lower;
    for (wchar_t c : address)
        lower.push_back(wchar_t(std::towlower(wint_t(c))));
    for (const wchar_t* scheme : {L"http://", L"https://"}) {
        const String prefix(scheme);
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

} // namespace

PauseMenuLayer::PauseMenuLayer() : LayoutLayer("PauseMenuLayer") {}

PauseMenuLayer::~PauseMenuLayer()
{
    // The view was handed to the platform separately, so dropping this layer's pointer would not
    // take it off there.
    if (m_WebView)
        if (Platform* platform = Platform::GetPlatform())
            platform->RemoveView(m_WebView);
}

template <class T>
std::shared_ptr<T> PauseMenuLayer::CreatePage(const char* layout)
{
    // On failure the callers return before touching m_NextPage, so the shown page and any waiting
    // one stay as they were.
    std::shared_ptr<T> page = UILayoutFactory::CreateLayoutOfType<T>(CString(layout));
    if (!page)
        log::error.GetStream() << "PauseMenuLayer: the layout \"" << layout << "\" makes no page\n";
    return page;
}

bool PauseMenuLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove) {
        // These return before the base class sees them, so the page's own buttons get no presses
        // while it is moving.
        if (m_State == PageStateTransitionIn || m_State == PageStateTransitionOut)
            return false;
        // The base result is dropped on purpose: a press that hits no button must still not reach
        // the layers below.
        LayoutLayer::OnEvent(event);
        return true;
    }
    if (event.m_Type == EventLayerInsert) {
        // The guard keeps one background even if the layer is inserted again. It is added to the
        // scene here and once more by TryTransitionIn, which clears the scene for each page.
        if (!m_Background) {
            m_Background = CreateLayoutChild(CString(kBackgroundLayout));
            if (m_Background)
                m_Background->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
        }
        return false;
    }
    return LayoutLayer::OnEvent(event);
}

bool PauseMenuLayer::OnUpdate(const Timestep& timestep)
{
    // The base update runs first, so the checks below see the page states it leaves behind. Their
    // order matters too: a finished transition is settled first, then a waiting page is handled,
    // then a pending close. A page that has just gone out can therefore be followed by the next
    // one in the same update.
    const bool result = LayoutLayer::OnUpdate(timestep);

    if (m_WebView && m_WebView->IsDone()) {
        if (Platform* platform = Platform::GetPlatform())
            platform->RemoveView(m_WebView);
        m_WebView.reset();
    }

    // Both pages must be at rest. A finished way in leads to Shown; a finished way out leads to
    // None, the state in which a new page may enter or the menu may close.
    if ((m_State == PageStateTransitionIn || m_State == PageStateTransitionOut) && !IsTransitioning(m_CurrentPage) &&
        !IsTransitioning(m_NextPage)) {
        m_State = m_State == PageStateTransitionIn ? PageStateShown : PageStateNone;
        // For scripted runs, which tap a page only once it stands.
        if (m_State == PageStateShown)
            log::info.GetStream() << "PauseMenuLayer: the page takes taps\n";
    }

    // A page change from Shown takes two steps: the old page is sent out while the new one keeps
    // waiting, and once the state is None the new one comes in. During a transition nothing is
    // done, so a later request can still replace the waiting page.
    if (m_NextPage) {
        if (m_State == PageStateNone)
            TryTransitionIn();
        else if (m_State == PageStateShown)
            SendPageOut();
    }

    // A page brought in just above has already changed the state from None, so the close then
    // waits until that page has gone out as well.
    if (m_OnClosed) {
        if (m_State == PageStateNone) {
            // Moved out first: closing may release this layer.
            std::function<void()> closed = std::move(m_OnClosed);
            // A moved-from std::function has an unspecified value, so it is emptied explicitly to
            // keep the close from running twice.
            m_OnClosed = nullptr;
            // After this call no member is touched, only the local result, since the layer may be
            // gone.
            closed();
        } else if (m_State == PageStateShown) {
            SendPageOut();
        }
    }
    return result;
}

void PauseMenuLayer::SetupRootMenu()
{
    // Returning to the root page ends the cloud-save flow, so its controller is let go even if the
    // page then fails to build.
    m_CloudsaveMenu.reset();
    std::shared_ptr<MenuWidget> page = CreatePage<MenuWidget>("menu_pause_main");
    if (!page)
        return;
    const Symbol other(SOUND_UI_MAINMENU_OTHERBUTTONS);
    // The handlers that open pages only set m_NextPage. The page whose button was clicked stays in
    // m_CurrentPage until OnUpdate swaps it, so it is not destroyed inside its own click.
    page->SetMethodForButton("BTN_CLOUDSAVE", [this](const UIButton*, uint32_t) { SetupCloudSave(); }, other);
    page->SetMethodForButton("BTN_RESUME", [this](const UIButton*, uint32_t) { ResumeGame(); }, other);
    // The root page has no back of its own: resuming is its way out, so the
    // back key resumes, as each other page's back button takes it back here.
    if (const std::shared_ptr<UIButton> resume = page->GetCastNodeNoCreate<UIButton>(CString("BTN_RESUME")))
        resume->SetBackButton(true);
    page->SetMethodForButton("BTN_OPTIONS", [this](const UIButton*, uint32_t) { SetupOptions(); }, other);
    page->SetMethodForButton("BTN_HELP", [this](const UIButton*, uint32_t) { SetupHelp(); }, other);
    page->SetMethodForButton("INFO", [this](const UIButton*, uint32_t) { SetupInfo(); }, other);
    page->SetMethodForButton(
        "BTN_LOGIN",
        [](const UIButton*, uint32_t) {
            if (IGameApplication* application = GetApplication())
                application->ShowAccountManager();
        },
        other);
    page->SetNodeVisibility("MG", false);
    m_NextPage = page;
}

void PauseMenuLayer::SetupInfo()
{
    std::shared_ptr<MenuWidget> page = CreatePage<MenuWidget>("menu_fe_info");
    if (!page)
        return;
    const Symbol other(SOUND_UI_MAINMENU_OTHERBUTTONS);
    page->SetMethodForButton("ABOUT", [this](const UIButton*, uint32_t) { SetupAbout(); }, other);
    page->SetMethodForButton("HELP", [this](const UIButton*, uint32_t) { SetupHelp(); }, other);
    // The three legal entries open the web view and leave m_NextPage alone, so the information
    // page is still there when the view closes.
    page->SetMethodForButton("EULA", [this](const UIButton*, uint32_t) { SetupEULA(); }, other);
    page->SetMethodForButton("PRIVACYPOLICY", [this](const UIButton*, uint32_t) { SetupPrivacy(); }, other);
    page->SetMethodForButton("TERMSOFSERVICE", [this](const UIButton*, uint32_t) { SetupTOS(); }, other);
    page->SetMethodForButton("USAGESHARING", [this](const UIButton*, uint32_t) { SetupUsageSharing(); }, other);
    page->SetMethodForButton("RESTOREPURCHASES", [this](const UIButton*, uint32_t) { RestorePurchases(); }, other);
    page->SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { SetupRootMenu(); },
                             Symbol(SOUND_UI_MISC_BACKBUTTONPRESS));
    m_NextPage = page;
}

void PauseMenuLayer::SetupAbout()
{
    std::shared_ptr<MainMenuAboutWidget> page = CreatePage<MainMenuAboutWidget>("menu_fe_about");
    if (!page)
        return;
    // The about page has two ways out: the first handler leads to the information page, the second
    // straight to the root page.
    page->Setup([this](const UIButton*, uint32_t) { SetupInfo(); },
                [this](const UIButton*, uint32_t) { SetupRootMenu(); });
    m_NextPage = page;
}

void PauseMenuLayer::SetupHelp()
{
    std::shared_ptr<MainMenuTutorialWidget> page = CreatePage<MainMenuTutorialWidget>("menu_fe_tutorial");
    if (!page)
        return;
    // Help leads back to the information page even when it was opened from the root page.
    page->Setup([this](const UIButton*, uint32_t) { SetupInfo(); });
    m_NextPage = page;
}

void PauseMenuLayer::SetupOptions()
{
    std::shared_ptr<MainMenuOptions> page = CreatePage<MainMenuOptions>("menu_pause_options");
    if (!page)
        return;
    page->Setup([this](const UIButton*, uint32_t) { SetupRootMenu(); });
    m_NextPage = page;
}

void PauseMenuLayer::SetupUsageSharing()
{
    std::shared_ptr<UsageSharingWidget> page = CreatePage<UsageSharingWidget>("menu_fe_usage_sharing");
    if (!page)
        return;
    page->Setup([this](const UIButton*, uint32_t) { SetupInfo(); });
    m_NextPage = page;
}

void PauseMenuLayer::SetupCloudSave()
{
    IGameApplication* application = GetApplication();
    if (application == nullptr)
        return;
    // No next page is set here: the controller delivers its pages through the first callback, and
    // may do so more than once. The layer holds the controller so that it lives while its pages
    // are in use.
    m_CloudsaveMenu = application->CreateCloudsaveMenu(
        [this](const std::shared_ptr<MenuWidget>& page) { CloudsaveMenuChangedMenu(page); },
        [this](const UIButton*, uint32_t) { SetupRootMenu(); }, [this](const UIButton*, uint32_t) { ResumeGame(); });
}

void PauseMenuLayer::CloudsaveMenuChangedMenu(const std::shared_ptr<MenuWidget>& page)
{
    m_NextPage = page;
}

void PauseMenuLayer::SetupMTXCurrency(const CString& source, const Symbol& context)
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        if (engine->HasPendingSceneChange())
            return;
    // m_CurrentPage is not cleared when a page goes out, so this accepts only a layer that has not
    // yet brought in a page, not one whose page is merely hidden.
    if (m_CurrentPage || m_NextPage)
        return;
    std::shared_ptr<MenuMTXCurrencyWidget> page =
        CreatePage<MenuMTXCurrencyWidget>("store_mtx_purchasecurrency");
    if (!page)
        return;
    page->Setup(source, [this] { ResumeGame(); }, context);
    m_NextPage = page;
}

void PauseMenuLayer::SetupEULA()
{
    OpenURL(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ABOUT_URL0")));
}

void PauseMenuLayer::SetupPrivacy()
{
    OpenURL(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ABOUT_URL1")));
}

void PauseMenuLayer::SetupTOS()
{
    OpenURL(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_ABOUT_URL2")));
}

void PauseMenuLayer::ResumeGame()
{
    if (m_OnResume) {
        // Moved out before the call, so the callback runs once at most and may itself set a new
        // one without having it erased afterwards.
        std::function<void()> onResume = std::move(m_OnResume);
        m_OnResume = nullptr;
        onResume();
    }
    m_CloudsaveMenu.reset();
    // Nothing closes yet. OnUpdate runs this once the state is None, sending out a shown page
    // first. Without a game layer only the log line is written.
    m_OnClosed = [this] {
        log::info.GetStream() << "PauseMenuLayer: closed; the game plays on\n";
        if (GameLayer* game = GameLayer::GetInstance())
            game->RemoveMenuLayer(this);
    };
}

void PauseMenuLayer::RestorePurchases()
{
    m_Packs.RestorePurchases();
}

void PauseMenuLayer::OpenURL(const String& address)
{
    // An open view blocks further ones until OnUpdate sees that it is done and clears the pointer.
    if (m_WebView)
        return;
    if (!IsPauseMenuWebAddress(address)) {
        log::warn.GetStream() << "PauseMenuLayer: \"" << StringToCString(address).c_str()
                              << "\" is no web address; no page opens\n";
        return;
    }
    std::shared_ptr<IWebView> view = IWebView::CreateWebView();
    if (!view)
        return;
    view->SetURL(address);
    // Kept as a member because OnUpdate polls it for completion and the destructor must be able to
    // remove it.
    m_WebView = view;
    if (Platform* platform = Platform::GetPlatform())
        platform->PushView(view);
}

void PauseMenuLayer::TransitionOut()
{
    // The waiting page has to go first, or OnUpdate would bring it in as soon as the shown one had
    // left.
    m_NextPage.reset();
    if (m_CurrentPage)
        SendPageOut();
}

void PauseMenuLayer::TryTransitionIn()
{
    if (!m_NextPage)
        return;
    std::shared_ptr<MenuWidget> page = std::move(m_NextPage);
    m_NextPage.reset();
    page->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
    // This takes out the old page and the background together. The background is put back before
    // the page so that it lies beneath it.
    ClearScene();
    if (m_Background)
        AddLayoutChild(m_Background);
    AddLayoutChild(page);
    m_CurrentPage = page;
    log::info.GetStream() << "PauseMenuLayer: a page comes in\n";
    // The page gets its insert event after it has its size and its place in the scene, but before
    // its transition starts.
    page->SendEvent(LayerInsertEvent());
    // A page that is already shown, or that has no way in to play, takes taps at once.
    if (page->GetMenuState() == MenuWidget::MenuStateShown || page->DisplayWithoutTransitionIn()) {
        m_State = PageStateShown;
        return;
    }
    page->TransitionIn();
    // If the call started no transition, the page counts as shown immediately rather than one
    // update later.
    m_State = IsTransitioning(page) ? PageStateTransitionIn : PageStateShown;
}

void PauseMenuLayer::SendPageOut()
{
    if (!m_CurrentPage)
        return;
    m_CurrentPage->SendEvent(LayerRemoveEvent());
    // A page that is already hidden is not asked to leave again. It then isn't transitioning, so
    // the state becomes None at once and the next page or the close can follow. The pointer is
    // kept, because OnUpdate still watches this page for the end of its transition.
    if (m_CurrentPage->GetMenuState() != MenuWidget::MenuStateHidden)
        m_CurrentPage->TransitionOut();
    m_State = IsTransitioning(m_CurrentPage) ? PageStateTransitionOut : PageStateNone;
}

bool PauseMenuLayer::IsTransitioning(const std::shared_ptr<MenuWidget>& page)
{
    if (!page)
        return false;
    const int32_t state = page->GetMenuState();
    return state == MenuWidget::MenuStateTransitionIn || state == MenuWidget::MenuStateTransitionOut;
}

} // namespace qf::app
