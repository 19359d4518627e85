// The game layer's modes, transitions, layer order, menu stack and events.
#include "notifications/ui/GameLayer.h"

#include "buildmode/IBuildModeScreen.h"
#include "game/IGameApplication.h"
#include "notifications/IContextMenuLayer.h"
#include "notifications/INotificationDirector.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/Node.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayer.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qf::app {

namespace {
// Points at the live game layer without owning it; the constructor sets it and the destructor
// clears it. The static methods reach the members through it and must cope with null.
GameLayer* s_GameLayerInstance = nullptr;

// A static inside a function is built at the first call, so a factory can be installed during
// static initialisation whatever the order of the source files.
GameLayer::ContextMenuLayerFactory& ContextMenuLayerFactoryInstalled()
{
    static GameLayer::ContextMenuLayerFactory s_Factory;
    return s_Factory;
}

// Looked up again at each CreateBuildModeLayer, while the context-menu factory is read once, when
// a game layer is built.
GameLayer::BuildModeLayerFactory& BuildModeLayerFactoryInstalled()
{
    static GameLayer::BuildModeLayerFactory s_Factory;
    return s_Factory;
}

// Tells layers the stack already serves from those merely held, so that an event passed down the
// stack is not handed to the same layer twice.
bool InStack(const Layer* layer)
{
    return layer != nullptr && layer->GetStack() != nullptr;
}

// Calling an empty std::function throws, so an uninstalled link must be tested first; it then
// counts as a layer that does not exist.
template <typename T>
std::shared_ptr<T> Linked(const std::function<std::shared_ptr<T>()>& link)
{
    return link ? link() : nullptr;
}

// The application's director; a director registered without an application
// (a test's) is shared without being owned, as it outlives the game layer.
std::shared_ptr<NotificationDirector> SharedNotificationDirector()
{
    if (IGameApplication* application = GetApplication())
        if (const std::shared_ptr<NotificationDirector>& director = application->GetNotificationDirector())
            return director;
    // The cast gives null both when nothing is registered and when the registered director is of
    // another class. The game layer then goes without a notification layer.
    auto* registered = dynamic_cast<NotificationDirector*>(INotificationDirector::GetCurrent());
    return registered ? std::shared_ptr<NotificationDirector>(registered, [](NotificationDirector*) {}) : nullptr;
}

} // namespace

// Must be called before the game layer is made: the constructor is where the factory is used, and
// a layer already built keeps the context menu it has.
void GameLayer::SetContextMenuLayerFactory(ContextMenuLayerFactory factory)
{
    ContextMenuLayerFactoryInstalled() = std::move(factory);
}

void GameLayer::SetBuildModeLayerFactory(BuildModeLayerFactory factory)
{
    BuildModeLayerFactoryInstalled() = std::move(factory);
}

// Makes the layers but puts none into a stack, as this layer is in none yet. That happens in
// ResetLayers, once the layer has been inserted.
GameLayer::GameLayer()
    : Layer("GameLayer"),
      m_IconLayer(std::make_shared<IconLayer>()),
      m_TownMapIconLayer(std::make_shared<TownMapIconLayer>()),
      m_HUDLayer(std::make_shared<HUDLayer>()),
      m_HelpLayer(std::make_shared<HelpLayer>())
{
    if (const ContextMenuLayerFactory& factory = ContextMenuLayerFactoryInstalled()) {
        m_ContextMenuLayer = factory();
        // A second view of the same object through its interface. It is null when the factory made
        // nothing or a layer without that interface, and it is valid only as long as
        // m_ContextMenuLayer holds the object.
        m_ContextMenu = dynamic_cast<IContextMenuLayer*>(m_ContextMenuLayer.get());
    }
    // The game's notices show on a layer of their own over the world; it
    // shares the application's director, which queues them.
    if (std::shared_ptr<NotificationDirector> director = SharedNotificationDirector())
        m_NotificationLayer = std::make_shared<NotificationLayer>(std::move(director), NOTIFICATION_FLAG_GAME_LAYER);
    s_GameLayerInstance = this;
    IGameLayer::Register(this);
}

GameLayer::~GameLayer()
{
    // The newest game layer is the live one. If a second is built before the first is destroyed,
    // the first must not clear the pointer to the second.
    if (s_GameLayerInstance == this)
        s_GameLayerInstance = nullptr;
    IGameLayer::Deregister(this);
}

