// The developer overlay's objects and Zebs: hotspots, interest points and
// traffic lights, Zeb and object labels, the house's own shapes and the
// bounding boxes, added to the overlay's debug graphics batch.
#include "app/DebugLayer.h"

#include "app/SceneGame.h"
#include "house/live/House.h"
#include "microedition/m3g/Node.h"
#include "people/live/TriggerVolume.h"
#include "people/live/ZebObject.h"
#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "qf/Format.h"
#include "symbols/SymbolConstants.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Point3.h"
#include "world/live/MapObject.h"
#include "world/live/TrafficLightObject.h"
#include "world/live/ZebWorld.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MeshUtil.h"
#include "world/model/Model.h"
#include "worldgrid/Tile.h"

#include <cmath>
#include <utility>
#include <vector>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using qf::debug::DebugGraphics;

namespace {

// The object-type flag of people.
constexpr uint32_t kDebugMarkersObjectZeb = 4096;

// The arrow half-length along a facing (0 to 7); none for other values.
void DebugMarkersFacingOffset(int facing, float& dx, float& dz)
{
    // Entries 0 to 3 point along the axes in the order DebugMarkersFacingName uses; 4 to 7 are the
    // diagonals between them. Callers draw from the point minus the offset to the point plus it,
    // so an axis arrow is 32 units long, one tile.
    static const float offsets[8][2] = { { 16, 0 },  { 0, 16 },   { -16, 0 }, { 0, -16 },
                                         { 16, 16 }, { -16, 16 }, { -16, -16 }, { 16, -16 } };
    // Zeroed before the range test because callers pass uninitialised variables; an unknown facing
    // then collapses the arrow to its centre point.
    dx = dz = 0.0f;
    if (facing >= 0 && facing < 8) {
        dx = offsets[facing][0];
        dz = offsets[facing][1];
    }
}

void DebugMarkersLine(DebugGraphics& graphics, const Point3& from, const Point3& to, const Color& colour, int style)
{
    graphics.m_Lines.push_back({ Vector4(from), Vector4(to), colour, style });
}

void DebugMarkersStar(DebugGraphics& graphics, const Point3& p, const Color& colour)
{
    const float x = p.getX(), y = p.getY(), z = p.getZ();
    // 4 divided by the square root of 2, so the diagonal arms reach 4 units from the centre like
    // the axis arms.
    constexpr float d = 2.8284f;
    DebugMarkersLine(graphics, Point3(x - 4, y, z), Point3(x + 4, y, z), colour, 0);
    DebugMarkersLine(graphics, Point3(x, y, z - 4), Point3(x, y, z + 4), colour, 0);
    DebugMarkersLine(graphics, Point3(x - d, y, z - d), Point3(x + d, y, z + d), colour, 0);
    DebugMarkersLine(graphics, Point3(x - d, y, z + d), Point3(x + d, y, z - d), colour, 0);
}

const char* DebugMarkersLightName(int state)
{
    switch (state) {
    case TrafficLightObject::kGreen:
        return "LIGHT_GREEN";
    case TrafficLightObject::kRed:
        return "LIGHT_RED";
    case TrafficLightObject::kYellow:
        return "LIGHT_YELLOW";
    default:
        return "";
    }
}

const char* DebugMarkersFacingName(int facing)
{
    static const char* const names[4] = { "X_POS", "Z_POS", "X_NEG", "Z_NEG" };
    // Diagonal facings 4 to 7 have no name here and give an empty string, as does a negative
    // value.
    return facing >= 0 && facing < 4 ? names[facing] : "";
}

AnimPlayer3D* DebugMarkersAnimPlayer(const MapObject& object)
{
    const Model* model = object.GetModel();
    return model ? model->GetAnimPlayer() : nullptr;
}

void DebugMarkersPointsAndLights(const DebugLayer::Settings& s, const ZebWorld& world, MapObject& object,
                                 DebugGraphics& graphics)
{
    // The floor test comes first and covers the traffic light part too, so objects on other floors
    // add nothing here.
    if (WorldToFloor(object.GetPos().getY()) != world.GetCurrentFloor())
        return;
    if (s.m_ShowHotspots) {
        for (int i = 0; i < object.GetHotspotCount(); ++i)
            DebugMarkersStar(graphics, object.GetHotspot(i), Color(0, 0, 100, 100));
        for (int i = 0; i < object.GetMacroMapBoundsCount(); ++i)
            DebugMarkersStar(graphics, object.GetMacroMapBounds(i), Color(0, 100, 0, 100));
    }
    const Symbol type = object.GetType();
    const bool isZeb = (object.GetObjectFlags() & kDebugMarkersObjectZeb) != 0;
    // Zebs and other objects have separate switches for the same drawing; the object flag decides
    // which of the two applies.
    if ((s.m_ShowInteractionPoints && !isZeb) || (s.m_ShowZebInteractionPoints && isZeb)) {
        for (int i = 0; i < object.GetInterestPointCount(); ++i) {
            const Point3 p = object.GetInterestPoint(i);
            float dx, dz;
            // The arrow is centred on the interest point. Facing 4 at x 100, z 100 runs from (84,
            // 84) to (116, 116); the line is green while the point is occupied and red while it is
            // free.
            DebugMarkersFacingOffset(object.GetInterestPointFacing(i), dx, dz);
            DebugMarkersLine(graphics, Point3(p.getX() - dx, p.getY(), p.getZ() - dz),
                             Point3(p.getX() + dx, p.getY(), p.getZ() + dz),
                             object.IsOccupied(i) ? Color(0, 100, 0, 100) : Color(100, 0, 0, 100), 1);
            // The text is the object's type, not a name of the point, and it is repeated at each
            // interest point of the object.
            if (s.m_ShowInteractionPointNames)
                graphics.DrawString(p, StringFromCString(type.c_str()), Color(100, 0, 0, 100));
        }
    }
    // Traffic lights have no switch of their own: they are drawn whenever AddMarkers makes this
    // pass, even if only the hotspots are on.
    if (object.IsType(SYMBOL_OBJECT_TRAFFICLIGHT)) {
        const Point3 position = object.GetPos();
        const Point3 h(position.getX(), position.getY() + 20.0f, position.getZ());
        float dx = 0.0f, dz = 0.0f;
        // Only the four axis facings get an arrow here; for other values the offsets stay 0 and
        // the line has no length.
        if (object.GetFacing() >= 0 && object.GetFacing() < 4)
            DebugMarkersFacingOffset(object.GetFacing(), dx, dz);
        DebugMarkersLine(graphics, Point3(h.getX() - dx, h.getY(), h.getZ() - dz),
                         Point3(h.getX() + dx, h.getY(), h.getZ() + dz), Color(100, 0, 0, 100), 1);
        // The type symbol does not prove the C++ class, so the cast is checked and a failed one
        // gives an empty label.
        const auto* light = dynamic_cast<const TrafficLightObject*>(&object);
        graphics.DrawString(Point3(position.getX(), position.getY() + 190.0f, position.getZ()),
                            StringFromCString(light ? DebugMarkersLightName(light->GetLightState()) : ""),
                            Color::WHITE);
    }
}

void DebugMarkersObjectLabel(const DebugLayer::Settings& s, const ZebWorld& world, MapObject& object,
                             DebugGraphics& graphics)
{
    // People are left out because AddMarkers labels them separately through the Zeb registry.
    if (object.IsType(SYMBOL_OBJECT_ABSTRACT_ZEB) || WorldToTile(object.GetPos()).m_Floor != world.GetCurrentFloor())
        return;
    CString text;
    // One label per object, chosen in the order animation, type, ID. With the animation switch on,
    // an object without a player gets no label at all, even if the type or name switch is on too.
    if (s.m_ShowObjectAnimations) {
        const AnimPlayer3D* player = DebugMarkersAnimPlayer(object);
        if (player == nullptr)
            return;
        // The percentage needs a duration of at least 1; otherwise the clip name stands alone.
        // Time 500 of 2000 gives the name followed by 25%.
        const int32_t duration = player->GetAnimDuration();
        text = duration >= 1 ? Format(CString("{0:s} {1:d}%"), player->m_CurrentAnim.c_str(),
                                      DebugLayer::AnimationPercentage(player->GetAnimTime(), duration))
                             : CString(player->m_CurrentAnim.c_str());
    } else if (s.m_ShowObjectType) {
        text = object.GetType().c_str();
    } else {
        text = object.GetID().c_str();
    }
    graphics.DrawString(object.GetCentrePosition(), StringFromCString(text), Color::WHITE);
}

// The boxes of one object; false when it is out of view and so left out of
// the markers as well.
bool DebugMarkersBoxes(MapObject& object, DebugGraphics& graphics)
{
    // Drawn before the view test, so these bounds appear even for an object that is then rejected
    // as out of view.
    if (object.GetMacroMapBoundsCount() >= 2)
        graphics.DrawAABB(object.GetMacroMapBounds(0), object.GetMacroMapBounds(1), Color::MAGENTA);
    const Model* model = object.GetModel();
    // Only an object with a model and a valid box is tested for visibility. Others skip this block
    // but still get the position marker below and count as marked.
    if (model && model->HasValidAABB()) {
        if (!object.IsInView())
            return false;
        std::vector<std::pair<Point3, Point3>> boxes;
        // Custom boxes replace the single world box; that one is the fallback when the call fails
        // or returns none.
        if (object.GetWorldCustomBoundingBoxes(boxes) && !boxes.empty()) {
            for (const auto& [minimum, maximum] : boxes)
                graphics.DrawAABB(minimum, maximum, Color::WHITE);
        } else {
            Point3 minimum, maximum;
            object.GetWorldBoundingBox(minimum, maximum);
            graphics.DrawAABB(minimum, maximum, Color::WHITE);
        }
        Vector3 centre, extent;
        object.GetWorldFootprint(centre, extent);
        // Two half lines from the footprint's centre: green towards plus extent, red towards minus
        // extent.
        DebugMarkersLine(graphics, Point3(centre), Point3(centre + extent), Color::GREEN, 1);
        DebugMarkersLine(graphics, Point3(centre), Point3(centre - extent), Color::RED, 1);
        const Tile tile = object.GetTilePosition();
        int32_t width = 1, depth = 1;
        object.GetTypeFootprintSize(width, depth);
        // Tiles are 32 world units wide. Tile (3, 5) with width 2 and depth 1 gives x 96 to 160
        // and z 160 to 192; the height is fixed at 0 to 32.
        graphics.DrawAABB(Point3(32.0f * float(tile.m_X), 0.0f, 32.0f * float(tile.m_Z)),
                          Point3(32.0f * float(tile.m_X + width), 32.0f, 32.0f * float(tile.m_Z + depth)),
                          Color::MAGENTA);
        graphics.DrawString(object.GetPos(), StringFromCString(DebugMarkersFacingName(object.GetFacing())),
                            Color::YELLOW);
    }
    // Outside the model block, so a trigger volume without a model still shows its box.
    if (dynamic_cast<TriggerVolume*>(&object) != nullptr) {
        Point3 minimum, maximum;
        object.GetWorldBoundingBox(minimum, maximum);
        graphics.DrawAABB(minimum, maximum, Color::YELLOW);
    }
    graphics.DrawMarker(object.GetPos(), Color::CYAN, 32.0f);
    return true;
}

} // namespace

