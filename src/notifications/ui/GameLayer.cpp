// The stand-in game layer's modes, menus and placement.
#include "notifications/ui/GameLayer.h"

#include "notifications/IContextMenuLayer.h"
#include "notifications/ui/HelpLayer.h"
#include "qf/Event.h"
#include "qf/LayerEvents.h"
#include "qf/layer/LayerStack.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/TownMapIconLayer.h"

#include <utility>

namespace qf::app {

namespace {
GameLayer* s_GameLayerInstance = nullptr;

GameLayer::ContextMenuLayerFactory& ContextMenuLayerFactoryInstalled()
{
    static GameLayer::ContextMenuLayerFactory s_Factory;
    return s_Factory;
}
} // namespace

void GameLayer::SetContextMenuLayerFactory(ContextMenuLayerFactory factory)
{
    ContextMenuLayerFactoryInstalled() = std::move(factory);
}

GameLayer::GameLayer()
    : Layer("GameLayer"),
      m_HUDLayer(std::make_shared<HUDLayer>()),
      m_IconLayer(std::make_shared<IconLayer>()),
      m_TownMapIconLayer(std::make_shared<TownMapIconLayer>())
{
    if (const ContextMenuLayerFactory& factory = ContextMenuLayerFactoryInstalled()) {
        m_ContextMenuLayer = factory();
        m_ContextMenu = dynamic_cast<IContextMenuLayer*>(m_ContextMenuLayer.get());
    }
    s_GameLayerInstance = this;
    IGameLayer::Register(this);
}

GameLayer::~GameLayer()
{
    if (s_GameLayerInstance == this)
        s_GameLayerInstance = nullptr;
    IGameLayer::Deregister(this);
}

bool GameLayer::SendEventToHUD(const Event& event)
{
    return m_HUDLayer && m_HUDLayer->OnEvent(event);
}

GameLayer* GameLayer::GetInstance()
{
    return s_GameLayerInstance;
}

namespace {
GameLayer::BuildModeLayerFactory& BuildModeLayerFactoryInstalled()
{
    static GameLayer::BuildModeLayerFactory s_Factory;
    return s_Factory;
}
} // namespace

void GameLayer::SetBuildModeLayerFactory(BuildModeLayerFactory factory)
{
    BuildModeLayerFactoryInstalled() = std::move(factory);
}

std::shared_ptr<Layer> GameLayer::CreateBuildModeLayer()
{
    const BuildModeLayerFactory& factory = BuildModeLayerFactoryInstalled();
    if (!factory)
        return nullptr;
    m_BuildModeLayer = factory();
    if (m_BuildModeLayer)
        m_Flags |= kFlagBuildMode;
    return m_BuildModeLayer;
}

void GameLayer::KillBuildModeLayer()
{
    m_BuildModeLayer.reset();
    m_Flags &= ~kFlagBuildMode;
}

void GameLayer::PlaceBuildModeLayer(uint32_t modes)
{
    std::shared_ptr<Layer> shown = (modes & GAME_MODE_BUILD) != 0 ? m_BuildModeLayer : nullptr;
    if (m_ShownBuildModeLayer && m_ShownBuildModeLayer != shown)
        if (LayerStack* stack = m_ShownBuildModeLayer->GetStack())
            stack->Remove(*m_ShownBuildModeLayer);
    m_ShownBuildModeLayer = std::move(shown);
    if (!m_ShownBuildModeLayer || m_ShownBuildModeLayer->GetStack() || !GetStack())
        return;
    // Over the world's icons, under the notifications placed above them.
    Layer* anchor = m_IconLayer && m_IconLayer->GetStack() == GetStack() ? static_cast<Layer*>(m_IconLayer.get()) : this;
    GetStack()->InsertAbove(*anchor, m_ShownBuildModeLayer);
}

std::shared_ptr<HelpLayer> GameLayer::GetHelpLayer()
{
    return s_GameLayerInstance ? s_GameLayerInstance->m_HelpLayer : nullptr;
}

void GameLayer::SetIconLayer(std::shared_ptr<IconLayer> layer)
{
    if (!layer || layer == m_IconLayer)
        return;
    if (LayerStack* stack = m_IconLayer ? m_IconLayer->GetStack() : nullptr; stack && !layer->GetStack())
        stack->Replace(*m_IconLayer, layer);
    m_IconLayer = std::move(layer);
}

void GameLayer::SetTownMapIconLayer(std::unique_ptr<TownMapIconLayer> layer)
{
    if (!layer)
        return;
    std::shared_ptr<TownMapIconLayer> shared = std::move(layer);
    if (LayerStack* stack = m_TownMapIconLayer ? m_TownMapIconLayer->GetStack() : nullptr)
        stack->Replace(*m_TownMapIconLayer, shared);
    m_TownMapIconLayer = std::move(shared);
}

void GameLayer::SetHUDLayer(std::shared_ptr<HUDLayer> layer)
{
    if (!layer || layer == m_HUDLayer)
        return;
    if (LayerStack* stack = m_HUDLayer ? m_HUDLayer->GetStack() : nullptr; stack && !layer->GetStack())
        stack->Replace(*m_HUDLayer, layer);
    m_HUDLayer = std::move(layer);
}

void GameLayer::StartHUDTransition(uint32_t from, uint32_t to)
{
    if (!m_HUDLayer)
        return;
    const bool had = (from & GAME_MODE_HUD) != 0;
    const bool has = (to & GAME_MODE_HUD) != 0;
    if (had && !has)
        m_HUDLayer->Hide(HUDLayer::kHideTransitionedOut);
    else if (!had && has)
        m_HUDLayer->Show(HUDLayer::kHideTransitionedOut);
}

void GameLayer::ApplyHUDMode(uint32_t modes)
{
    if (!m_HUDLayer)
        return;
    // The HUD builds itself on an insert that finds a game scene; the mode
    // changes re-offer it until one does.
    if (m_HUDLayer->NeedsSetup() && m_HUDLayer->GetStack())
        m_HUDLayer->OnEvent(LayerInsertEvent());
    const bool hasHUD = (modes & GAME_MODE_HUD) != 0;
    if (hasHUD) {
        if ((modes & GAME_MODE_HUD_MAGNIFY_ONLY) != 0)
            m_HUDLayer->DisplayMagnifyOnly();
        else if ((modes & GAME_MODE_HUD_RADIAL_ONLY) != 0)
            m_HUDLayer->DisplayRadialOnly();
        else
            m_HUDLayer->DisplayAll();
    }
    m_HUDLayer->UpdateHUDType();
    uint32_t clear = 0;
    uint32_t set = 0;
    (hasHUD ? clear : set) |= HUDLayer::kHideNoHUD;
    ((modes & GAME_MODE_BUILD) != 0 ? set : clear) |= HUDLayer::kHideBuildMode;
    m_HUDLayer->SetFlags(clear, set);
}

bool GameLayer::OnEvent(const Event& event)
{
    if (event.m_Type == EventLayerInsert && GetStack()) {
        // The icon layer right above us, then each placed layer above the
        // previous one.
        Layer* anchor = this;
        if (m_IconLayer && !m_IconLayer->GetStack() && GetStack()->InsertAbove(*anchor, m_IconLayer))
            anchor = m_IconLayer.get();
        // The town map's building icons over the world's icons.
        if (m_TownMapIconLayer && !m_TownMapIconLayer->GetStack() &&
            GetStack()->InsertAbove(*anchor, m_TownMapIconLayer))
            anchor = m_TownMapIconLayer.get();
        // The HUD over the world's icons, under the notices placed next.
        if (m_HUDLayer && !m_HUDLayer->GetStack() && GetStack()->InsertAbove(*anchor, m_HUDLayer))
            anchor = m_HUDLayer.get();
        for (const std::shared_ptr<Layer>& layer : m_LayersToPlace) {
            if (!layer || layer->GetStack())
                continue;
            GetStack()->InsertAbove(*anchor, layer);
            anchor = layer.get();
        }
    }
    return Layer::OnEvent(event);
}

bool GameLayer::OnUpdate(const Timestep& timestep)
{
    // A switch to the modes already shown completes too, so that its
    // completion is never left waiting.
    if (m_ShownModes != m_TargetModes || m_ModeCompletion) {
        m_ShownModes = m_TargetModes;
        std::function<void()> completion = std::move(m_ModeCompletion);
        m_ModeCompletion = nullptr;
        PlaceBuildModeLayer(m_ShownModes);
        ApplyHUDMode(m_ShownModes);
        if (completion)
            completion();
    }
    return Layer::OnUpdate(timestep);
}

void GameLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) {}