GameLayer* GameLayer::GetInstance()
{
    return s_GameLayerInstance;
}

// Looks at the screen ResetLayers last put on show, not at the one last created. A screen that
// lacks the interface gives null, and mode changes then neither drive it nor wait for it.
IBuildModeScreen* GameLayer::GetShownBuildModeScreen() const
{
    return dynamic_cast<IBuildModeScreen*>(m_ShownBuildModeLayer.get());
}

// ---- layers ----

template <typename T>
void GameLayer::ReplaceHeld(std::shared_ptr<T>& held, std::shared_ptr<T> layer)
{
    // Handing in the layer already held must change nothing; replacing it with itself in the stack
    // would be pointless work.
    if (!layer || layer == held)
        return;
    // The swap in the stack needs the old layer, so it comes before the pointer changes. A new
    // layer that is already in a stack is not inserted a second time, and when the old one is in
    // no stack only the pointer changes.
    if (LayerStack* stack = held ? held->GetStack() : nullptr; stack && !layer->GetStack())
        stack->Replace(*held, layer);
    held = std::move(layer);
}

void GameLayer::SetIconLayer(std::shared_ptr<IconLayer> layer)
{
    ReplaceHeld(m_IconLayer, std::move(layer));
}

void GameLayer::SetTownMapIconLayer(std::shared_ptr<TownMapIconLayer> layer)
{
    ReplaceHeld(m_TownMapIconLayer, std::move(layer));
}

void GameLayer::SetHUDLayer(std::shared_ptr<HUDLayer> layer)
{
    ReplaceHeld(m_HUDLayer, std::move(layer));
}

// Unlike the other setters this one accepts null, which takes the help layer away. The layer
// leaves the stack before the reference goes, since afterwards ResetLayers could no longer find it
// to remove it.
void GameLayer::SetHelpLayer(std::shared_ptr<HelpLayer> layer)
{
    if (!layer) {
        // Without help the help screens' questions answer nothing.
        RemoveFromStack(m_HelpLayer);
        m_HelpLayer.reset();
        return;
    }
    ReplaceHeld(m_HelpLayer, std::move(layer));
}

std::shared_ptr<HelpLayer> GameLayer::GetHelpLayer()
{
    return s_GameLayerInstance ? s_GameLayerInstance->m_HelpLayer : nullptr;
}

std::shared_ptr<Layer> GameLayer::CreateBuildModeLayer()
{
    // Without a factory the screen held so far, possibly none, is returned unchanged. A new screen
    // does not show yet: it enters the stack at the next ResetLayers whose modes include build
    // mode.
    if (const BuildModeLayerFactory& factory = BuildModeLayerFactoryInstalled())
        m_BuildModeLayer = factory();
    return m_BuildModeLayer;
}

// The screen may still be in the stack, held by m_ShownBuildModeLayer, until the next ResetLayers
// takes it out. That separate pointer is what makes dropping the screen here possible without
// losing track of it.
void GameLayer::KillBuildModeLayer()
{
    m_BuildModeLayer.reset();
    m_CurrentMode &= ~GAME_MODE_BUILD;
}

// Does nothing for a null layer or one in no stack, so callers can pass their members without
// checking them.
void GameLayer::RemoveFromStack(const std::shared_ptr<Layer>& layer)
{
    if (LayerStack* stack = layer ? layer->GetStack() : nullptr)
        stack->Remove(*layer);
}

// Does nothing while the game layer itself is in no stack. ResetLayers can therefore run at any
// time, and outside a stack it only updates flags and pointers.
void GameLayer::InsertBelowSelf(const std::shared_ptr<Layer>& layer)
{
    if (layer && GetStack())
        GetStack()->InsertBelow(*this, layer);
}

// ---- modes ----

bool GameLayer::IsTransitionBusy() const
{
    // The exclusive or leaves the bits that differ between the two modes. A change from the house
    // mode to the menu mode does not touch the fade bit, so it does not wait on the fade.
    const uint32_t changed = m_CurrentMode ^ m_TransitionMode;
    if ((changed & GAME_MODE_FADE) != 0 && m_Links.m_IsFadeSettled && !m_Links.m_IsFadeSettled())
        return true;
    if ((changed & GAME_MODE_BUILD) != 0)
        if (const IBuildModeScreen* screen = GetShownBuildModeScreen(); screen && screen->IsTransitioning())
            return true;
    // The HUD and the pause menu are started on their way out too, but a change does not wait for
    // them.
    return false;
}

