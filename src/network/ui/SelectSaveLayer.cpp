// The intro's save selection.
#include "network/ui/SelectSaveLayer.h"

#include "game/IGameApplication.h"
#include "network/OnlineManagerUtils.h"
#include "network/ui/CloudsaveMenu.h"
#include "notifications/ui/FadeLayer.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/sound/SoundManager.h"
#include "sound/MusicManager.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UILayoutFactory.h"

#include <utility>

namespace qf::app {

namespace {

FadeLayer* GetFade()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetFadeLayer().get() : nullptr;
}

} // namespace

SelectSaveLayer::SelectSaveLayer() : LayoutLayer("SelectSaveLayer") {}

SelectSaveLayer::~SelectSaveLayer() = default;

bool SelectSaveLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert) {
        SetupBackground();
        SetupRootMenu();
    }
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerMove) {
        // A tap while a page comes or goes is left to the layers below.
        if (IsCurrentMenuTransitioning())
            return false;
        LayoutLayer::OnEvent(event);
        return true;
    }
    return LayoutLayer::OnEvent(event);
}

bool SelectSaveLayer::IsCurrentMenuTransitioning() const
{
    if (!m_CurrentMenu)
        return false;
    const int32_t state = m_CurrentMenu->GetMenuState();
    return state == MenuWidget::MenuStateTransitionIn || state == MenuWidget::MenuStateTransitionOut;
}

void SelectSaveLayer::SetupBackground()
{
    m_Background = CreateLayoutChild(CString(kBackgroundLayout));
    if (m_Background)
        m_Background->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
}

void SelectSaveLayer::SetupRootMenu()
{
    // Dropped here even from inside its own close handler, which holds it.
    m_CloudsaveMenu.reset();
    std::shared_ptr<MenuWidget> page = UILayoutFactory::CreateLayoutOfType<MenuWidget>(CString(kRootLayout));
    if (!page) {
        log::error.GetStream() << "SelectSaveLayer: the layout \"" << kRootLayout << "\" makes no page\n";
        return;
    }
    const Symbol sound(SOUND_UI_MAINMENU_OTHERBUTTONS);
    page->SetMethodForButton("BTN_1", [this](const UIButton*, uint32_t) { OnNewSaveClicked(); }, sound);
    page->SetMethodForButton("BTN_2", [this](const UIButton*, uint32_t) { OnCloudSaveClicked(); }, sound);
    m_PendingMenu = page;
}

void SelectSaveLayer::SetupCloudsaveMenu()
{
    // The layer owns the menu, so the menu's callbacks never outlive it.
    m_CloudsaveMenu = std::make_shared<CloudsaveMenu>(
        [this](const std::shared_ptr<MenuWidget>& page) { AddCloudsaveSubmenu(page); },
        [this](const UIButton*, uint32_t) { SetupRootMenu(); });
    // Kept over the call: a menu that closes at once drops itself.
    const std::shared_ptr<CloudsaveMenu> menu = m_CloudsaveMenu;
    menu->InitialiseDownload();
}

void SelectSaveLayer::AddCloudsaveSubmenu(const std::shared_ptr<MenuWidget>& page)
{
    m_PendingMenu = page;
}

void SelectSaveLayer::OnNewSaveClicked()
{
    m_NewGameChosen = true;
    if (FadeLayer* fade = GetFade()) {
        fade->SetNextFadeStyle(FadeLayer::FADE_STYLE_PLAIN);
        fade->FadeOut();
    } else {
        Finish();
    }
}

void SelectSaveLayer::OnCloudSaveClicked()
{
    if (FadeLayer* fade = GetFade())
        fade->SetNextFadeStyle(FadeLayer::FADE_STYLE_LOGO);
    SetupCloudsaveMenu();
}

void SelectSaveLayer::UpdateTransitions()
{
    if (!m_PendingMenu)
        return;
    if (m_CurrentMenu) {
        const int32_t state = m_CurrentMenu->GetMenuState();
        if (state == MenuWidget::MenuStateTransitionIn || state == MenuWidget::MenuStateTransitionOut)
            return;
        if (state == MenuWidget::MenuStateShown) {
            m_CurrentMenu->TransitionOut();
            return;
        }
    }
    m_PendingMenu->SetBox(0.0f, 0.0f, float(GetWidth()), float(GetHeight()), true);
    ClearScene();
    if (m_Background)
        AddLayoutChild(m_Background);
    AddLayoutChild(m_PendingMenu);
    m_CurrentMenu = std::move(m_PendingMenu);
    m_PendingMenu.reset();
    m_CurrentAnnounced = false;
    if (m_CurrentMenu->GetMenuState() != MenuWidget::MenuStateShown && !m_CurrentMenu->DisplayWithoutTransitionIn())
        m_CurrentMenu->TransitionIn();
}

bool SelectSaveLayer::OnUpdate(const Timestep& timestep)
{
    const bool result = LayoutLayer::OnUpdate(timestep);
    OnlineManagerUtils::OnUpdate(timestep);
    if (qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager())
        sounds->Update(timestep);
    sound::MusicManager::GetInstance().Update(timestep);
    // Only the new game's own fade ends the screen here: a restore's fade
    // belongs to the game's load, which takes over the screen, and a fade
    // back in would hold that load's swap.
    if (FadeLayer* fade = m_NewGameChosen ? GetFade() : nullptr) {
        if (fade->IsFadedOut() && fade->GetFadeState() != FadeLayer::FadeState::Animating) {
            fade->FadeIn();
            // The owner's removal may drop the last reference to this layer.
            Finish();
            return result;
        }
    }
    UpdateTransitions();
    // Where a scripted run waits to choose, as a player would.
    if (m_CurrentMenu && !m_CurrentAnnounced && m_CurrentMenu->GetMenuState() == MenuWidget::MenuStateShown) {
        m_CurrentAnnounced = true;
        log::info.GetStream() << "SelectSaveLayer: " << (m_CloudsaveMenu ? "a cloud-save page" : "the save selection")
                              << " takes taps\n";
    }
    return result;
}

void SelectSaveLayer::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    log::info.GetStream() << "SelectSaveLayer: the screen has faded out and goes\n";
    // The handler may drop the owner's last reference to this layer.
    std::function<void(SelectSaveLayer&)> handler = std::move(m_DoneHandler);
    if (handler)
        handler(*this);
}

} // namespace qf::app