int32_t DebugLayer::AnimationPercentage(int32_t time, int32_t duration)
{
    if (duration == 0)
        return 0;
    // The product is formed in 64 bits because a time above 21,474,836 would overflow 32 bits when
    // multiplied by 100. The cast drops the fraction: 999 of 1000 is 99.9 and gives 99.
    const float quotient = float(int64_t(time) * 100) / float(duration);
    return std::isfinite(quotient) ? int32_t(quotient) : 0;
}

std::string DebugLayer::ZebLabel(const char* action, const char* phase, const char* animation, int32_t time,
                                 int32_t duration, float x, float y, float z, bool actions, bool animations,
                                 bool positions)
{
    CString text;
    if (actions)
        text += Format(CString("{0:s}:{1:s}"), action, phase);
    // The break depends on both switches, so either part shown alone starts or ends without an
    // empty line.
    if (actions && animations)
        text += '\n';
    if (animations && animation != nullptr) {
        // Truncation happens before the test below, so a clip still under 1% also counts as not
        // started: time 5 of 1000 gives 0 and is shown as -1%.
        int32_t percentage = AnimationPercentage(time, duration);
        // A clip that has not started shows -1; one without length shows 0.
        if (duration != 0 && percentage <= 0)
            percentage = -1;
        text += Format(CString("{0:s} {1:d}%"), animation, percentage);
    }
    if (positions)
        text += Format(CString("Position: {0}, {1}, {2}"), int32_t(x), int32_t(y), int32_t(z));
    return std::string(text.c_str());
}