// The current mode stays as it was until OnUpdate finds the change finished; the difference
// between the two modes is what marks a change as running. Calling this during a change redirects
// it at once.
void GameLayer::StartTransition(uint32_t mode)
{
    // Set before the reset, which builds the order from both modes. The reset in turn comes before
    // the calls below, so that an arriving build screen is already the shown one when it is told
    // to appear.
    m_TransitionMode = mode;
    ResetLayers();
    // From the faded mode to the house mode the house bits are added and the fade bit is removed,
    // so the screen uncovers and the HUD comes in. Bits in both modes start nothing.
    const uint32_t added = mode & ~m_CurrentMode;
    const uint32_t removed = m_CurrentMode & ~mode;
    if ((added & GAME_MODE_FADE) != 0 && m_Links.m_FadeOut)
        m_Links.m_FadeOut();
    else if ((removed & GAME_MODE_FADE) != 0 && m_Links.m_FadeIn)
        m_Links.m_FadeIn();
    if (m_HUDLayer) {
        if ((added & GAME_MODE_HUD) != 0)
            m_HUDLayer->Show(HUDLayer::kHideTransitionedOut);
        else if ((removed & GAME_MODE_HUD) != 0)
            m_HUDLayer->Hide(HUDLayer::kHideTransitionedOut);
    }
    if (IBuildModeScreen* screen = GetShownBuildModeScreen()) {
        if ((added & GAME_MODE_BUILD) != 0)
            screen->ShowEverything();
        else if ((removed & GAME_MODE_BUILD) != 0)
            screen->HideEverything();
    }
    // RemoveMenuLayer lets go of a closing pause menu before it starts the change, so this reaches
    // a pause menu that is still held when the menu mode ends.
    if ((removed & GAME_MODE_MENU) != 0 && m_PauseMenuLayer)
        m_PauseMenuLayer->TransitionOut();
}

bool GameLayer::OnUpdate(const Timestep& /*timestep*/)
{
    // Polled at each update, as neither the fade nor the build screen reports its end to this
    // layer.
    if (m_CurrentMode == m_TransitionMode || IsTransitionBusy())
        return false;
    // The way into the faded mode forgets the menus: nothing of the game
    // shows behind a scene change.
    if (m_TransitionMode == kFadedMode && m_CurrentMode != kFadedMode)
        DropMenus();
    // One step of the way is done. A fade from the house mode to another mode gets here twice:
    // first the current mode becomes the faded mode and the second half starts, then it becomes
    // the target and the change is over.
    m_CurrentMode = m_TransitionMode;
    if (m_CurrentMode != m_TargetMode) {
        StartTransition(m_TargetMode);
        return false;
    }
    // Both modes are now equal, so this reset takes out the layers that stayed in the stack only
    // to play their way out.
    ResetLayers();
    if (m_OnModeReached) {
        // Moved out before the call, because the callback may ask for another mode. That request
        // clears the member, and would destroy the function while it is still running, or lose a
        // new callback set by it.
        std::function<void()> reached = std::move(m_OnModeReached);
        m_OnModeReached = nullptr;
        reached();
    }
    return false;
}

// Records where the game should end up and starts moving if nothing is under way. At most one
// change runs; later requests replace the target.
void GameLayer::RequestMode(uint32_t mode, bool throughFade)
{
    // A callback belongs to the request it came with, so a newer request drops it, even one for
    // the mode already aimed at.
    m_OnModeReached = nullptr;
    // Under a menu only the modes resumed when the last one closes change.
    if (m_TargetMode == kMenuMode) {
        // A fade asked for under a menu is kept as two steps. When the last menu closes, the
        // change starts towards the faded mode and OnUpdate then leads on to the requested one; a
        // direct request stores the same mode twice.
        m_ResumeFirstMode = throughFade ? kFadedMode : mode;
        m_ResumeMode = mode;
        return;
    }
    if (mode == m_TargetMode)
        return;
    // Must be set before a change starts, as OnUpdate compares against it. With the screen already
    // covered, a request through the fade goes straight to the mode, since there is nothing left
    // to cover.
    m_TargetMode = mode;
    // A running change leads on to the target when it ends.
    if (!IsTransitioning())
        StartTransition(!throughFade || m_TransitionMode == kFadedMode ? mode : kFadedMode);
}

