// The town-map icon layer: its icons, intro levels, focal area and alphas.
#include "worldview/ui/TownMapIconLayer.h"

#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/TownMapIcon.h"

#include "goals/IGoalKeeper.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "toolkit/LayoutLayerRoot.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

TownMapIconLayer::~TownMapIconLayer()
{
    // The map objects keep their icons: none may keep reaching this layer.
    for (const auto& icon : m_Icons)
        if (icon && icon->GetLayer() == this)
            icon->SetLayer(nullptr);
    for (const auto& icon : m_PendingIcons)
        if (icon && icon->GetLayer() == this)
            icon->SetLayer(nullptr);
}

// ---- icons ----------------------------------------------------------------------------------

void TownMapIconLayer::AddTownMapIcon(const std::shared_ptr<TownMapIcon>& icon)
{
    if (!icon)
        return;
    icon->SetPivot(0.5f, 1.0f);
    const Platform* platform = Platform::GetPlatform();
    if (!(platform && platform->IsTargetDeviceiPad()))
        icon->SetScaleMinMax(kPhoneIconScale, kPhoneIconScale);
    icon->SetLayer(this);
    if (!m_Inserted) {
        m_PendingIcons.push_back(icon);
        return;
    }
    TakeIcon(icon);
}

void TownMapIconLayer::TakeIcon(const std::shared_ptr<TownMapIcon>& icon)
{
    m_Icons.push_back(icon);
    AddLayoutChild(icon);
}

void TownMapIconLayer::RemoveTownMapIcons()
{
    for (const auto& icon : m_Icons) {
        RemoveLayoutChild(icon);
        if (icon->GetLayer() == this)
            icon->SetLayer(nullptr);
    }
    m_Icons.clear();
}

template <class F>
void TownMapIconLayer::ForEachChildIcon(F&& function) const
{
    // A copy: showing or hiding never changes the children, but a caller's
    // function may.
    const std::vector<scene2d_new::NodePtr> children = GetLayoutRoot()->GetChildren();
    for (const scene2d_new::NodePtr& child : children)
        if (auto icon = std::dynamic_pointer_cast<TownMapIcon>(child))
            function(icon);
}

void TownMapIconLayer::ShowTownMapIcons()
{
    m_IconsHidden = false;
    ForEachChildIcon([](const std::shared_ptr<TownMapIcon>& icon) { icon->Show(); });
}

void TownMapIconLayer::HideTownMapIcons()
{
    m_IconsHidden = true;
    ForEachChildIcon([](const std::shared_ptr<TownMapIcon>& icon) { icon->Hide(); });
}

void TownMapIconLayer::HideTownMapIconsExcept(const Symbol& building)
{
    m_IconsHidden = true;
    ForEachChildIcon([&building](const std::shared_ptr<TownMapIcon>& icon) {
        // The map object names its icon by its type, which is the building's id.
        if (icon->GetIdentifier() != building && icon->GetObjectType() != building)
            icon->Hide();
    });
}

std::shared_ptr<TownMapIcon> TownMapIconLayer::GetIconWithObjectType(const Symbol& type) const
{
    const ITownMapScene* scene = ITownMapScene::Get();
    std::shared_ptr<TownMapIcon> found;
    if (!scene)
        return found;
    ForEachChildIcon([&](const std::shared_ptr<TownMapIcon>& icon) {
        const MapObject* object = icon->GetMapObject();
        if (!found && object && scene->HasObjectType(object) && scene->IsType(object, type))
            found = icon;
    });
    return found;
}

std::shared_ptr<TownMapIcon> TownMapIconLayer::GetHomeIcon() const
{
    return GetIconWithObjectType(Symbol("OBJECT_MM_PLAYER_HOME"));
}

void TownMapIconLayer::UpdateTownMapIconZebCounts()
{
    for (const auto& icon : m_Icons)
        icon->UpdateZebCount();
    for (const auto& icon : m_Icons)
        icon->UpdateImage();
}

void TownMapIconLayer::CancelPointer(int id)
{
    GetLayoutRoot()->SendEvent(PointerCancelEvent(0.0f, 0.0f, id));
}

// ---- intro levels ------------------------------------------------------------------------

void TownMapIconLayer::SetTownMapIconIntroLevel(int level)
{
    m_IntroLevel = level;
    Refresh();
}

void TownMapIconLayer::UpdateTownMapIntroLevel()
{
    const IGoalKeeper* goals = IGoalKeeper::GetCurrent();
    auto completed = [goals](const char* goal) { return goals && goals->IsCompleted(Symbol(goal)); };
    auto triggered = [goals](const char* goal) { return goals && goals->IsTriggered(Symbol(goal)); };
    bool next = false;
    switch (m_IntroLevel) {
    case IntroHome: {
        const ITownMapScene* scene = ITownMapScene::Get();
        const int needed = scene ? scene->GetFirstNPCHouseLevel() : -1;
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        next = needed >= 0 && save && save->GetProgress().GetMetascoreLevel() >= needed;
        break;
    }
    case IntroFirstNPCHouse:
        next = completed("GOAL_TUTE_ADD_ZEB");
        break;
    case IntroAddZebDone:
        next = triggered("GOAL_TUTE_BUILD_WORK");
        break;
    case IntroBuildWorkStarted:
        next = completed("GOAL_TUTE_BUILD_WORK");
        break;
    case IntroBuildWorkDone:
        next = triggered("GOAL_BUILD_1_BUSINESSES");
        break;
    case IntroBusinessStarted:
        next = completed("GOAL_BUILD_1_BUSINESSES");
        break;
    default:
        break;
    }
    // Each step refreshes the icons, so the buildings it reveals fade in.
    if (next)
        SetTownMapIconIntroLevel(m_IntroLevel + 1);
}