// Only fills the graphics batch from the current state of the scene. Each group has its own
// switches and makes its own pass, so an object can receive markers from several groups.
void DebugLayer::AddMarkers(const SceneGame& scene, const ZebWorld& world)
{
    const Settings& s = *m_Settings;
    DebugGraphics& graphics = m_Settings->m_Graphics;

    if (s.m_ShowHotspots || s.m_ShowInteractionPoints || s.m_ShowZebInteractionPoints)
        scene.VisitMapObjects([&](MapObject& object) { DebugMarkersPointsAndLights(s, world, object, graphics); });

    if (s.m_ShowZebActions || s.m_ShowZebAnimations || s.m_ShowZebPositions) {
        for (const auto& [id, zeb] : scene.GetZebRegistry().GetActive()) {
            // A null registry entry and a Zeb without an action are both skipped, even when only
            // positions are switched on, because the label call below reads the action's ID.
            const Action* action = zeb ? zeb->GetAction() : nullptr;
            if (action == nullptr)
                continue;
            const AnimPlayer3D* player = DebugMarkersAnimPlayer(*zeb);
            const Point3 position = zeb->GetPos();
            // Without a player the animation name is null, which makes ZebLabel leave out the
            // animation part while keeping the others.
            const std::string label = ZebLabel(
                action->GetID().c_str(), zeb->GetZebPhase().GetID().c_str(),
                player ? player->m_CurrentAnim.c_str() : nullptr, player ? player->GetAnimTime() : 0,
                player ? player->GetAnimDuration() : 0, position.getX(), position.getY(), position.getZ(),
                s.m_ShowZebActions, s.m_ShowZebAnimations, s.m_ShowZebPositions);
            graphics.DrawString(zeb->GetHotspot(0), StringFromCString(label.c_str()), Color(255, 255, 255, 255));
        }
    }

    // The name switch is tested only here; DebugMarkersObjectLabel falls back to the ID when
    // neither of the other two is set.
    if (s.m_ShowObjectAnimations || s.m_ShowObjectType || s.m_ShowObjectNames)
        scene.VisitMapObjects([&](MapObject& object) { DebugMarkersObjectLabel(s, world, object, graphics); });

    if (s.m_ShowHouse && scene.IsHouseMode() && world.GetHouse())
        world.GetHouse()->DebugDraw(graphics);

    if (s.m_ShowObjectBoundingBoxes) {
        bool marked = false;
        // The call must stand left of the ||. With the operands swapped, the first marked object
        // would short-circuit the rest and their boxes would never be drawn.
        scene.VisitMapObjects([&](MapObject& object) { marked = DebugMarkersBoxes(object, graphics) || marked; });
        // Car spawn markers depend on at least one object having been marked, which also saves the
        // search when nothing was. Only the first road path object is used.
        MapObject* road = marked ? scene.FindFirstObjectOfType(SYMBOL_OBJECT_ROAD_PATH) : nullptr;
        if (road && road->GetModel() && road->GetModel()->GetNode()) {
            std::vector<midp::ReferenceCountedPointer<::m3g::Node>> spawns;
            MeshUtil::GetLocatorsByName(road->GetModel()->GetNode(), spawns, SYMBOL_USERID_LOCATOR_CARSPAWN);
            for (const auto& spawn : spawns) {
                Matrix4 transform;
                spawn->GetCompositeTransform(transform);
                // Takes just the translation of the locator's transform, so the marker shows where
                // the spawn is, not which way it points.
                graphics.DrawMarker(Point3(transform.getTranslation()), Color::BLACK, 64.0f);
            }
        }
    }
}

} // namespace qf::app