void GameLayer::GoToGameMode(uint32_t mode)
{
    RequestMode(mode, false);
}

// The callback is stored after the request, which would otherwise clear it.
void GameLayer::GoToGameMode(uint32_t mode, std::function<void()> onModeReached)
{
    GoToGameMode(mode);
    if (IsTransitioning())
        m_OnModeReached = std::move(onModeReached);
}

void GameLayer::FadeToGameMode(uint32_t mode)
{
    RequestMode(mode, true);
}

// ---- menus ----

void GameLayer::AddMenuLayer(const std::shared_ptr<Layer>& layer)
{
    // Added before the change starts, because ResetLayers puts the last entry of the list on show.
    // The entry begins with no callback.
    m_MenuLayers.push_back(MenuStruct { layer, {} });
    // The way back is noted for the first menu alone. A second one opens while the target is
    // already the menu mode, and saving that would leave the game in the menu mode after the last
    // menu closed.
    if (m_MenuLayers.size() == 1) {
        m_ResumeFirstMode = m_TargetMode;
        m_ResumeMode = m_TargetMode;
    }
    m_TargetMode = kMenuMode;
    // Starts at once even during another change. For a second menu the modes may already be equal,
    // and the call then simply lets the new menu take the place of the one below.
    StartTransition(kMenuMode);
}

void GameLayer::AddPauseMenuLayer(const std::shared_ptr<PauseMenuLayer>& pauseMenu)
{
    m_PauseMenuLayer = pauseMenu;
    AddMenuLayer(pauseMenu);
}

void GameLayer::EraseMenuEntry(const Layer* layer)
{
    // Searches from the end, so that of two entries for the same layer the one opened last is
    // found.
    const auto entry = std::find_if(m_MenuLayers.rbegin(), m_MenuLayers.rend(),
                                    [layer](const MenuStruct& menu) { return menu.m_Layer.get() == layer; });
    // A reverse iterator's base is one place further on. In a list of three with the match at
    // index 2, base() is the end and next(entry).base() is index 2, the element to erase.
    if (entry != m_MenuLayers.rend())
        m_MenuLayers.erase(std::next(entry).base());
}

// Closes a menu from the top with its callback, or drops one from further down silently. The steps
// keep the entry in the list until the callback has run, since both the mode change and the
// callback can look at the open menus.
void GameLayer::RemoveMenuLayer(Layer* layer)
{
    if (layer != nullptr && layer == m_PauseMenuLayer.get())
        m_PauseMenuLayer.reset();
    // The way back starts while the closing menu is still listed, so the reset inside keeps it in
    // the stack until it is removed below. The two resume modes differ after a fade was asked for
    // under the menu.
    if (m_MenuLayers.size() == 1) {
        m_TargetMode = m_ResumeMode;
        StartTransition(m_ResumeFirstMode);
    }
    // The menus may have been forgotten before the menu asks to close, and back() on an empty list
    // is undefined.
    if (m_MenuLayers.empty())
        return;
    if (m_MenuLayers.back().m_Layer.get() == layer) {
        // Held over the removal: the closing menu may be the one asking.
        const std::shared_ptr<Layer> held = m_MenuLayers.back().m_Layer;
        // Taken out of the entry first: the callback may open or close menus, which can move or
        // erase the entry, and a second close from inside it must not run it again.
        std::function<void()> callback = std::move(m_MenuLayers.back().m_Callback);
        m_MenuLayers.back().m_Callback = nullptr;
        if (callback)
            callback();
        RemoveFromStack(held);
        // Looked for again: the callback may have changed the menus.
        EraseMenuEntry(layer);
        // The menu below, if there is one, is now the last entry and comes back into the stack.
        ResetLayers();
        return;
    }
    // One below the top goes without its callback and leaves the stack as
    // it is.
    EraseMenuEntry(layer);
}

