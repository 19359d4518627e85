// Placement of world-anchored widgets through the game camera, their
// lifetime, replaced images and the person-following location functions.
#include "worldview/ui/WorldspaceWidget.h"

#include "worldview/ui/IWorldspaceScene.h"
#include "worldview/ui/ViewStampTracker.h"

#include "qf/Event.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Sprite.h"
#include "symbols/SymbolConstant.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {
// The texture pack changed (a layout event).
constexpr int32_t kEventTexturePackChanged = 28;

// The world's storey of a height, floor((y + 16) / 96), as the world's tile
// arithmetic has it; a height that is not a number is on the ground.
// Rounding down by hand: without the processor's rounding instruction the
// library's floor costs a fifth of the placement arithmetic, and every icon
// asks twice a frame.
int32_t StoreyOfHeight(float y)
{
    const double storey = (static_cast<double>(y) + 16.0) / 96.0;
    if (!(storey == storey))
        return 0;
    const double bounded = std::clamp(storey, -2147483648.0, 2147483647.0);
    int64_t whole = static_cast<int64_t>(bounded);
    if (static_cast<double>(whole) > bounded)
        --whole;
    return static_cast<int32_t>(whole);
}
} // namespace

WorldspaceWidget::WorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

WorldspaceWidget::WorldspaceWidget(const Symbol& identifier,
                                   const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
    SetIdentifier(identifier.GetSymbol());
}

WorldspaceWidget::~WorldspaceWidget() = default;

bool WorldspaceWidget::StartClip(scene2d_new::Node& node, const Symbol& clip)
{
    return node.SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
}

void WorldspaceWidget::SetLifetime(int32_t milliseconds)
{
    m_Lifetime = milliseconds;
    m_HasLifetime = true;
    WakeUpdate();
}

void WorldspaceWidget::SetScaleMinMax(float minimum, float maximum)
{
    m_ScaleMin = minimum;
    m_ScaleMax = maximum;
    ++m_SettingsSerial;
    WakeUpdate();
}

void WorldspaceWidget::SetLocationAccessor(LocationAccessor accessor)
{
    m_LocationAccessor = std::move(accessor);
    WakeUpdate();
    UpdatePosition();
}

void WorldspaceWidget::SetScaleAccessor(ScaleAccessor accessor)
{
    m_ScaleAccessor = std::move(accessor);
    WakeUpdate();
    UpdatePosition();
}

bool WorldspaceWidget::IsDead() const
{
    return m_HasLifetime && m_Lifetime <= 0;
}

bool WorldspaceWidget::ReadyToSpawn()
{
    return true;
}

bool WorldspaceWidget::SetAnimationCalculateLifetime(const Symbol& clip)
{
    if (!StartClip(*this, clip))
        return false;
    float length = 0.0f;
    GetAnimationTime(clip.GetSymbol(), length);
    SetLifetime(static_cast<int32_t>(length * 1000.0f));
    return true;
}

std::shared_ptr<TextureImage> WorldspaceWidget::FindImage(const CString& name)
{
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    if (!cache || name.empty())
        return nullptr;
    if (std::shared_ptr<TextureImage> found = cache->FindTextureImage(name))
        return found;
    // Packs name their pictures by file name alone.
    const std::string path(name.c_str());
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.resize(dot);
    if (stem.empty() || stem == path)
        return nullptr;
    return cache->FindTextureImage(CString(stem.c_str()));
}

void WorldspaceWidget::ReplaceImage(const Symbol& sprite, const CString& image)
{
    const std::shared_ptr<TextureImage> texture = FindImage(image);
    if (auto node = GetCastNodeFromSymbol<scene2d_new::Sprite>(sprite))
        node->SetImage(texture);
    m_ImageReplaced = true;
}

bool WorldspaceWidget::OnEvent(const Event& event)
{
    // A replaced image is the widget's own: the texture pack's change must
    // not put the layout's image back.
    if (m_ImageReplaced && event.m_Type == kEventTexturePackChanged)
        return true;
    bool consumed = LayoutWidget::OnEvent(event);
    switch (event.m_Type) {
    case EventPointerPress:
        consumed = OnPointerPress(static_cast<const PointerEvent&>(event)) || consumed;
        break;
    case EventPointerRelease:
        consumed = OnPointerRelease(static_cast<const PointerEvent&>(event)) || consumed;
        break;
    case EventPointerCancel:
        consumed = OnPointerCancel(static_cast<const PointerEvent&>(event)) || consumed;
        break;
    default:
        break;
    }
    return consumed;
}