void GameLayer::GoToGameMode(uint32_t mode, std::function<void()> completion)
{
    StartHUDTransition(m_ShownModes, mode);
    m_TargetModes = mode;
    m_ModeCompletion = std::move(completion);
    PlaceBuildModeLayer(m_ShownModes | m_TargetModes);
}

void GameLayer::AddMenuLayer(const std::shared_ptr<Layer>& layer)
{
    if (layer)
        m_MenuLayers.push_back(layer);
}

std::shared_ptr<Layer> GameLayer::GetActiveMenuLayer() const
{
    return m_MenuLayers.empty() ? nullptr : m_MenuLayers.back();
}

void GameLayer::ClearMenuLayers()
{
    m_MenuLayers.clear();
}

void GameLayer::SendEventToGameLayers(const Event& event)
{
    // The HUD is one of the game's interface layers: the scene's refresh on
    // every game tick is what moves its nodes after the first snap.
    if (const std::shared_ptr<HUDLayer> hud = m_HUDLayer)
        hud->OnEvent(event);
    const std::vector<std::shared_ptr<Layer>> layers = m_MenuLayers;
    for (const std::shared_ptr<Layer>& layer : layers)
        layer->OnEvent(event);
}

GameLayer::Bounds GameLayer::GetEmptyScreenSpaceBounds() const
{
    return Bounds { 0, 0, GetWidth(), GetHeight() };
}

} // namespace qf::app