// Static so that the end of the game scene can call it without knowing whether a game layer still
// exists. The modes stay as they are.
void GameLayer::ClearMenuLayers()
{
    if (s_GameLayerInstance == nullptr)
        return;
    s_GameLayerInstance->m_PauseMenuLayer.reset();
    s_GameLayerInstance->m_MenuLayers.clear();
}

void GameLayer::DropMenus()
{
    // Moved out first: a menu's destruction may ask the game layer.
    std::vector<MenuStruct> dropped = std::move(m_MenuLayers);
    // The list is empty before the layers are taken out, so a layer that asks during its removal
    // sees no open menu.
    m_MenuLayers.clear();
    // A dropped menu leaves the stack too: once forgotten, no reset would
    // take it out, and it would cover the game with nothing to close it.
    for (const MenuStruct& menu : dropped)
        RemoveFromStack(menu.m_Layer);
}

std::shared_ptr<Layer> GameLayer::GetActiveMenuLayer() const
{
    // Menus are appended as they open, so the last one is on top; the ones below wait outside the
    // stack.
    return m_MenuLayers.empty() ? nullptr : m_MenuLayers.back().m_Layer;
}

bool GameLayer::HasOpenMenuNamed(const char* name) const
{
    // Names are compared by their text. A null name on either side matches nothing and must not
    // reach strcmp.
    for (const MenuStruct& menu : m_MenuLayers)
        if (menu.m_Layer && name && menu.m_Layer->GetName() && std::strcmp(menu.m_Layer->GetName(), name) == 0)
            return true;
    return false;
}

// ---- layer order ----

void GameLayer::ResetLayers()
{
    // Layers of both modes stay in the stack during a change, so the old ones can play their way
    // out while the new ones come in. From the house mode to the menu mode, the help layer stays
    // until the change ends.
    const uint32_t mode = m_CurrentMode | m_TransitionMode;
    const bool menuOpen = !m_MenuLayers.empty();
    const std::shared_ptr<Layer> appNotifications = Linked(m_Links.m_GetNotificationLayer);
    const std::shared_ptr<Layer> appTime = Linked(m_Links.m_GetAppTimeLayer);
    const std::shared_ptr<Layer> atmosphere = Linked(m_Links.m_GetAtmosphereLayer);

    // Everything is taken out and put back, which gives the same order whatever was there before.
    // The build screen is found through the shown pointer, as the other one may already have been
    // dropped or replaced.
    for (const std::shared_ptr<Layer>& layer :
         { std::shared_ptr<Layer>(m_IconLayer), std::shared_ptr<Layer>(m_TownMapIconLayer), m_ContextMenuLayer,
           std::shared_ptr<Layer>(m_HUDLayer), m_ShownBuildModeLayer, std::shared_ptr<Layer>(m_NotificationLayer),
           std::shared_ptr<Layer>(m_HelpLayer), appTime })
        RemoveFromStack(layer);
    // All open menus are removed, not just the top one, because another may have been on top at
    // the last reset.
    for (const MenuStruct& menu : m_MenuLayers)
        RemoveFromStack(menu.m_Layer);
    RemoveFromStack(appNotifications);
    RemoveFromStack(atmosphere);

    // Each insertion lands right below the game layer, so above the ones
    // before it: the game layer sees every event first.
    if ((mode & GAME_MODE_TOWN_MAP_ICONS) != 0)
        InsertBelowSelf(m_TownMapIconLayer);
    else if (!menuOpen && m_TownMapIconLayer)
        m_TownMapIconLayer->RemoveTownMapIcons();
    if ((mode & GAME_MODE_ICONS) != 0)
        InsertBelowSelf(m_IconLayer);
    // Put in whatever the mode, above the world's icons and below the HUD.
    InsertBelowSelf(atmosphere);
    // The HUD also goes in for modes without it. SetUpHUD then hides it by flag instead of by
    // absence.
    InsertBelowSelf(m_HUDLayer);
    SetUpHUD(mode);
    if ((mode & GAME_MODE_BUILD) != 0) {
        // A screen created since the last reset takes over here, after the old one was removed
        // from the stack above.
        m_ShownBuildModeLayer = m_BuildModeLayer;
        if (m_ShownBuildModeLayer) {
            InsertBelowSelf(m_ShownBuildModeLayer);
            // A new screen has not been tinted yet, and it would otherwise wait for the next
            // refresh.
            UpdateTint();
        }
    } else {
        // Lets go of the screen after it has left the stack. If KillBuildModeLayer has already
        // dropped the other reference, this can be the last one.
        m_ShownBuildModeLayer.reset();
    }
    if ((mode & GAME_MODE_CONTEXT_MENU) != 0)
        InsertBelowSelf(m_ContextMenuLayer);
    if ((mode & GAME_MODE_HELP) != 0)
        InsertBelowSelf(m_HelpLayer);
    // The game's own notices wait while a menu is open, unlike the application's notices below,
    // which go in above the menu.
    if ((mode & GAME_MODE_NOTIFICATIONS) != 0 && !menuOpen)
        InsertBelowSelf(m_NotificationLayer);
    // The top menu alone is shown. The second test matters when the menus were forgotten while the
    // mode still has the menu bit.
    if ((mode & GAME_MODE_MENU) != 0 && menuOpen)
        InsertBelowSelf(m_MenuLayers.back().m_Layer);
    InsertBelowSelf(appNotifications);
    InsertBelowSelf(appTime);

    // True while the game leaves the faded mode, before the current mode has caught up. It comes
    // last, so the layers hear of the new scene once they are in place; a further reset during the
    // same change sends it again.
    if ((m_CurrentMode & GAME_MODE_FADE) != 0 && (m_TransitionMode & GAME_MODE_FADE) == 0)
        SendEventToGameLayers(SceneChangedEvent());
}

