// The town's cars: routes along the lanes, speed by what lies ahead, turns
// through intersections, heading, wheels, headlights and the marker gem of a
// Zeb out driving.
#include "world/live/TownCarObject.h"

#include "data/DigReward.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownmapRoadHelper.h"
#include "world/model/Model.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/Moodgem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// Per frame, not scaled by time.
constexpr float kTownCarAcceleration = 0.03f;
// A diagonal step's components.
constexpr float kTownCarDiagonal = 0.70711356f;
// Degrees per second per degree of remaining turn.
constexpr float kTownCarTurnRate = 4.5f;
constexpr int kTownCarSlowAhead = 6;
// With this many waypoints or fewer left the car respawns instead of driving on. The margin also
// keeps the look-ahead inside the route: UpdateMoving reads up to 7 entries past the index, and at
// least 9 remain once the check has passed.
constexpr int kTownCarRespawnRemaining = 8;
constexpr int kTownCarWheelFrames = 6;
// The sum has to exceed this before the next wheel mesh shows. At speed 0.125 an update adds
// int(37.5) = 37, so the sum runs 37, 74, 111 and the third update switches.
constexpr int kTownCarWheelTravel = 80;
constexpr float kTownCarWheelScale = 300.0f;
constexpr float kTownCarGemHeight = 100.0f;
// Both ends belong to the day: 360 is night and 361 day, 1139 is day and 1140 night.
constexpr int kTownCarDayFirst = 361;
constexpr int kTownCarDayLast = 1139;
// Start value of the nearest-intersection search. A centre this far away or farther is not picked,
// and if none is nearer the first one stands.
constexpr float kTownCarFarAway = 9999.0f;

int TownCarSign(float value)
{
    return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
}

