// The town's roads: lanes and intersections from the painted driving area,
// the car position values, the lights' phases and spawning the cars.
#include "world/live/TownmapRoadHelper.h"

#include "game/Random.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Transform.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/TownCarObject.h"
#include "world/live/TrafficLightObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// Turns the painted road area into lanes, crossings and traffic for the town. CalculateRoad marks
// lane lines, directions and junction blocks in the layer it is given and fills m_Intersections.
// InitTownCars then sets the count bits to neutral, SpawnTrafficLights ties lamps to crossings and
// puts down the first red marks, and SpawnTownCars places cars on lane tiles. From there
// UpdateTrafficLights steps the crossings' phases and moves the red marks, which share one count
// field per tile with the car values. The order matters, because clearing that field also wipes
// red marks.
constexpr uint32_t kTownRoad = ATTRIB_ROAD;
constexpr uint32_t kTownJunction = ATTRIB_FOOTPATH;
constexpr uint32_t kTownBlock = ATTRIB_ROAD | ATTRIB_FOOTPATH;
constexpr uint32_t kTownLane = ROAD_CENTRE;
constexpr uint32_t kTownLaneLeft = ROAD_LEFT;
// Road nodes lie three tiles apart and each stands for the 3 by 3 tiles around it, so a two-lane
// road is two nodes wide and a crossing is 2 by 2 nodes.
constexpr int kTownLattice = 3;
constexpr int kTownLightLocators = 40;
// The area where car position values are kept: x + 200 z + 22115 in
// 0..44000, and the search window of random road positions.
constexpr int64_t kTownValueOffset = 22115;
constexpr int64_t kTownValueRows = 200;
constexpr uint32_t kTownValueLast = 44000;
constexpr int kTownSearchX0 = -115;
constexpr int kTownSearchX1 = 85;
constexpr int kTownSearchZ0 = -110;
constexpr int kTownSearchZ1 = 110;
constexpr uint32_t kTownValueShift = 15;
// The largest count that five bits hold.
constexpr int kTownValueStoredMax = 31;
// A new intersection's light timer starts below this (milliseconds).
constexpr int kTownLightStartMs = 2400;
constexpr float kTownGreenMs = 2400.0f;
constexpr float kTownYellowMs = 600.0f;
constexpr float kTownFarAway = 99999.0f;

// The raw cells of a layer: outside it every bit reads clear and writes are
// dropped.
struct TownCells {
    // Cells count from 0 at the layer's corner; a tile coordinate is the cell minus the layer's
    // half width or half height.
    AttributeLayer& m_Layer;
    int64_t m_Width;
    int64_t m_Height;

    // Signed 64-bit coordinates let callers step past an edge, even below 0, without a test of
    // their own.
    bool Inside(int64_t cx, int64_t cz) const { return cx >= 0 && cz >= 0 && cx < m_Width && cz < m_Height; }
    uint32_t Get(int64_t cx, int64_t cz) const
    {
        return Inside(cx, cz) ? m_Layer.GetCells()[cx + m_Width * cz] : 0u;
    }
    bool Has(int64_t cx, int64_t cz, uint32_t bits) const { return (Get(cx, cz) & bits) != 0; }
    void Or(int64_t cx, int64_t cz, uint32_t bits)
    {
        if (Inside(cx, cz))
            m_Layer.GetCells()[cx + m_Width * cz] |= bits;
    }
    void Put(int64_t cx, int64_t cz, uint32_t word)
    {
        if (Inside(cx, cz))
            m_Layer.GetCells()[cx + m_Width * cz] = word;
    }
    // A neighbour node is open when it lies inside the layer off the road.
    bool Open(int64_t cx, int64_t cz) const { return Inside(cx, cz) && !Has(cx, cz, kTownRoad); }
};

} // namespace

TownmapRoadHelper::TownmapRoadHelper(ZebWorld* world) : m_World(world) {}

// Null without a world, so the users of the layer test for it or go through AttributeOf.
AttributeLayer* TownmapRoadHelper::GetLayer() const
{
    return m_World ? m_World->GetAttributeLayer(0) : nullptr;
}

// ---- Roads ------------------------------------------------------------------