// In these calls the first argument of SetFlags holds the hide reasons to take away and the second
// those to add. Other reasons for hiding the HUD are left alone.
void GameLayer::SetUpHUD(uint32_t mode)
{
    if (!m_HUDLayer)
        return;
    // Neither mode has the HUD, so no way out is left to play and it can be hidden at once.
    if ((mode & GAME_MODE_HUD) == 0) {
        m_HUDLayer->SetFlags(0, HUDLayer::kHideNoHUD);
        return;
    }
    if ((m_TransitionMode & GAME_MODE_HUD) == 0) {
        // The HUD is leaving: it plays its way out rather than vanish.
        m_HUDLayer->SetFlags(HUDLayer::kHideNoHUD, 0);
        return;
    }
    // If both limits are set, the magnify display wins. The mode being entered decides, so the HUD
    // changes its looks at the start of a change.
    if ((m_TransitionMode & GAME_MODE_HUD_MAGNIFY_ONLY) != 0)
        m_HUDLayer->DisplayMagnifyOnly();
    else if ((m_TransitionMode & GAME_MODE_HUD_RADIAL_ONLY) != 0)
        m_HUDLayer->DisplayRadialOnly();
    else
        m_HUDLayer->DisplayAll();
    m_HUDLayer->UpdateHUDType();
    // Build mode hides the HUD for a reason of its own, which must be taken away again when a mode
    // with the HUD but without build mode follows.
    if ((m_TransitionMode & GAME_MODE_BUILD) != 0)
        m_HUDLayer->SetFlags(HUDLayer::kHideNoHUD, HUDLayer::kHideBuildMode);
    else
        m_HUDLayer->SetFlags(HUDLayer::kHideNoHUD | HUDLayer::kHideBuildMode, 0);
}

// ---- events ----

void GameLayer::SendEventToGameLayers(const Event& event)
{
    // Copied first: a layer that consumes the event may change the members.
    const std::shared_ptr<Layer> layers[] = { Linked(m_Links.m_GetNotificationLayer),
                                              m_NotificationLayer,
                                              m_HelpLayer,
                                              m_ContextMenuLayer,
                                              m_BuildModeLayer,
                                              m_HUDLayer,
                                              m_TownMapIconLayer,
                                              m_IconLayer };
    const bool refresh = event.m_Type == EventRefresh;
    for (const std::shared_ptr<Layer>& layer : layers) {
        // Other events also reach layers outside the stack, such as a build screen made but not
        // yet shown.
        if (!layer || (refresh && !InStack(layer.get())))
            continue;
        if (layer->OnEvent(event))
            return;
    }
}

bool GameLayer::SendEventToHUD(const Event& event)
{
    return m_HUDLayer && m_HUDLayer->OnEvent(event);
}