// ---- focal area and alphas ---------------------------------------------------------------

void TownMapIconLayer::SetupTownIconBounds()
{
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    std::shared_ptr<scene2d_new::layouts::Widget> layout =
        cache ? cache->GetLayout(CString("focal_area"), float(width), float(height)) : nullptr;
    scene2d_new::NodePtr area;
    if (layout) {
        const Symbol name("FOCAL_AREA");
        layout->ForEachDeepNoCopy([&](const scene2d_new::NodePtr& node) {
            if (!area && node->GetIdentifier() == name)
                area = node;
        });
    }
    if (area) {
        m_FocalX = int32_t(area->GetLeft());
        m_FocalY = int32_t(area->GetTop());
        m_FocalWidth = int32_t(area->GetRight() - area->GetLeft());
        m_FocalHeight = int32_t(area->GetBottom() - area->GetTop());
        RenewAlphaAreaStamp();
        return;
    }
    m_FocalX = width / 4;
    m_FocalY = height / 4;
    m_FocalWidth = width / 2;
    m_FocalHeight = height / 2;
    RenewAlphaAreaStamp();
}

void TownMapIconLayer::GetFocalArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    if (m_FocalWidth < 1)
        SetupTownIconBounds();
    x = m_FocalX;
    y = m_FocalY;
    width = m_FocalWidth;
    height = m_FocalHeight;
}

void TownMapIconLayer::RenewAlphaAreaStamp()
{
    // Until the focal area is worked out, the alpha's first call works it
    // out: no stamp may be kept across that.
    if (m_FocalWidth < 1) {
        m_AlphaAreaStamp = 0;
        return;
    }
    m_AlphaAreaStamp =
        m_AlphaArea.Check(AlphaAreaSignature{GetWidth(), GetHeight(), m_FocalX, m_FocalY, m_FocalWidth, m_FocalHeight});
}

float TownMapIconLayer::CalcAlphaAtPoint(float x, float y)
{
    if (m_FocalWidth < 1)
        SetupTownIconBounds();
    const float w = float(GetWidth());
    const float h = float(GetHeight());
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    // Far-off points are clamped before the whole-unit test, which they fail anyway.
    const int64_t dx = int64_t(std::clamp(x, -1e9f, 1e9f)) - m_FocalX;
    const int64_t dy = int64_t(std::clamp(y, -1e9f, 1e9f)) - m_FocalY;
    if (dx >= 0 && dx < m_FocalWidth && dy >= 0 && dy < m_FocalHeight)
        return 1.0f;
    if (x < 0.0f || x > w || y < 0.0f || y > h)
        return 0.0f;
    // Left of, inside the columns of, or right of the area; an area that
    // touches an edge leaves nothing to fall off over there.
    auto factor = [](float at, float start, float length, float size) {
        if (at < start)
            return start > 0.0f ? at / start : 1.0f;
        if (at < start + length)
            return 1.0f;
        const float rest = size - start - length;
        return rest > 0.0f ? (size - at) / rest : 1.0f;
    };
    const float fx = factor(x, float(m_FocalX), float(m_FocalWidth), w);
    const float fy = factor(y, float(m_FocalY), float(m_FocalHeight), h);
    return std::clamp(std::min(fx, fy), 0.0f, 1.0f);
}

// ---- events and frames --------------------------------------------------------------------

bool TownMapIconLayer::OnEvent(const Event& event)
{
    // The size is written only together with this event.
    if (event.m_Type == EventLayerResize)
        RenewAlphaAreaStamp();
    if (event.m_Type == EventLayerInsert) {
        m_Inserted = true;
        std::vector<std::shared_ptr<TownMapIcon>> pending;
        pending.swap(m_PendingIcons);
        for (const auto& icon : pending)
            TakeIcon(icon);
    }
    return IconLayer::OnEvent(event);
}

bool TownMapIconLayer::OnUpdate(const Timestep& timestep)
{
    if (!IsActive())
        return false;
    // Once a frame from the sources themselves, whoever changed them.
    RenewAlphaAreaStamp();
    if (m_CheckIntroLevel) {
        // Each step raises the level by one at most, so this ends by level 8.
        for (int before = m_IntroLevel - 1; before != m_IntroLevel;) {
            before = m_IntroLevel;
            UpdateTownMapIntroLevel();
        }
        m_CheckIntroLevel = false;
    }
    // A resting icon was settled under the last walk's view and alpha area,
    // and moving forward: any other wakes it. A scene that promises nothing
    // (stamp 0) never lets an icon rest.
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const uint64_t viewStamp = scene ? scene->GetViewStamp() : 0;
    if (scene != m_LastWalkScene || viewStamp != m_LastWalkViewStamp || m_AlphaAreaStamp != m_LastWalkAreaStamp ||
        timestep.GetMilliseconds() < 0)
        WakeIcons();
    m_LastWalkScene = scene;
    m_LastWalkViewStamp = viewStamp;
    m_LastWalkAreaStamp = m_AlphaAreaStamp;
    m_WalkViewStamp = viewStamp;
    const bool result = IconLayer::OnUpdate(timestep);
    m_WalkViewStamp = 0;
    return result;
}

void TownMapIconLayer::WakeIcons()
{
    for (const scene2d_new::NodePtr& child : GetLayoutRoot()->GetChildren())
        child->WakeUpdate();
}

} // namespace qf::app