void TownmapRoadHelper::CalculateRoad(AttributeLayer* layer)
{
    // The old crossings go together with the light pointers they hold, so after a rebuild
    // SpawnTrafficLights has to tie the lights again.
    m_IntersectionCentres.clear();
    m_Intersections.clear();
    std::fill(std::begin(m_IntersectionExits), std::end(m_IntersectionExits), 0);
    if (!layer || layer->GetWidth() < 1 || layer->GetHeight() < 1)
        return;
    TownCells cells{*layer, layer->GetWidth(), layer->GetHeight()};
    const int64_t w = cells.m_Width;
    const int64_t size = w * cells.m_Height;
    const int64_t halfW = layer->GetHalfWidth();
    const int64_t halfH = layer->GetHalfHeight();
    constexpr int64_t s = kTownLattice;
    bool refused = false;
    // The scan goes up in x and then in z, so the nodes at -x and -z already have their lane and
    // direction bits when a node looks back at them.
    for (int64_t cz = 2; 1 + w * cz < size; cz += s) {
        for (int64_t cx = 1; cx < w && cx + w * cz < size; cx += s) {
            if (!cells.Has(cx, cz, kTownRoad))
                continue;
            // Beyond the layer's edge nothing is open, so a road that runs off the map counts as
            // going on there.
            const bool openPosZ = cells.Open(cx, cz + s);
            const bool openNegZ = cells.Open(cx, cz - s);
            const bool openPosX = cells.Open(cx + s, cz);
            const bool openNegX = cells.Open(cx - s, cz);
            // Direction: the lane that runs toward -x or -z.
            if (!openPosZ && ((!openNegX && openNegZ) || openPosX) && !cells.Has(cx, cz, kTownJunction)) {
                // With road on +z, open land on -z makes this the lane toward -x, and open land on
                // +x makes it the lane toward -z. A road along x with nodes at z 5 and 8 gets the
                // bit at z 5 only. All nine tiles carry it, so a lane tile between two nodes can
                // be asked for its direction as well.
                for (int64_t dz = -1; dz <= 1; ++dz)
                    for (int64_t dx = -1; dx <= 1; ++dx)
                        cells.Or(cx + dx, cz + dz, kTownLaneLeft);
            }
            // Lane centre line, joined to the previous node along x and z.
            if (!cells.Has(cx, cz, kTownJunction)) {
                cells.Or(cx, cz, kTownLane);
                // Only nodes of the same direction are joined. The two lanes of one road are
                // neighbours too, and without this test their lines would be tied together across
                // the road.
                const bool left = cells.Has(cx, cz, kTownLaneLeft);
                if (cells.Has(cx - s, cz, kTownLane) && cells.Has(cx - s, cz, kTownLaneLeft) == left) {
                    cells.Or(cx - 1, cz, kTownLane);
                    cells.Or(cx - 2, cz, kTownLane);
                }
                if (cells.Has(cx, cz - s, kTownLane) && cells.Has(cx, cz - s, kTownLaneLeft) == left) {
                    cells.Or(cx, cz - 1, kTownLane);
                    cells.Or(cx, cz - 2, kTownLane);
                }
            }
            // Intersection: road on every side.
            if (!cells.Has(cx, cz, kTownJunction) && !openPosZ && !openNegZ && !openPosX && !openNegX) {
                if (int(m_Intersections.size()) >= kMaxIntersections) {
                    // The exit table has no room: the crossing stays plain road.
                    refused = true;
                } else {
                    // The node that first sees road on every side is one corner of the 2 by 2
                    // block, while bx and bz must name the corner with the lowest x and z. The
                    // diagonal without road tells which corner was found. In a T without an arm on
                    // -z, the scan stops at the low x, high z corner, whose (-x, +z) diagonal is
                    // bare, so bz goes back by 3. If none of the three tests matches, the node is
                    // taken as the low corner itself.
                    int64_t bx = cx;
                    int64_t bz = cz;
                    if (!cells.Has(cx - s, cz + s, kTownRoad)) {
                        bz -= s;
                    } else if (!cells.Has(cx + s, cz + s, kTownRoad)) {
                        bx -= s;
                        bz -= s;
                    } else if (!cells.Has(cx + s, cz - s, kTownRoad)) {
                        bx -= s;
                    }
                    // Fills 6 by 6 tiles and replaces their words instead of merging. Lane and
                    // direction bits painted earlier vanish, and so do the car counts, which is
                    // why InitTownCars has to run after this. The junction bit also keeps the
                    // block's remaining nodes from making a second crossing.
                    for (int64_t z = bz - 1; z <= bz + 4; ++z)
                        for (int64_t x = bx - 1; x <= bx + 4; ++x)
                            cells.Put(x, z, kTownBlock);
                    // This is the node that was found, not the middle of the block; the exit walk
                    // below starts from it and follows its row and column.
                    m_IntersectionCentres.emplace_back(float(cx - halfW), 0.0f, float(cz - halfH));
                    const float xs = float(bx - 1 - halfW);
                    const float zs = float(bz - 1 - halfH);
                    Intersection crossing;
                    // Each stop is the block's edge tile on an incoming lane. With the low corner
                    // at tile (10, 20), A1 is (10, 24) for traffic toward +x and A2 is (15, 21)
                    // for traffic toward -x, while B1 (11, 20) and B2 (14, 25) serve +z and -z.
                    crossing.m_StopA1 = Point3(xs, 0.0f, zs + 4.0f);
                    crossing.m_StopA2 = Point3(xs + 5.0f, 0.0f, zs + 1.0f);
                    crossing.m_StopB1 = Point3(xs + 1.0f, 0.0f, zs);
                    crossing.m_StopB2 = Point3(xs + 4.0f, 0.0f, zs + 5.0f);
                    crossing.m_Timer = float(Random::GetInt(0, kTownLightStartMs));
                    // A crossing starts in one of its two green phases, 0 for the A stops or 2 for
                    // the B stops.
                    crossing.m_Phase = Random::GetBool() ? 2 : 0;
                    m_Intersections.push_back(crossing);
                }
            }
            // Links: the lane line reaches from the block to the road beside it.
            if (cells.Has(cx, cz, kTownJunction)) {
                // Two steps from a node at the block's rim is the first tile outside it. Marking
                // that tile closes the gap to the lane line, which otherwise starts at the next
                // node, three steps away.
                const int64_t steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
                for (const auto& step : steps) {
                    const uint32_t next = cells.Get(cx + step[0] * s, cz + step[1] * s);
                    if ((next & kTownRoad) != 0 && (next & kTownJunction) == 0)
                        cells.Or(cx + 2 * step[0], cz + 2 * step[1], kTownLane);
                }
            }
        }
    }
    if (refused)
        log::error.GetStream() << "Town roads: more than " << kMaxIntersections
                               << " intersections; the further crossings stay plain road\n";

    // Exit masks: a straight road from the block to another block.
    for (size_t k = 0; k < m_Intersections.size(); ++k) {
        // This needs a pass of its own, since the block at the far end of a road may be painted
        // later in the scan. Adding the half sizes turns the centre back into a cell.
        const int64_t cx = int64_t(m_IntersectionCentres[k].getX()) + halfW;
        const int64_t cz = int64_t(m_IntersectionCentres[k].getZ()) + halfH;
        const int64_t dirs[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        int mask = 0;
        for (int d = 0; d < 4; ++d) {
            int64_t x = cx;
            int64_t z = cz;
            // Both walks end at the layer's edge at the latest, because every bit reads clear out
            // there.
            while (cells.Has(x, z, kTownJunction)) {
                x += dirs[d][0];
                z += dirs[d][1];
            }
            x += dirs[d][0];
            z += dirs[d][1];
            while (cells.Has(x, z, kTownRoad) && !cells.Has(x, z, kTownJunction)) {
                x += dirs[d][0];
                z += dirs[d][1];
            }
            if (cells.Has(x, z, kTownJunction))
                mask |= 1 << d;
        }
        // Bits 0 to 3 stand for +z, -z, +x and -x. Blocks reached on both z sides and on +x give
        // mask 7 and an exit count of 3, the fewest with which the lights run.
        m_IntersectionExits[k] = mask;
        m_Intersections[k].m_ExitCount = int32_t(__builtin_popcount(unsigned(mask)));
    }
}

// ---- Car position values ------------------------------------------------------

uint32_t TownmapRoadHelper::AttributeOf(const AttributeLayer* layer, int x, int z)
{
    return layer ? layer->GetAttributes(x, z) : AttributeLayer::kOutside;
}

uint32_t TownmapRoadHelper::GetAttribute(int x, int z) const
{
    return AttributeOf(GetLayer(), x, z);
}

bool TownmapRoadHelper::PositionValueInBounds(int x, int z)
{
    // A negative index wraps to a huge unsigned number, so one comparison covers both ends. (-115,
    // -110) gives 0 and (85, 109) gives 44000, both inside, while (-116, -110) gives -1 and fails.
    // The limit holds for the sum, not for x alone.
    return uint32_t(int64_t(x) + kTownValueRows * int64_t(z) + kTownValueOffset) <= kTownValueLast;
}

int TownmapRoadHelper::PositionValueOf(const AttributeLayer* layer, int x, int z)
{
    // A tile out of bounds reads like a free one.
    if (!PositionValueInBounds(x, z))
        return 0;
    // The field holds the value plus kRedLightMark, which leaves room for values below zero. A
    // stored 15 reads as 0, and a tile held only by a red light stores 30 and reads as 15.
    return int((AttributeOf(layer, x, z) & ATTRIB_TRAFFIC_COUNT) >> kTownValueShift) - kRedLightMark;
}

int TownmapRoadHelper::GetTownCarPositionValue(int x, int z) const
{
    return PositionValueOf(GetLayer(), x, z);
}

void TownmapRoadHelper::AddToPositionValue(int x, int z, int64_t n)
{
    AttributeLayer* layer = GetLayer();
    if (!layer || !layer->Contains(x, z))
        return;
    const int stored = int((layer->GetAttributes(x, z) & ATTRIB_TRAFFIC_COUNT) >> kTownValueShift);
    // The clamp keeps the sum from spilling into neighbouring attribute bits. What it cuts off is
    // lost, so marks must be put down before they are taken up: 15 taken from a free tile leaves a
    // stored 0, which reads as -15.
    const int64_t sum = std::clamp<int64_t>(stored + n, 0, kTownValueStoredMax);
    layer->SetAttributes(x, z, ~ATTRIB_TRAFFIC_COUNT, uint32_t(sum) << kTownValueShift);
}

void TownmapRoadHelper::IncrementTownCarPositionValue(int x, int z, int n)
{
    if (PositionValueInBounds(x, z))
        AddToPositionValue(x, z, n);
}

void TownmapRoadHelper::DecrementTownCarPositionValue(int x, int z, int n)
{
    // Widened before the sign change, since the lowest int has no positive counterpart.
    AddToPositionValue(x, z, -int64_t(n));
}

void TownmapRoadHelper::ClearAllTownCarPositionValues()
{
    // Neutral is kRedLightMark in the field, not 0. Red lights lose their marks here too.
    if (AttributeLayer* layer = GetLayer())
        layer->PaintAll(~ATTRIB_TRAFFIC_COUNT, uint32_t(kRedLightMark) << kTownValueShift);
}

void TownmapRoadHelper::InitTownCars()
{
    // Only the pointers are dropped; the car objects are not removed from the scene here.
    m_Cars.clear();
    ClearAllTownCarPositionValues();
}

// ---- Traffic lights -------------------------------------------------------------

void TownmapRoadHelper::MarkStopTiles(const Point3& a, const Point3& b, int n)
{
    // Stop points are whole tiles already; truncation is the conversion.
    if (n >= 0) {
        IncrementTownCarPositionValue(int(a.getX()), int(a.getZ()), n);
        IncrementTownCarPositionValue(int(b.getX()), int(b.getZ()), n);
    } else {
        DecrementTownCarPositionValue(int(a.getX()), int(a.getZ()), -n);
        DecrementTownCarPositionValue(int(b.getX()), int(b.getZ()), -n);
    }
}

void TownmapRoadHelper::SpawnTrafficLights(::m3g::Group* root)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (root && scene) {
        for (int n = 0; n <= kTownLightLocators; ++n) {
            char name[48];
            // The 0 is fixed text and not padding, so the names run from 00 to 09 and go on with
            // 010 up to 040.
            std::snprintf(name, sizeof name, "USERID_LOCATOR_TRAFFIC_LIGHT_0%d", n);
            ::m3g::Node* node = root->FindNode(int32_t(int(Symbol(name))));
            if (!node)
                continue;
            ::m3g::Transform toRoot;
            if (!node->GetTransformTo(root, &toRoot))
                continue;
            const Vectormath::Aos::Matrix4& m = toRoot.GetMatrix();
            const Point3 position(m.getTranslation());
            // Reads the turn about the y axis from the matrix: for an angle t the x column has
            // -sin t in z and the z column has cos t. A scale that is the same on both axes
            // cancels out in atan2.
            const double degrees = std::atan2(-double(m.getCol0().getZ()), double(m.getCol2().getZ())) * 180.0 /
                                   3.14159265358979323846;
            const int facing = Facing::RotationToFacing(Facing::ClosestRotationTo(int(degrees)));
            MapObject* created = scene->CreateObject(Symbol("OBJECT_TRAFFICLIGHT"), position, facing, Symbol(),
                                                     ObjectRecord(), false);
            auto* light = dynamic_cast<TrafficLightObject*>(created);
            if (!light || m_Intersections.empty())
                continue;
            Intersection* nearest = nullptr;
            float best = kTownFarAway;
            for (Intersection& crossing : m_Intersections) {
                // Stops are kept in tiles and the light's position in world units, hence
                // kTileSize. The distance to A1 alone decides which crossing is nearest.
                const Point3 stop(crossing.m_StopA1.getX() * kTileSize, crossing.m_StopA1.getY(),
                                  crossing.m_StopA1.getZ() * kTileSize);
                const float distance = Vectormath::Aos::dist(stop, position);
                if (distance < best) {
                    best = distance;
                    nearest = &crossing;
                }
            }
            if (!nearest)
                continue;
            // Lights facing along x belong to the A stops, the others to the B stops. The first
            // one found takes the first slot and later ones the second, so a third light for the
            // same direction would replace the second.
            const bool alongX = facing == Facing::FACING_X_POS || facing == Facing::FACING_X_NEG;
            TrafficLightObject*& first = alongX ? nearest->m_LightA1 : nearest->m_LightB1;
            TrafficLightObject*& second = alongX ? nearest->m_LightA2 : nearest->m_LightB2;
            (first ? second : first) = light;
        }
    }
    // The direction that starts red holds its stop tiles from the start,
    // so that its first green frees them rather than taking 15 from free
    // tiles (the cars are cleared before the lights are made).
    for (const Intersection& crossing : m_Intersections) {
        // Crossings with fewer than three exits are skipped here and in UpdateTrafficLights alike,
        // so no mark stays behind that no phase would lift. The marks are added to the count, so
        // this may run only once per clear.
        if (crossing.m_ExitCount < 3)
            continue;
        if (crossing.m_Phase == 0)
            MarkStopTiles(crossing.m_StopB1, crossing.m_StopB2, kRedLightMark);
        else if (crossing.m_Phase == 2)
            MarkStopTiles(crossing.m_StopA1, crossing.m_StopA2, kRedLightMark);
    }
}

