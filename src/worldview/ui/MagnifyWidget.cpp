// The magnify control's glide, buttons and build-mode levels.
#include "worldview/ui/MagnifyWidget.h"

#include "buildmode/IBuildMode.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "notifications/IGameLayer.h"
#include "people/IZebObject.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"

#include "qf/Timestep.h"

#include <algorithm>

namespace qf::app {

namespace {
// Turns button clicks into camera zoom changes and keeps the visible button in step with the
// camera. ZoomIn and ZoomOut either act at once or hand a target to StartGlide, and OnUpdate then
// moves the scene's zoom a step per frame. Refresh picks what to show from the game mode, the zoom
// and build mode, and can itself start a glide. A glide time of -1 means idle; the target doubles
// as the value repeated requests are compared with, so the three glide fields are set and cleared
// together.
ISceneGame* CurrentScene()
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    return engine ? engine->GetSceneGame() : nullptr;
}

// Build mode while it is active; null otherwise.
IBuildMode* ActiveBuildMode(const ISceneGame& scene)
{
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    return buildMode && scene.IsBuildModeActive() ? buildMode : nullptr;
}
} // namespace

MagnifyWidget::MagnifyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

MagnifyWidget::~MagnifyWidget() = default;

void MagnifyWidget::Init()
{
    LayoutWidget::Init();
    m_DisabledNode = GetNodeFromSymbol(Symbol(DISABLED));
    m_ZoomOutButton = GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_MINUS));
    m_ZoomInButton = GetCastNodeFromSymbolNoCreate<UIButton>(Symbol(BUTTON_PLUS));
    if (m_ZoomOutButton)
        m_ZoomOutButton->SetHandler(this, [this](const UIButton*, uint32_t) { ZoomOut(); }, UIButton::ButtonEventClick);
    if (m_ZoomInButton)
        m_ZoomInButton->SetHandler(this, [this](const UIButton*, uint32_t) { ZoomIn(); }, UIButton::ButtonEventClick);
}

bool MagnifyWidget::OnEvent(const Event& event)
{
    if (event.m_Type == EventRefresh)
        Refresh();
    return LayoutWidget::OnEvent(event);
}

void MagnifyWidget::OnUpdate(const Timestep& timestep)
{
    if (m_GlideTime >= 0.0f) {
        m_GlideTime += float(timestep.GetMilliseconds()) * 0.001f;
        // Progress is computed from the total time, not added up per frame: from 0.3 to 0.9, 625
        // ms give 0.625 * 0.8 = 0.5 and a zoom of 0.6. The clamp keeps a long frame from
        // overshooting the target.
        const float f = std::clamp(m_GlideTime * kGlideRate, 0.0f, 1.0f);
        if (ISceneGame* scene = CurrentScene())
            scene->SetZoom(m_StartZoom + f * (m_TargetZoom - m_StartZoom));
        // Clearing the target as well lets a later request for the same limit start a new glide.
        if (f >= 1.0f)
            m_TargetZoom = m_StartZoom = m_GlideTime = -1.0f;
    }
    Refresh();
    LayoutWidget::OnUpdate(timestep);
}

void MagnifyWidget::StartGlide(float zoom)
{
    const ISceneGame* scene = CurrentScene();
    m_TargetZoom = zoom;
    m_StartZoom = scene ? scene->GetZoom() : 0.0f;
    m_GlideTime = 0.0f;
}

bool MagnifyWidget::isSceneZoomedIn()
{
    const ISceneGame* scene = CurrentScene();
    if (!scene)
        return false;
    // The scene's zoom is ignored here: at zoom 0.8 the answer is still yes if build mode is not
    // zoomed out.
    if (scene->IsBuildModeCameraProfileCurrent()) {
        const IBuildMode* buildMode = IBuildMode::GetCurrent();
        return buildMode && !buildMode->IsZoomedOut();
    }
    return scene->GetZoom() < kZoomedInBelow;
}

void MagnifyWidget::ZoomIn()
{
    ISceneGame* scene = CurrentScene();
    if (!scene)
        return;
    const float closest = scene->GetCameraMinZoom();
    Refresh();
    IBuildMode* buildMode = ActiveBuildMode(*scene);
    if (buildMode && scene->IsBuildModeCameraProfileCurrent()) {
        buildMode->AdjustZoomLevel(true);
        PlaySound(Symbol(SOUND_UI_MAINHUD_ZOOMIN));
        return;
    }
    const IZebObject* player = scene->GetPlayerZeb();
    if (!buildMode && player && player->IsActive()) {
        scene->SetZoom(closest);
        scene->SetFindMyZebCameraLookat();
        PlaySound(Symbol(SOUND_UI_MAINHUD_ZOOMIN));
        return;
    }
    if (m_TargetZoom == closest)
        return;
    StartGlide(closest);
    PlaySound(Symbol(SOUND_UI_MAINHUD_ZOOMIN));
}

void MagnifyWidget::ZoomOut()
{
    ISceneGame* scene = CurrentScene();
    if (!scene)
        return;
    const float farthest = scene->GetCameraMaxZoom();
    // The exact float comparison works because a running glide's target was stored from this same
    // getter; a repeat would otherwise restart the glide and its sound.
    if (m_TargetZoom == farthest)
        return;
    StartGlide(farthest);
    if (scene->IsBuildModeCameraProfileCurrent()) {
        if (IBuildMode* buildMode = IBuildMode::GetCurrent())
            buildMode->AdjustZoomLevel(false);
    }
    PlaySound(Symbol(SOUND_UI_MAINHUD_ZOOMOUT));
    Refresh();
}

void MagnifyWidget::Refresh()
{
    bool zoomedIn = false;
    bool zoomedOut = false;
    const IGameLayer* gameLayer = IGameLayer::GetCurrent();
    const uint32_t shown = gameLayer ? gameLayer->GetGameMode() : 0;
    const uint32_t target = gameLayer ? gameLayer->GetTargetGameMode() : 0;
    // Equal modes are not a change in progress, so a fade that has ended counts as settled even
    // though its bit is still set in both.
    const bool fading = shown != target && ((shown | target) & IGameLayer::GAME_MODE_FADE) != 0;
    if (!fading) {
        zoomedIn = isSceneZoomedIn();
        zoomedOut = !zoomedIn;
    }
    const ISceneGame* scene = CurrentScene();
    const IBuildMode* buildMode = scene ? ActiveBuildMode(*scene) : nullptr;
    // A non-null build mode implies a scene, so the scene needs no check of its own below.
    if (buildMode && buildMode->IsCurrentCategoryZoomOutOnly()) {
        // A finished glide resets the target to -1, so another starts while the category lasts.
        // From 0.9 to 0.9 it moves nothing, but it holds the camera at the limit.
        if (m_TargetZoom != scene->GetCameraMaxZoom())
            StartGlide(scene->GetCameraMaxZoom());
        if (m_DisabledNode)
            m_DisabledNode->SetVisible(false);
        if (m_ZoomInButton)
            m_ZoomInButton->SetVisible(false);
        if (m_ZoomOutButton)
            m_ZoomOutButton->SetVisible(false);
        return;
    }
    if (m_DisabledNode)
        m_DisabledNode->SetVisible(!zoomedIn && !zoomedOut);
    if (m_ZoomInButton)
        m_ZoomInButton->SetVisible(zoomedOut);
    if (m_ZoomOutButton)
        m_ZoomOutButton->SetVisible(zoomedIn);
}

} // namespace qf::app