bool WorldspaceWidget::OnPointerPress(const PointerEvent&)
{
    return false;
}

bool WorldspaceWidget::OnPointerRelease(const PointerEvent&)
{
    return false;
}

bool WorldspaceWidget::OnPointerCancel(const PointerEvent&)
{
    return false;
}

int WorldspaceWidget::WholeUnit(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

void WorldspaceWidget::OnUpdate(const Timestep& timestep)
{
    if (m_HasLifetime)
        m_Lifetime -= timestep.GetMilliseconds();
    // A widget that stays where it is with settled parts leaves its layout
    // widget's update idle most frames: that part rests as a resting
    // subtree would, and the same changes wake it.
    if (!IsBaseUpdateResting())
        LayoutWidget::OnUpdate(timestep);
    UpdatePosition();
}

bool WorldspaceWidget::CanBaseUpdateRest() const
{
    return typeid(*this) == typeid(WorldspaceWidget);
}

void WorldspaceWidget::OnDraw(SpriteGraphics& graphics)
{
    // The camera may have moved since the update.
    UpdatePosition();
    LayoutWidget::OnDraw(graphics);
}

void WorldspaceWidget::TranslateChildLayouts(float dx, float dy)
{
    // The box is UpdatePosition's: the layout pass moves the children only.
    SetFlag(FlagBoxExplicit, false);
    LayoutWidget::TranslateChildLayouts(dx, dy);
    SetFlag(FlagBoxExplicit, true);
}

// Asked by every icon's placement each frame: in line in this file, its only
// user.
[[gnu::always_inline]] inline bool WorldspaceWidget::IsPlacedBoxKept() const
{
    const float box[4] = {GetLeft(), GetTop(), GetRight(), GetBottom()};
    return HasFlag(FlagBoxExplicit) && GetChildren().size() == m_PlacedChildCount && SameBits(box, m_PlacedEdges);
}

void WorldspaceWidget::UpdatePosition()
{
    if (m_BaseWidth == 0 && m_BaseHeight == 0) {
        m_BaseWidth = static_cast<int32_t>(GetRight() - GetLeft());
        m_BaseHeight = static_cast<int32_t>(GetBottom() - GetTop());
        ++m_SettingsSerial;
    }
    if (m_LocationAccessor)
        m_Position = m_LocationAccessor();
    if (m_ScaleAccessor)
        m_ScaleHeight = m_ScaleAccessor();

    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (scene == nullptr)
        return;
    // Most frames neither the camera nor the anchor moves between the
    // update's placement and the draw's, nor from one frame to the next. The
    // stamp is read first: one equal to the kept placement's also answers
    // for the camera, which that placement found active.
    const PlacementInputs inputs = GetPlacementInputs(scene->GetViewStamp());
    static_assert(sizeof(PlacementInputs) == 2 * sizeof(uint64_t) + 4 * sizeof(float));
    if (inputs.m_ViewStamp != 0 && SameBits(inputs, m_PlacedFrom)) {
        // The same box written again changes nothing: the children were laid
        // out against it when it was written (their own changes lay them out
        // again), so only a box moved by someone else or a child added since
        // needs the layout pass. The same visibility changes nothing.
        if (!IsPlacedBoxKept()) {
            SetBox(m_PlacedBox[0], m_PlacedBox[1], m_PlacedBox[2], m_PlacedBox[3], true);
            m_PlacedChildCount = GetChildren().size();
        }
        if (GetVisible() != m_PlacedVisible)
            SetVisible(m_PlacedVisible);
        return;
    }
    if (!scene->HasActiveCamera())
        return;
    Place(*scene, inputs);
}

bool WorldspaceWidget::IsPlacementKeptUnder(uint64_t viewStamp) const
{
    if (m_HasLifetime || m_LocationAccessor || m_ScaleAccessor || viewStamp == 0 ||
        (m_BaseWidth == 0 && m_BaseHeight == 0))
        return false;
    return SameBits(GetPlacementInputs(viewStamp), m_PlacedFrom) && IsPlacedBoxKept() &&
           GetVisible() == m_PlacedVisible;
}

void WorldspaceWidget::Place(const IWorldspaceScene& scene, const PlacementInputs& inputs)
{
    const Point3 anchor = m_Position + Vector3(m_WorldOffset);
    Point3 a(0.0f);
    Point3 b(0.0f);
    scene.CoordWorldToScreenPair(anchor, anchor + Vector3(0.0f, m_ScaleHeight, 0.0f), a, b);

    float scale = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (a.getZ() >= 0.0f && b.getZ() >= 0.0f) {
        // A zero-height box would divide by zero: it takes the range's
        // minimum.
        float raw = 0.0f;
        if (m_BaseHeight != 0) {
            raw = std::max({2.0f * (a.getX() - b.getX()), 2.0f * (a.getY() - b.getY()),
                            2.0f * (a.getZ() - b.getZ())}) /
                  static_cast<float>(m_BaseHeight);
        }
        scale = (m_BaseHeight == 0 || m_ScaleMin > raw) ? m_ScaleMin : std::min(m_ScaleMax, raw);
        width = static_cast<float>(m_BaseWidth) * scale;
        height = static_cast<float>(m_BaseHeight) * scale;
        left = a.getX() - m_PivotX * width + m_ScreenOffsetX * scale;
        top = a.getY() - m_PivotY * height + m_ScreenOffsetY * scale;
    } else {
        // Behind the camera: parked off screen.
        scale = m_ScaleMin > 0.0f ? m_ScaleMin : std::min(m_ScaleMax, 0.0f);
        width = static_cast<float>(m_BaseWidth) * scale;
        height = static_cast<float>(m_BaseHeight) * scale;
        left = -100.0f - m_PivotX * width + m_ScreenOffsetX * scale;
        top = -100.0f - m_PivotY * height + m_ScreenOffsetY * scale;
    }
    SetBox(left, top, width, height, true);

    // The storey of the anchor itself, without the world offset.
    int32_t storey = StoreyOfHeight(m_Position.getY());
    storey = std::clamp(storey, 0, std::max(0, scene.GetTopFloor()));
    const bool visible = storey == scene.GetCurrentFloor() && !m_Suppressed;
    SetVisible(visible);

    m_PlacedFrom = inputs;
    m_PlacedBox[0] = left;
    m_PlacedBox[1] = top;
    m_PlacedBox[2] = width;
    m_PlacedBox[3] = height;
    // The edges the box was given, added once here rather than at every
    // kept placement.
    m_PlacedEdges[0] = left;
    m_PlacedEdges[1] = top;
    m_PlacedEdges[2] = left + width;
    m_PlacedEdges[3] = top + height;
    m_PlacedVisible = visible;
    m_PlacedChildCount = GetChildren().size();
}

WorldspaceWidget::LocationAccessor WorldspaceWidget::GetPelvisAccessor(const ZebObject* zeb)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    if (scene && scene->HasModel(zeb))
        return ZebModelAccessor(zeb, static_cast<int>(IWorldspaceScene::ZebPoint::Pelvis));
    return [zeb = WorldObjectRef<ZebObject>(zeb)]() {
        const IWorldspaceScene* current = IWorldspaceScene::Get();
        const ZebObject* live = zeb.Get();
        return (current && live) ? current->GetZebPosition(live) : Point3(0.0f);
    };
}

WorldspaceWidget::LocationAccessor WorldspaceWidget::GetMoodgemAccessor(const ZebObject* zeb)
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    Point3 unused(0.0f);
    if (scene && scene->HasModel(zeb) && scene->GetModelPoint(zeb, IWorldspaceScene::ZebPoint::MoodGem, unused))
        return ZebModelAccessor(zeb, static_cast<int>(IWorldspaceScene::ZebPoint::MoodGem));
    return [zeb = WorldObjectRef<ZebObject>(zeb)]() {
        const IWorldspaceScene* current = IWorldspaceScene::Get();
        const ZebObject* live = zeb.Get();
        return (current && live) ? current->GetZebPosition(live) : Point3(0.0f);
    };
}

Point3 ZebModelAccessor::operator()()
{
    const IWorldspaceScene* scene = IWorldspaceScene::Get();
    const ZebObject* zeb = m_Zeb.Get();
    Point3 point(0.0f);
    if (scene && zeb && scene->IsActiveInScene(zeb) && scene->HasModel(zeb) &&
        scene->GetModelPoint(zeb, static_cast<IWorldspaceScene::ZebPoint>(m_Point), point))
        m_LastPosition = point;
    return m_LastPosition;
}

} // namespace qf::app