// The phases run in a ring: A green, A yellow, B green, B yellow, with the other pair red
// meanwhile. A full round takes 2400 + 600 + 2400 + 600 = 6000 ms.
void TownmapRoadHelper::UpdateTrafficLights(int32_t ms)
{
    constexpr int kRed = TrafficLightObject::kRed;
    constexpr int kGreen = TrafficLightObject::kGreen;
    constexpr int kYellow = TrafficLightObject::kYellow;
    for (Intersection& crossing : m_Intersections) {
        if (crossing.m_ExitCount < 3)
            continue;
        crossing.m_Timer -= float(ms);
        // A call moves a crossing on by one phase at most, and the new time replaces the timer
        // without carrying the overrun. A single step of 5000 ms therefore changes the phase once.
        if (!(crossing.m_Timer < 0.0f))
            continue;
        int lightsA = kRed;
        int lightsB = kRed;
        switch (crossing.m_Phase) {
        case 0:
            crossing.m_Phase = 1;
            crossing.m_Timer = kTownYellowMs;
            lightsA = kYellow;
            // The A stops are held from the start of yellow, while the B stops are freed only at
            // the next change. For those 600 ms both directions are held.
            MarkStopTiles(crossing.m_StopA1, crossing.m_StopA2, kRedLightMark);
            break;
        case 1:
            crossing.m_Phase = 2;
            crossing.m_Timer = kTownGreenMs;
            lightsB = kGreen;
            // Takes back the mark set when B last turned yellow or, on the first round, the one
            // from SpawnTrafficLights.
            MarkStopTiles(crossing.m_StopB1, crossing.m_StopB2, -kRedLightMark);
            break;
        case 2:
            crossing.m_Phase = 3;
            crossing.m_Timer = kTownYellowMs;
            lightsB = kYellow;
            MarkStopTiles(crossing.m_StopB1, crossing.m_StopB2, kRedLightMark);
            break;
        default:
            crossing.m_Phase = 0;
            crossing.m_Timer = kTownGreenMs;
            lightsA = kGreen;
            MarkStopTiles(crossing.m_StopA1, crossing.m_StopA2, -kRedLightMark);
            break;
        }
        // Both pairs are set at each change, so a lamp never depends on its previous state. A slot
        // is null where no locator supplied a light.
        for (TrafficLightObject* light : {crossing.m_LightA1, crossing.m_LightA2})
            if (light)
                light->SetLightStateTo(lightsA);
        for (TrafficLightObject* light : {crossing.m_LightB1, crossing.m_LightB2})
            if (light)
                light->SetLightStateTo(lightsB);
    }
}