// Brings an angle into -180 to 180 with both ends kept: 270 becomes -90, while 180 and -180 stay
// as they are.
float TownCarNormalise(float degrees)
{
    while (degrees > 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

bool TownCarIsNight(int minute)
{
    return minute < kTownCarDayFirst || minute > kTownCarDayLast;
}

int TownCarGameTime(const TownCarObject& car)
{
    const IPlacedObjectScene* scene = car.GetPlacedObjectScene();
    // Without a scene the time is 0, which counts as night.
    return scene ? scene->GetGameTime() : 0;
}

// The full facing of a direction whose components are -1, 0 or 1, worked
// out once: the cars ask every frame.
int TownCarFacingOf(int dx, int dz)
{
    static const auto s_Table = [] {
        std::array<int, 9> table{};
        for (int x = -1; x <= 1; ++x)
            for (int z = -1; z <= 1; ++z)
                table[size_t((x + 1) * 3 + z + 1)] = MapObject::GetFacingDirFull(x, z);
        return table;
    }();
    // The index counts in base 3: direction (1, -1) gives 2 * 3 + 0 = 6. Components outside -1 to
    // 1 would hit another direction's entry or leave the table, so callers pass results of
    // TownCarSign.
    return s_Table[size_t((dx + 1) * 3 + dz + 1)];
}

// Depth first, a node before its children, and a match's own children are searched as well. The
// order found becomes the order of the wheel frames.
void TownCarCollect(::m3g::Node* node, int32_t userID, std::vector<::m3g::Node*>& out)
{
    if (!node)
        return;
    if (node->GetUserID() == userID)
        out.push_back(node);
    if (auto* group = ::m3g::m3g_cast<::m3g::Group>(node))
        for (int i = 0; i < group->GetChildCount(); ++i)
            TownCarCollect(group->GetChild(i), userID, out);
}

} // namespace

TownCarObject::TownCarObject(ISceneGame* scene, const Symbol& type)
    : MapObject(type, Symbol()), m_Scene(scene), m_PlacedScene(dynamic_cast<IPlacedObjectScene*>(scene))
{
    ResetCar();
}

IPlacedObjectScene* TownCarObject::GetPlacedObjectScene() const
{
    return IPlacedObjectScene::GetCurrentFor(m_PlacedScene);
}

// A prize shown over the car stays for its lifetime: it no longer takes
// taps once the car is gone (its owner is held weakly).
TownCarObject::~TownCarObject() = default;

// Leaves m_Moving at 0, which makes the next UpdateGameTick ask for a new route. The position
// values of the road are not touched.
void TownCarObject::ResetCar()
{
    m_Speed = 0.0f;
    m_Moving = 0;
    m_Target = GetPos();
    m_Route.clear();
    m_RouteTiles.clear();
    m_RouteIndex = 0;
    m_AtJunction = false;
}

void TownCarObject::Init(const Symbol& type, const Point3& position, int facing, const Symbol& id)
{
    MapObject::Init(type, position, facing, id);
    // These are plain pointers into the model's node tree, so those of an earlier Init are dropped
    // before the present model is searched.
    m_Headlights = nullptr;
    m_Wheels.clear();
    ::m3g::Node* root = GetModel() ? GetModel()->GetNode() : nullptr;
    if (root) {
        m_Headlights = root->FindNode(int32_t(int(Symbol("USERID_ADDITIVE_FX"))));
        TownCarCollect(root, int32_t(int(Symbol("USERID_MESH_WHEELS"))), m_Wheels);
    }
    // Frame 0 alone is shown, in step with m_WheelFrame = 0 below; UpdateWheels then swaps one
    // mesh for another and relies on this start.
    for (size_t i = 0; i < m_Wheels.size(); ++i)
        m_Wheels[i]->SetRenderingEnable(i == 0);
    if (m_Headlights) {
        // The lights start out right for the present time, without the random wait that a later
        // change of day and night goes through.
        m_WasNight = TownCarIsNight(TownCarGameTime(*this));
        m_Headlights->SetRenderingEnable(m_WasNight);
    }
    m_HeadlightCountdown = 0;
    m_WheelAccumulator = 0;
    m_WheelFrame = 0;
}

void TownCarObject::SetZebInside(ZebObject* zeb)
{
    m_ZebInside = zeb;
    ::m3g::Node* root = GetModel() ? GetModel()->GetNode() : nullptr;
    m_Moodgem = std::make_unique<Moodgem>(::m3g::m3g_cast<::m3g::Group>(root), CString("mood_gem.m3g"));
    // The car shows or hides it by who drives; enabled, it follows the car.
    m_Moodgem->SetEnabled(true);
    // Shown at once; the next UpdateGameTick hides it unless the Zeb set here is the player's own.
    m_Moodgem->SetVisible(true);
}

// Gives the car its mark in the position values, which other cars read as an obstacle in
// UpdateMoving.
void TownCarObject::CreateCarFootprint()
{
    if (ZebWorld* world = GetZebWorld()) {
        const Tile tile = GetTilePosition();
        world->GetRoadHelper().IncrementTownCarPositionValue(tile.m_X, tile.m_Z, 1);
    }
}

// The route has three legs: one tile ahead, a cut through the intersection, and a straight run in
// the new direction. The write helper does not check its index; it relies on 1 + kMaxJunctionSteps
// + kStraightSteps = 1 + 9 + 120 = 130 = kRouteLength, so a longer leg needs a longer route.
void TownCarObject::GetNewDest(bool keepDirection)
{
    m_Route.resize(kRouteLength);
    m_RouteTiles.resize(kRouteLength);
    const ZebWorld* world = GetZebWorld();
    const TownmapRoadHelper* roads = world ? &world->GetRoadHelper() : nullptr;
    int dx = 0;
    int dz = 0;
    // A facing outside the four cases keeps all four bits and no direction. No exit is left to
    // choose then, no single bit matches below, and the route stays on the car's own tile.
    int back = TownmapRoadHelper::kExitPosZ | TownmapRoadHelper::kExitNegZ | TownmapRoadHelper::kExitPosX |
               TownmapRoadHelper::kExitNegX;
    switch (GetFacing()) {
    case Facing::FACING_X_POS:
        dx = 1;
        back = TownmapRoadHelper::kExitNegX;
        break;
    case Facing::FACING_Z_POS:
        dz = 1;
        back = TownmapRoadHelper::kExitNegZ;
        break;
    case Facing::FACING_X_NEG:
        dx = -1;
        back = TownmapRoadHelper::kExitPosX;
        break;
    case Facing::FACING_Z_NEG:
        dz = -1;
        back = TownmapRoadHelper::kExitPosZ;
        break;
    default:
        break;
    }
    int nx = dx;
    int nz = dz;
    // A town without intersections has no exits: the car keeps its way.
    if (!keepDirection && roads && !roads->GetIntersectionCentres().empty()) {
        const std::vector<Point3>& centres = roads->GetIntersectionCentres();
        size_t nearest = 0;
        float best = kTownCarFarAway;
        for (size_t k = 0; k < centres.size(); ++k) {
            // The centres are kept in tile coordinates, so they are turned into world positions
            // before their distance to the car is measured.
            const Point3 centre = TileToWorld(Tile(int32_t(centres[k].getX()), int32_t(centres[k].getZ()), 0));
            const float distance = Vectormath::Aos::dist(centre, GetPos());
            if (distance < best) {
                best = distance;
                nearest = k;
            }
        }
        // The exit masks cover kMaxIntersections entries. A centre beyond them counts as having no
        // exits, which sends the car back the way it came.
        const int exits = nearest < size_t(TownmapRoadHelper::kMaxIntersections) ? roads->GetIntersectionExits()[nearest] : 0;
        // The way back is left out and serves as the choice when nothing else is open, so a dead
        // end turns the car round. Facing X+ with exits X+, X- and Z+, the options are X+ and Z+.
        const int options = exits & ~back;
        int bit = back;
        if (options != 0) {
            // Draws that do not hit an open exit are thrown away. The check for options above is
            // needed, because with none open this loop would not end.
            do {
                bit = 1 << Random::GetInt(0, 4);
            } while ((options & bit) == 0);
        }
        nx = bit == TownmapRoadHelper::kExitPosX ? 1 : (bit == TownmapRoadHelper::kExitNegX ? -1 : 0);
        nz = bit == TownmapRoadHelper::kExitPosZ ? 1 : (bit == TownmapRoadHelper::kExitNegZ ? -1 : 0);
    }
    const Tile start = GetTilePosition();
    int x = start.m_X + dx;
    int z = start.m_Z + dz;
    size_t written = 0;
    const auto write = [&]() {
        m_RouteTiles[written] = Tile(x, z, 0);
        m_Route[written++] = TileToWorld(Tile(x, z, 0));
    };
    write();
    // The cut across the intersection: diagonal when turning. Touching
    // blocks could make it longer than the route holds room for.
    const int sx = dx | nx;
    // For a turn the OR joins the two directions: coming along (1, 0) and leaving along (0, -1)
    // gives the diagonal (1, -1). Straight on, (1, 0) with (1, 0) stays (1, 0).
    const int sz = dz | nz;
    // The test looks at the tile ahead before stepping onto it, so the cut ends on the last tile
    // with the footpath flag and has no steps if the first tile ahead lacks it.
    for (int steps = 0; steps < kMaxJunctionSteps && roads &&
                        (roads->GetAttribute(x + sx, z + sz) & ATTRIB_FOOTPATH) != 0;
         ++steps) {
        x += sx;
        z += sz;
        write();
    }
    for (int steps = 0; steps < kStraightSteps; ++steps) {
        x += nx;
        z += nz;
        write();
    }
    // A shorter cut leaves entries over: they hold the last waypoint, not
    // the end of an older route.
    std::fill(m_Route.begin() + std::ptrdiff_t(written), m_Route.end(), m_Route[written - 1]);
    // Both lists keep the same length and order, since UpdateMoving reads them with one index.
    std::fill(m_RouteTiles.begin() + std::ptrdiff_t(written), m_RouteTiles.end(), m_RouteTiles[written - 1]);
    m_RouteIndex = 0;
    m_Moving = 1;
    m_Target = m_Route[0];
    m_AtJunction = false;
}

// If no road position is found, the car stays put and gets a new route from there. Reposition has
// to come before GetNewDest, which reads the tile and facing from the object.
void TownCarObject::Respawn()
{
    ZebWorld* world = GetZebWorld();
    int facing = GetFacing();
    Point3 position = GetPos();
    if (world && world->GetRoadHelper().FindRandomRoadPositionOnMap(facing, position))
        Reposition(position, facing);
    GetNewDest(true);
}

// One frame of driving: lift the car's mark from its tile, set the speed from the marks ahead,
// move toward the waypoint, pick the next waypoint or a new route on arrival, ease the heading,
// and lay the mark on the tile reached. The mark is lifted first because the tiles read for the
// speed can include the car's own, and it would stop for itself.
void TownCarObject::UpdateMoving(int ms)
{
    ZebWorld* world = GetZebWorld();
    TownmapRoadHelper* roads = world ? &world->GetRoadHelper() : nullptr;
    const Point3 position = GetPos();
    const int dirX = TownCarSign(m_Target.getX() - position.getX());
    const int dirZ = TownCarSign(m_Target.getZ() - position.getZ());
    const Tile own = GetTilePosition();
    // The reads up to the move go to the layer found here: the writes between
    // them change its words, never the layer itself.
    const AttributeLayer* layer = roads ? roads->GetLayer() : nullptr;
    // The check keeps the value of a tile without a mark from being counted down below zero.
    if (roads && TownmapRoadHelper::PositionValueOf(layer, own.m_X, own.m_Z) >= 1)
        roads->DecrementTownCarPositionValue(own.m_X, own.m_Z, 1);
    // Moving by 1 on both axes would cover 1.41 times the distance; scaled by 0.7071 each, a
    // diagonal is as fast as a straight line.
    const float scale = dirX != 0 && dirZ != 0 ? kTownCarDiagonal : 1.0f;
    const float stepX = float(dirX) * scale;
    const float stepZ = float(dirZ) * scale;
    const float maxSpeed = Tweaks::MOVE_SPEED_CAR;

    const IPlacedObjectScene* scene = GetPlacedObjectScene();
    float used = 0.0f;
    bool turning = false;
    // Outside the town-map view used stays 0: the car holds its position while m_Speed keeps its
    // last value.
    if (scene && scene->IsTownMapView() && roads) {
        const Point3 centre = TileToWorld(own);
        if (dirZ != 0)
            turning = dirZ > 0 ? position.getZ() < centre.getZ() : position.getZ() > centre.getZ();
        else if (dirX != 0)
            turning = dirX > 0 ? position.getX() >= centre.getX() : position.getX() <= centre.getX();

        const int remaining = int(m_Route.size()) - m_RouteIndex;
        if (remaining <= kTownCarRespawnRemaining) {
            Respawn();
            return;
        }
        const auto value = [&](int k) {
            const Tile& tile = m_RouteTiles[size_t(m_RouteIndex + k)];
            return TownmapRoadHelper::PositionValueOf(layer, tile.m_X, tile.m_Z);
        };
        // Values from 15 up do not stop the car on the two nearest waypoints, though on the four
        // after them a value above 0 does. A car already that close to such a mark drives on.
        const auto isCar = [](int v) { return v >= 1 && v <= 14; };
        const bool blocked = isCar(value(1)) || isCar(value(0));
        // A mark 6 or 7 waypoints ahead brakes the car down to a third of its top speed. Below
        // that the other branch speeds it up again, so it hovers around a third while it
        // approaches.
        if ((remaining < kTownCarSlowAhead || value(6) > 0 || value(7) > 0) && m_Speed > maxSpeed / 3.0f)
            m_Speed -= kTownCarAcceleration;
        else
            m_Speed += kTownCarAcceleration;
        // Nearer marks stop the car at once, without braking. When the way clears, it starts again
        // from 0 with the acceleration of one frame.
        if (blocked || value(2) > 0 || value(3) > 0 || value(4) > 0 || value(5) > 0)
            m_Speed = 0.0f;
        m_Speed = std::min(m_Speed, maxSpeed);
        const Tile& targetTile = m_RouteTiles[size_t(m_RouteIndex)];
        // A target tile without the road flag means the straight leg has run off the road: the car
        // appears elsewhere instead of driving there.
        if (remaining < 2 || (TownmapRoadHelper::AttributeOf(layer, targetTile.m_X, targetTile.m_Z) & ATTRIB_ROAD) == 0) {
            Respawn();
            return;
        }
        used = m_Speed;
    }

    // Advance, never beyond the target on either axis.
    float x = position.getX() + stepX * used * float(ms);
    float z = position.getZ() + stepZ * used * float(ms);
    if ((dirX > 0 && x > m_Target.getX()) || (dirX < 0 && x < m_Target.getX()))
        x = m_Target.getX();
    if ((dirZ > 0 && z > m_Target.getZ()) || (dirZ < 0 && z < m_Target.getZ()))
        z = m_Target.getZ();
    int facing = TownCarFacingOf(dirX, dirZ);
    // With turning set and the car rolling, the facing comes from the leg after the target rather
    // than the present one.
    if (turning && m_Speed > 0.0f && size_t(m_RouteIndex + 1) < m_Route.size()) {
        const Point3& next = m_Route[size_t(m_RouteIndex + 1)];
        facing = TownCarFacingOf(TownCarSign(next.getX() - m_Target.getX()), TownCarSign(next.getZ() - m_Target.getZ()));
    }
    // A car standing still keeps its place: moving it onto itself would
    // only lift and lay its marks again.
    Tile now = own;
    if (x != position.getX() || z != position.getZ() || facing != GetFacing()) {
        Reposition(Point3(x, position.getY(), z), facing);
        now = GetTilePosition();
    }

    // Exact comparison of floats works here because the clamp above assigns the target's own
    // coordinates.
    if (x == m_Target.getX() && z == m_Target.getZ() && roads) {
        const int remaining = int(m_Route.size()) - m_RouteIndex;
        const bool nextExists = size_t(m_RouteIndex + 1) < m_Route.size();
        const bool onRoute = size_t(m_RouteIndex) < m_RouteTiles.size();
        const Tile here = onRoute ? m_RouteTiles[size_t(m_RouteIndex)] : WorldToTile(m_Target);
        const Tile next = nextExists ? m_RouteTiles[size_t(m_RouteIndex + 1)] : here;
        // The junction starts where this waypoint's tile lacks the footpath flag and the next one
        // has it. Inside the cut the present tile has the flag itself, so no second exit is drawn
        // halfway through.
        m_AtJunction = (roads->GetAttribute(here.m_X, here.m_Z) & ATTRIB_FOOTPATH) == 0 && nextExists &&
                       (roads->GetAttribute(next.m_X, next.m_Z) & ATTRIB_FOOTPATH) != 0;
        if (m_AtJunction) {
            GetNewDest(false);
        } else if (remaining >= 2) {
            ++m_RouteIndex;
            m_Target = m_Route[size_t(m_RouteIndex)];
        } else {
            // The route is used up; UpdateGameTick sees the 0 and asks for one straight on.
            m_Moving = 0;
        }
    }

    // Heading: eased toward the facing at speed, else at once.
    const float a = float(Facing::FacingToRotation(GetFacing()));
    float o = GetFacingOverrideAngle();
    if (m_Speed > maxSpeed / 2.0f) {
        const float difference = TownCarNormalise(a - o);
        // The step shrinks with the turn left: at 16 ms and 90 degrees it is 0.016 * 4.5 * 90 =
        // 6.48 degrees, at 10 degrees 0.72.
        const float d = float(ms) * 0.001f * kTownCarTurnRate * std::fabs(difference);
        // Crosses the seam at 180 the short way: from 170 to -170 the normalised difference is 20,
        // so the heading grows past 180 instead of swinging back through 0.
        if (a < -90.0f && o > 90.0f)
            o += d;
        else if (a > 90.0f && o < -90.0f)
            o -= d;
        else
            o += difference < 0.0f ? -d : d;
    } else {
        o = a;
    }
    SetOverrideFacingAngle(o);

    // Goes on the tile the car stands on now, to balance the mark lifted at the start. Other cars
    // would not see it otherwise.
    if (roads)
        roads->IncrementTownCarPositionValue(now.m_X, now.m_Z, 1);
}

void TownCarObject::UpdateWheels()
{
    // Counts updates and speed, not ms. The fraction is dropped, so a speed below 1/300 adds
    // nothing and the wheels stand still.
    m_WheelAccumulator += int(m_Speed * kTownCarWheelScale);
    if (m_WheelAccumulator <= kTownCarWheelTravel)
        return;
    m_WheelAccumulator = 0;
    const int old = m_WheelFrame;
    m_WheelFrame = (m_WheelFrame + 1) % kTownCarWheelFrames;
    const size_t count = m_Wheels.size();
    if (size_t(old) < count && size_t(m_WheelFrame) < count && m_Wheels[size_t(old)] &&
        m_Wheels[size_t(m_WheelFrame)]) {
        m_Wheels[size_t(m_WheelFrame)]->SetRenderingEnable(true);
        m_Wheels[size_t(old)]->SetRenderingEnable(false);
    }
}

void TownCarObject::Update(int ms)
{
    // The model's hemisphere lighting follows with the model work.
    if (m_Moving != 0)
        UpdateMoving(ms);
    UpdateWheels();
    // A car that was never given a gem by SetZebInside is done here and offers no prizes.
    if (!m_Moodgem)
        return;
    const IPlacedObjectScene* scene = GetPlacedObjectScene();
    // Only the player's own drive offers rewards.
    if (scene && m_ZebInside && scene->GetPlayerZebObject() == m_ZebInside) {
        // The timer starts at 0, so the first update with the player's Zeb inside can offer a
        // prize at once. While the reward data gives no frequency or timeout, the timer stays
        // below 0 and the next update tries again.
        m_PrizeTimer -= ms;
        TimeValue frequency;
        TimeValue timeout;
        const IObjectType* type = GetObjectType();
        DigReward* rewards = DigReward::m_Instance;
        if (m_PrizeTimer < 0 && rewards && rewards->GetFrequency(type, frequency) &&
            rewards->GetTimeout(type, timeout)) {
            m_PrizeTimer = frequency.Get(Denomination::kMilliseconds);
            if (IconLayer* layer = scene->GetIconLayer())
                layer->AddCarPrize(this, timeout);
        }
    }
    m_Moodgem->UpdateAnim(ms);
    // The gem hangs under the world's root, over the car.
    const Point3& car = GetPos();
    m_Moodgem->Update(Point3(car.getX(), car.getY() + kTownCarGemHeight, car.getZ()));
}

void TownCarObject::UpdateGameTick(int ms)
{
    const bool night = TownCarIsNight(TownCarGameTime(*this));
    // A change of day and night starts a random wait, so that the cars' lights need not switch in
    // the same tick.
    if (night != m_WasNight)
        m_HeadlightCountdown = Random::GetInt(100, 4000);
    if (m_HeadlightCountdown > 0) {
        m_HeadlightCountdown -= ms;
        if (m_HeadlightCountdown <= 0 && m_Headlights)
            m_Headlights->SetRenderingEnable(night);
    }
    m_WasNight = night;
    if (m_Moving == 0)
        GetNewDest(true);
    if (m_Moodgem) {
        const IPlacedObjectScene* scene = GetPlacedObjectScene();
        m_Moodgem->SetVisible(scene && m_ZebInside && scene->GetPlayerZebObject() == m_ZebInside);
    }
}

// Works from the type and position alone and needs no car. Without the reward data, a type or a
// save, the tap pays nothing.
void TownCarObject::OnCarPrizeTap(const ObjectType* type, Point3 position)
{
    DigReward* rewards = DigReward::m_Instance;
    IAppEngine* engine = IAppEngine::GetCanvas();
    const std::shared_ptr<SaveGame> save =
        engine ? std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame()) : std::shared_ptr<SaveGame>();
    if (!rewards || !type || !save)
        return;
    int amount = 0;
    Symbol awardId;
    const int kind = rewards->CalculateReward(type, type->GetQuality(), amount, awardId);
    // The telemetry reason: the type's name, its last 20 characters when
    // longer.
    std::string name = type->GetID().c_str();
    if (name.size() > 20)
        name = name.substr(name.size() - 20);
    const std::wstring reason(name.begin(), name.end());
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    IconLayer* icons = scene ? scene->GetIconLayer() : nullptr;
    // Shared by the prizes of all cars and raised when an effect is shown, so successive effects
    // get different numbers.
    static int s_EffectNumber = 0;
    switch (kind) {
    case DigReward::kAwardZebcoins:
        save->GetProgress().AdjustMoney(amount, reason);
        if (icons)
            icons->AddMoneyEffect(nullptr, position, amount, s_EffectNumber++);
        break;
    case DigReward::kAwardLifepoints:
        save->AdjustLifestylePoints(amount, reason);
        if (icons)
            icons->AddLifeStylePointEffect(nullptr, position, amount, s_EffectNumber++);
        break;
    case DigReward::kAwardXP:
        save->GetProgress().AdjustMetascoreXP(amount, reason);
        if (icons)
            icons->AddXPEffect(nullptr, position, amount, s_EffectNumber++);
        break;
    default:
        break;
    }
    // Sent for the default case as well, where nothing was paid.
    if (scene)
        scene->WatchedConditionalEvent(Symbol("WATCHERTYPE_COLLECTREVENUE"), Symbol("REVENUE_CAR"));
}

} // namespace qf::app