bool GameLayer::OnEvent(const Event& event)
{
    switch (event.m_Type) {
    // These layers can be held while outside the stack, and would come back later with text in the
    // old language.
    case EventLocalizeLayout:
        // Those in the stack hear it from the stack.
        for (const std::shared_ptr<Layer>& layer :
             { std::shared_ptr<Layer>(m_HUDLayer), m_BuildModeLayer, std::shared_ptr<Layer>(m_HelpLayer) })
            if (layer && !InStack(layer.get()))
                layer->OnEvent(event);
        break;
    case EventPointerPress:
    case EventPointerMove:
        // No tap reaches the world while the interface changes, nor from
        // the moment a fade is asked for.
        if (IsTransitioning() || m_TargetMode == kFadedMode)
            return true;
        break;
    // A newly inserted layer starts over from the covered screen. The modes are set first because
    // the reset reads them, and the menus go first so that none is put back.
    case EventLayerInsert:
        m_TargetMode = m_CurrentMode = m_TransitionMode = kFadedMode;
        DropMenus();
        ResetLayers();
        m_OnModeReached = nullptr;
        UpdateTint();
        break;
    // The same start state is restored on the way out, so a callback or menu from this stay cannot
    // act after a later insertion.
    case EventLayerRemove:
        m_TargetMode = m_CurrentMode = m_TransitionMode = kFadedMode;
        DropMenus();
        RemoveFromStack(m_NotificationLayer);
        m_OnModeReached = nullptr;
        break;
    case EventRefresh:
        UpdateTint();
        break;
    default:
        break;
    }
    // Not consumed, so the event goes on to the layers below; taps held back during a change are
    // the exception.
    return false;
}

void GameLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

// ---- queries ----

GameLayer::Bounds GameLayer::GetEmptyScreenSpaceBounds() const
{
    if (!m_HUDLayer)
        return {};
    if (m_HUDLayer->IsVisible()) {
        // Prefers the application's screen size and falls back to this layer's own size when the
        // link is empty.
        const auto [width, height] = m_Links.m_GetScreenSize ? m_Links.m_GetScreenSize()
                                                              : std::pair<int32_t, int32_t>(GetWidth(), GetHeight());
        return Bounds { 0, 0, width, height };
    }
    // On a tablet the HUD covers its own box; on a phone the space ends
    // where the radial menu begins.
    const Platform* platform = Platform::GetPlatform();
    // Without a platform object the phone's rule applies.
    if (platform != nullptr && platform->IsTargetDeviceiPad())
        return Bounds { 0, 0, m_HUDLayer->GetWidth(), m_HUDLayer->GetHeight() };
    // With a layer 320 wide and a radial menu starting at 400, the free space is 320 by 400 from
    // the top left corner.
    return Bounds { 0, 0, GetWidth(), m_HUDLayer->GetRadialMenuTop() };
}

float GameLayer::GetUIListOffset(const Symbol& list) const
{
    // Looked up with find, as the index operator would add an entry for a list that was never
    // opened.
    const auto found = m_UIListOffsets.find(list);
    return found != m_UIListOffsets.end() ? found->second : 0.0f;
}

// Uses a clip as a table of colours over the day: one node is set to the hour, and the colour is
// then read from the other. With either node or the scene absent, the layers keep the tint they
// have.
void GameLayer::UpdateTint()
{
    if (!m_Links.m_HasGameScene || !m_Links.m_HasGameScene() || !m_TintAnimationNode || !m_TintColourNode)
        return;
    // The clip's time counts hours, so 810 game minutes give 13.5.
    const float hours = (m_Links.m_GetGameMinutes ? m_Links.m_GetGameMinutes() : 0.0f) / 60.0f;
    // Speed 0 holds the clip at that hour; it moves on when this method is called again.
    m_TintAnimationNode->SetAnimation(qf::Symbol("IDLE"), hours, false, 0.0f);
    const Color colour = m_TintColourNode->GetColor();
    // The casts give the list one element type. A null layer, or one that is no LayoutLayer, fails
    // the dynamic_cast below and is passed over.
    for (Layer* layer : { static_cast<Layer*>(m_HUDLayer.get()), static_cast<Layer*>(m_HelpLayer.get()),
                          m_BuildModeLayer.get() })
        if (auto* tinted = dynamic_cast<LayoutLayer*>(layer))
            tinted->SetTintColor(colour);
}

} // namespace qf::app