// ---- Cars -----------------------------------------------------------------------

int TownmapRoadHelper::GetTownCarCount(int zebCount) const
{
    serialization::Database database(CString("/published/data/traffic.sb"));
    if (!database.IsValid())
        return 0;
    const serialization::Array rows = database.GetRoot().GetArray("traffic");
    int density = 0;
    for (int index = 0; index < rows.Size(); ++index) {
        const serialization::Object row = rows.GetObject(index);
        // The rows must be sorted by rising zebs, as the first one above the count ends the search
        // and the last one passed wins. With rows at 0, 5 and 10, a count of 7 takes the density
        // of row 5. No rows, or a first row above the count, give 0.
        if (row.Get<int32_t>("zebs", 0) > zebCount)
            break;
        density = row.Get<int32_t>("density", 0);
    }
    return density;
}

bool TownmapRoadHelper::FindRandomRoadPositionOnMap(int& facing, Point3& position) const
{
    facing = 0;
    position = Point3(0.0f, 0.0f, 0.0f);
    const AttributeLayer* layer = GetLayer();
    if (!layer)
        return false;
    int x = Random::GetInt(kTownSearchX0, kTownSearchX1);
    int z = Random::GetInt(kTownSearchZ0, kTownSearchZ1);
    // Bounds the search, so it ends with false when no tile fits.
    const int64_t tries = int64_t(layer->GetWidth()) * layer->GetWidth();
    for (int64_t attempt = 0; attempt < tries; ++attempt) {
        const uint32_t word = GetAttribute(x, z);
        // Only a lane tile with no junction tile on its four sides will do, so a car starts
        // neither in a block nor right beside one.
        if ((word & kTownLane) != 0 && (GetAttribute(x + 1, z) & kTownJunction) == 0 &&
            (GetAttribute(x - 1, z) & kTownJunction) == 0 && (GetAttribute(x, z + 1) & kTownJunction) == 0 &&
            (GetAttribute(x, z - 1) & kTownJunction) == 0) {
            position = TileToWorld(Tile(x, z, 0));
            const bool left = (word & kTownLaneLeft) != 0;
            // The line's own neighbours show which way it runs; the other lane's line lies three
            // tiles off and does not interfere. At a bend, where both axes have a neighbour, x
            // wins. A lone lane tile leaves facing at 0.
            if (((GetAttribute(x + 1, z) | GetAttribute(x - 1, z)) & kTownLane) != 0)
                facing = left ? Facing::FACING_X_NEG : Facing::FACING_X_POS;
            else if (((GetAttribute(x, z + 1) | GetAttribute(x, z - 1)) & kTownLane) != 0)
                facing = left ? Facing::FACING_Z_NEG : Facing::FACING_Z_POS;
            return true;
        }
        // Goes on from the random start row by row and wraps at the window's ends, so tiles before
        // the start are reached as well.
        if (++x >= kTownSearchX1) {
            x = kTownSearchX0;
            if (++z >= kTownSearchZ1)
                z = kTownSearchZ0;
        }
    }
    return false;
}

void TownmapRoadHelper::SpawnTownCars()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return;
    const int density = GetTownCarCount(scene->GetTownmapZebCount());
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    for (const IPlacedObjectScene::DrivingZeb& driver : scene->GetZebsWithAction(Symbol("ACTION_GOFORDRIVE"))) {
        int facing = 0;
        Point3 position(0.0f, 0.0f, 0.0f);
        FindRandomRoadPositionOnMap(facing, position);
        // The car belongs to the house the driver came from or, if that has none, to the driver's
        // home. Without a known car type the driver gets no car.
        Symbol carType = m_World ? m_World->GetCarForHouse(driver.m_PreviousLocation) : Symbol();
        if (carType == Symbol() && m_World)
            carType = m_World->GetCarForHouse(driver.m_Home);
        const ObjectType* definition = factory && carType != Symbol() ? factory->GetObjectType(carType) : nullptr;
        if (!definition)
            continue;
        // The house's car type names the object type that stands for it on the town map.
        const Symbol townCar = definition->GetExtraData<Symbol>("towncar", Symbol());
        auto* car = dynamic_cast<TownCarObject*>(
            scene->CreateObject(townCar, position, facing, Symbol(), ObjectRecord(), false));
        if (!car)
            continue;
        car->SetZebInside(driver.m_Zeb);
        m_Cars.push_back(car);
    }
    static const char* const kColours[4] = {"OBJECT_TOWNMAP_CAR_RED", "OBJECT_TOWNMAP_CAR_BLUE",
                                            "OBJECT_TOWNMAP_CAR_GREEN", "OBJECT_TOWNMAP_CAR_YELLOW"};
    // Cars with drivers are not limited here but use up room under kMaxTownCars. If they exceed
    // it, the difference is negative and the loop does not run.
    const int more = std::min(density, kMaxTownCars - int(m_Cars.size()));
    for (int n = 0; n < more; ++n) {
        int facing = 0;
        Point3 position(0.0f, 0.0f, 0.0f);
        // A failed search still uses up its turn, so fewer cars than planned may appear.
        if (!FindRandomRoadPositionOnMap(facing, position))
            continue;
        auto* car = dynamic_cast<TownCarObject*>(scene->CreateObject(
            Symbol(kColours[Random::GetInt(0, 4)]), position, facing, Symbol(), ObjectRecord(), false));
        if (!car)
            continue;
        car->CreateCarFootprint();
        m_Cars.push_back(car);
    }
}

TownCarObject* TownmapRoadHelper::GetTownCarWithZebIn(ZebObject* zeb) const
{
    // Compares pointers only, so a null zeb would match the first car whose GetZeb returns null.
    for (TownCarObject* car : m_Cars)
        if (car->GetZeb() == zeb)
            return car;
    return nullptr;
}

void TownmapRoadHelper::RemoveTownCarWithZebInside(ZebObject* zeb)
{
    const auto found =
        std::find_if(m_Cars.begin(), m_Cars.end(), [zeb](const TownCarObject* car) { return car->GetZeb() == zeb; });
    if (found == m_Cars.end())
        return;
    TownCarObject* car = *found;
    // The pointer leaves the list before the scene removes the car, so m_Cars does not keep a car
    // that is gone. Without a current scene only the list entry is dropped.
    m_Cars.erase(found);
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->RemoveObject(car);
}

} // namespace qf::app
