// A person's rules for the special places of a lot: swimming pools (who may
// swim and leave, the dirty-water limit, spots in and beside the water,
// cleaning), the toddler's bath, the pee cleaner's rounds and stairs.
#include "people/live/ZebPools.h"

#include "people/live/ZebObject.h"

#include "buildmode/IBuildMode.h"
#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/live/ActionData.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/MessageBoxDialog.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "worldgrid/PathNode.h"
#include "world/live/ZebWorld.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace qf::app {

namespace {

// The notification type of the no-ladder notice.
constexpr int32_t kPoolNoticeType = 37;
// Paths from a person to a pool spot may swim.
constexpr int kPoolEdgePathFlags = 4097;
// The pee cleaner's paths to puddles use no special flags.
constexpr int kPoolPuddlePathFlags = 0;
// The tile a pool spot lies on when the destination itself is off the water.
constexpr int32_t kPoolFar = std::numeric_limits<int32_t>::max();
// The stair-use count of a tile (bits 12-14) and its largest value.
constexpr uint32_t kPoolStairCountMax = ATTRIB_OCCUPANCY_COUNT >> ATTRIB_OCCUPANCY_SHIFT;
// The scene state of build mode.
constexpr int32_t kPoolBuildModeState = 7;

// Looks at the tile's own attribute bit and never at the pool object, so it can be asked for each
// tile of a path.
bool PoolIsWater(const ZebWorld& world, const Tile& tile)
{
    return (world.GetAttribute(tile) & ZebWorld::kAttributePool) != 0;
}

// Null means "not in a pool" to the callers, whether the person has no world or its tile has no
// pool. A non-null result therefore also proves that the person has a world.
std::shared_ptr<Pool> PoolUnder(const ZebObject& person)
{
    const ZebWorld* world = person.GetZebWorld();
    return world ? world->GetPoolAt(person.GetTilePosition()) : nullptr;
}

// Without a scene the list is empty, so the callers' loops simply find nothing. The scene's order
// is kept, and the searches below rely on it to settle ties.
std::vector<MapObject*> PoolPlacedOfType(const ZebObject& person, SymbolConstant type)
{
    std::vector<MapObject*> found;
    if (const IPlacedObjectScene* scene = person.GetPlacedObjectScene())
        scene->FindObjectsByType(Symbol(type), found);
    return found;
}

// Left squared because it only serves to compare distances: the order is the same without the
// square root. Height counts too.
float PoolDistanceSquared(const ZebObject::Point3& a, const ZebObject::Point3& b)
{
    const float dx = a.getX() - b.getX();
    const float dy = a.getY() - b.getY();
    const float dz = a.getZ() - b.getZ();
    return dx * dx + dy * dy + dz * dz;
}

// Raises (or lowers) the stair-use count of the tile by one, kept within
// 0 and 7 so that a full tile never reads as free.
void PoolStepStairCount(ZebWorld& world, const Tile& tile, bool raise)
{
    // A count of 2 raised becomes 3 and is written back as 3 << 12. At 7 a raise changes nothing:
    // 8 would need a fourth bit, and the three count bits would read 0.
    uint32_t count = (world.GetAttribute(tile) & ATTRIB_OCCUPANCY_COUNT) >> ATTRIB_OCCUPANCY_SHIFT;
    if (raise && count < kPoolStairCountMax)
        ++count;
    else if (!raise && count > 0)
        --count;
    // The first mask holds every bit except the count's, the second the new count, so the tile's
    // other attributes stay as they were.
    world.SetAttribute(tile, int(~ATTRIB_OCCUPANCY_COUNT), int(count << ATTRIB_OCCUPANCY_SHIFT));
}

// The same two kinds that WalkToRandomPeeCleanerTarget gathers; a kind added to one has to be
// added to the other, or cleaners would walk to puddles they don't remove.
bool PoolIsPuddle(const MapObject& object)
{
    return object.IsType(Symbol(OBJECT_EFFECT_PEEPUDDLE)) || object.IsType(Symbol(OBJECT_EFFECT_VOMITPUDDLE));
}

// The station's entry point, -1 without one.
int PoolStationEntry(const MapObject& station) { return station.GetInterestPointWithType(Symbol(OBJECT_EVENT_ENTER)); }

} // namespace

// ---- pools ----

bool ZebPools::CanSwim() const { return m_Person.HasAnim(Symbol(ANIM_POOL_SWIM)); }

// The pool cleaner is exempt at any dirtiness. For everyone else the limit itself already counts
// as too dirty, and a person outside a pool gets false.
bool ZebPools::PoolIsTooDirty() const
{
    if (m_Person.IsType(Symbol(OBJECT_POOL_CLEANER)))
        return false;
    const std::shared_ptr<Pool> pool = PoolUnder(m_Person);
    return pool && pool->GetDirtiness() >= Tweaks::POOL_ZEB_DIRTY_LIMIT;
}

// Asks only whether some ladder belongs to the pool's group, not whether the person can reach it.
// PerformPhaseFindLeavePool also tests the way there, so it can still fail after a true from here.
bool ZebPools::CanLeavePool() const
{
    const std::shared_ptr<Pool> pool = PoolUnder(m_Person);
    if (!pool)
        return true;
    // Needs no null check: PoolUnder found a pool, which it can only do through this world.
    const ZebWorld* world = m_Person.GetZebWorld();
    // The placed object's flag of the same name hides the class here.
    const std::shared_ptr<qf::app::House>& house = world->GetHouse();
    // Without a house no ladder can be matched to the pool, so a person in the water counts as
    // unable to leave.
    if (!house)
        return false;
    for (const MapObject* ladder : PoolPlacedOfType(m_Person, OBJECT_POOL_LADDER)) {
        if (house->IsConnectedToPoolGroup(pool, ladder))
            return true;
    }
    return false;
}

// Shows the notice when the person is in a pool without a connected ladder and the save has not
// switched the notice off. Without a save there is nowhere to remember it, so the notice can come
// up at every call.
void ZebPools::CheckForNoLadderTutorial()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Symbol tutorial(TUTORIAL_POOL_NOLADDER);
    if ((save && save->IsTutorialDisabled(tutorial)) || m_Person.CanLeavePool())
        return;
    const std::shared_ptr<MessageBoxDialog> box =
        MessageBox::CreateMessage(Symbol(STRING_SWIMMINGPOOL_NOLADDER_TITLE), Symbol(STRING_SWIMMINGPOOL_NOLADDER_MSG),
                                  Symbol(SOUND_UI_GENERIC_SELECTITEM));
    if (box)
        box->SetNotificationType(kPoolNoticeType);
    // Once per save.
    if (save)
        save->DisableTutorial(tutorial);
}

// Takes a share of the phase's cleaning amount off the pool for the time passed in this call. It
// does nothing for a phase that sets no amount.
void ZebPools::UpdatePoolCleaning(float seconds)
{
    // Build mode pauses only the pool cleaner; other people go on cleaning.
    if (m_Person.IsType(Symbol(OBJECT_POOL_CLEANER))) {
        const IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene();
        if (scene && scene->GetSceneState() == kPoolBuildModeState)
            return;
    }
    const float amount = m_Person.GetZebPhase().LookupExtra<float>("pool_clean_amount", 0.0f);
    const ZebWorld* world = m_Person.GetZebWorld();
    if (amount == 0.0f || !world)
        return;
    // An adult cleans the water in front of it from the side; anyone else
    // the water it stands in.
    const bool fromTheSide = m_Person.IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && m_Person.IsAdult();
    const Tile tile = fromTheSide ? m_Person.GetWalkableTilePositionInFront(1) : m_Person.GetTilePosition();
    const std::shared_ptr<Pool> pool = world->GetPoolAt(tile);
    // The length is a divisor below, so zero has to leave here. It is in milliseconds, the elapsed
    // time in seconds: with an amount of 10 and a length of 5000, a call for 0.5 seconds removes
    // 0.5 * 10 / 5 = 1, and ten such calls remove the full 10.
    if (!pool || m_Person.m_PhaseLength == 0)
        return;
    // Over a whole phase the pool loses the phase's amount.
    pool->CleanByAmount(seconds * amount / (float(m_Person.m_PhaseLength) * 0.001f));
}

// Only chooses the action's target tile; no walking starts here. The person's own position is the
// fallback, so the target is set even outside a pool, when no spot is found or when the spot is
// taken.
void ZebPools::WalkToRandomSpotInPool()
{
    Point3 chosen = m_Person.GetPos();
    ZebWorld* world = m_Person.GetZebWorld();
    if (const std::shared_ptr<Pool> pool = PoolUnder(m_Person)) {
        Point3 found(0.0f, 0.0f, 0.0f);
        ISceneGame* scene = m_Person.GetScene();
        // One attempt only: a spot with somebody on it is dropped, not searched for again.
        if (world->FindWalkableLocationInPool(pool, &m_Person, found) && !(scene && scene->IsZebAt(found, &m_Person)))
            chosen = found;
    }
    if (ActionData* data = m_Person.GetCurrentActionData())
        data->m_ArgTile = WorldToTile(chosen);
}

// Finds the last dry tile before the water on the way to the point. For a path of dry A, dry B,
// water C and water D, the walk back from D stops at B, giving B as edge and C as pool tile. Both
// results are written only when it returns true.
bool ZebPools::FindPoolEdgeSpot(const ZebObject* other, const Point3& point, Tile& poolTile, Tile& edgeTile) const
{
    ZebWorld* world = m_Person.GetZebWorld();
    if (!world || !other)
        return false;
    const std::vector<PathNode> path = world->PathFind(other->GetPos(), point, kPoolEdgePathFlags, &m_Person);
    if (path.empty())
        return false;
    // Backwards from the destination to the other person's own tile; the
    // destination counts as following the water.
    std::vector<Tile> tiles;
    tiles.reserve(path.size() + 1);
    tiles.push_back(other->GetTilePosition());
    for (const PathNode& node : path)
        tiles.push_back(node.m_Tile);
    // These starting values let a dry, walkable destination be its own edge; the pool tile is then
    // the far tile.
    Tile later(kPoolFar, kPoolFar, kPoolFar);
    bool laterIsWater = true;
    for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
        const bool water = PoolIsWater(*world, *it);
        // The walk test is for this person, even if the path is another's. A dry tile that fails
        // it becomes the later tile, so the dry tiles before it are passed over until the path
        // meets water again.
        if (!water && laterIsWater && m_Person.ZebCanWalkTo(TileToWorld(*it))) {
            edgeTile = *it;
            poolTile = later;
            return true;
        }
        later = *it;
        laterIsWater = water;
    }
    // Reached when the path has no dry tile this person can walk to directly before water.
    return false;
}

// Splits the edge between two actions: this person gets the dry tile to stand on, the target the
// water tile next to it.
void ZebPools::PerformPhaseFindDunkSpot()
{
    // Only a person can be dunked: any other target fails.
    ZebObject* target = m_Person.GetZebActionArg1ZebObject();
    ActionData* data = m_Person.GetCurrentActionData();
    Tile poolTile;
    Tile edgeTile;
    if (!target || !data || !FindPoolEdgeSpot(&m_Person, target->GetPos(), poolTile, edgeTile)) {
        m_Person.FailZebPhase(false);
        return;
    }
    // A target without a current action gets no tile, and the phase still succeeds.
    if (ActionData* targetData = target->GetCurrentActionData())
        targetData->m_ArgTile = poolTile;
    data->m_ArgTile = edgeTile;
    // Comes after both tiles are stored, because ending a phase can begin the next one within the
    // same call.
    m_Person.EndZebPhase(false);
}

// The action's tile is both input and result: it comes in as the place to clean and is replaced by
// the dry tile to clean it from. The water tile found with it is not used.
void ZebPools::PerformPhaseFindPoolCleanSpot()
{
    ActionData* data = m_Person.GetCurrentActionData();
    Tile poolTile;
    Tile edgeTile;
    if (!data || !data->m_ArgTile.IsSet() ||
        !FindPoolEdgeSpot(&m_Person, TileToWorld(data->m_ArgTile), poolTile, edgeTile)) {
        m_Person.FailZebPhase(false);
        return;
    }
    data->m_ArgTile = edgeTile;
    m_Person.EndZebPhase(false);
}

// Picks the nearest ladder of this pool's group that the person can get to, and makes the ladder's
// tile the action's target. Outside a pool the phase fails.
void ZebPools::PerformPhaseFindLeavePool()
{
    const std::shared_ptr<Pool> pool = PoolUnder(m_Person);
    const ZebWorld* world = m_Person.GetZebWorld();
    const std::shared_ptr<qf::app::House> house = world ? world->GetHouse() : nullptr;
    ActionData* data = m_Person.GetCurrentActionData();
    if (!pool || !house || !data) {
        m_Person.FailZebPhase(false);
        return;
    }
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    MapObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (MapObject* ladder : PoolPlacedOfType(m_Person, OBJECT_POOL_LADDER)) {
        if (!house->IsConnectedToPoolGroup(pool, ladder))
            continue;
        // Without build mode no ladder has an anchor, so all are skipped and the phase fails.
        const Tile anchor = buildMode ? buildMode->GetPoolsideAnchor(ladder) : Tile::NotSet;
        if (!anchor.IsSet() || !m_Person.ZebCanWalkTo(TileToWorld(anchor)))
            continue;
        // Straight-line distance to the ladder itself; the anchor only decides whether the ladder
        // can be reached.
        const float distance = PoolDistanceSquared(ladder->GetPos(), m_Person.GetPos());
        // The first in the scene's list wins a tie.
        if (!nearest || distance < nearestDistance) {
            nearest = ladder;
            nearestDistance = distance;
        }
    }
    if (!nearest) {
        m_Person.FailZebPhase(false);
        return;
    }
    data->m_ArgTile = nearest->GetTilePosition();
    m_Person.EndZebPhase(false);
}

// ---- the toddler's bath ----

bool ZebPools::IsToddlerFacingLeftInBath() const
{
    if (m_Person.GetCurrentActionID() != Symbol(ACTION_GIVE_TODDLER_BATH))
        return false;
    // The bath is found in two steps: this person's action points to the toddler, and the
    // toddler's own action points to the bath.
    const ZebObject* toddler = m_Person.GetZebActionArg1ZebObject();
    if (!toddler || !toddler->IsType(Symbol(OBJECT_TODDLER)))
        return false;
    const MapObject* bath = toddler->GetZebActionArg1();
    if (!bath)
        return false;
    // The remainder keeps the sign of the difference, hence the added 4 before the second one.
    // Bath 0 and toddler 3 give -3, then 1, which is true; bath 0 and toddler 1 give -1, then 3,
    // which is false.
    const int difference = bath->GetFacing() - Facing::GetFacingDirFromFacingFull(toddler->GetFacing());
    // Quarter turns: a difference of -3 is the same turn as 1.
    return ((difference % 4) + 4) % 4 == 1;
}

// ---- the pee cleaner ----

MapObject* ZebPools::GetPeeCleanerStation() const
{
    const Symbol own = m_Person.GetID();
    if (own.IsEmpty())
        return nullptr;
    // The tie between the two is kept on the station, whose saved value names its cleaner. The
    // first match in the scene's list wins, and a station without a valid record is passed over
    // before its value is read.
    for (MapObject* station : PoolPlacedOfType(m_Person, OBJECT_PEE_CLEANER_STATION)) {
        if (station->HasValidRecord() && Symbol(station->GetPersistentValue("pee_cleaner_id", "")) == own)
            return station;
    }
    return nullptr;
}

// A null station means the person's own one is looked up. Without any station the answer is false.
bool ZebPools::CheckPeeCleanerAtStation(MapObject* station) const
{
    const MapObject* at = station ? station : m_Person.GetPeeCleanerStation();
    return at && m_Person.GetTilePosition() == at->GetTilePosition();
}

// Nothing here is random, and no walking starts: it takes the nearest free puddle on the person's
// storey, occupies it and makes its tile the action's target. On false the target tile is
// unchanged.
bool ZebPools::WalkToRandomPeeCleanerTarget()
{
    ZebWorld* world = m_Person.GetZebWorld();
    ActionData* data = m_Person.GetCurrentActionData();
    std::vector<MapObject*> puddles = PoolPlacedOfType(m_Person, OBJECT_EFFECT_PEEPUDDLE);
    const std::vector<MapObject*> vomit = PoolPlacedOfType(m_Person, OBJECT_EFFECT_VOMITPUDDLE);
    // Pee puddles come first in the joined list, so they win a tie against vomit puddles.
    puddles.insert(puddles.end(), vomit.begin(), vomit.end());
    MapObject* station = m_Person.GetPeeCleanerStation();
    if (!world || !data || puddles.empty() || !station)
        return false;
    Point3 start = m_Person.GetPos();
    if (m_Person.CheckPeeCleanerAtStation(station)) {
        // From the station the cleaner sets out through its exit.
        const int exit = station->GetInterestPointWithType(Symbol(OBJECT_EVENT_EXIT));
        if (exit == -1)
            return false;
        // Paths are measured from the exit point, not from the station's tile where the person
        // still is. If that exit is blocked, no round starts.
        start = station->GetInterestPoint(exit);
        if (!world->IsWorldTileWalkable(WorldToTile(start)))
            return false;
    }
    const int32_t storey = WorldToFloor(m_Person.GetPos().getY());
    // The nearest by the length of its path; the first in the list on ties.
    MapObject* nearest = nullptr;
    size_t nearestSteps = 0;
    for (MapObject* puddle : puddles) {
        // Skipping occupied puddles keeps two cleaners from setting out for the same one.
        if (WorldToFloor(puddle->GetPos().getY()) != storey || puddle->GetOccupantCount() != 0)
            continue;
        // An empty path means the puddle can't be reached. Lengths of 4, 0 and 3 choose the third
        // puddle; without the zero test the unreachable one would win.
        const size_t steps = world->PathFind(start, puddle->GetPos(), kPoolPuddlePathFlags, &m_Person).size();
        if (steps == 0)
            continue;
        if (!nearest || steps < nearestSteps) {
            nearest = puddle;
            nearestSteps = steps;
        }
    }
    // The puddle is occupied before its tile is stored, so a refused claim leaves the action's
    // target alone. PerformPhasePeeCleanerClean releases the claim.
    if (!nearest || !m_Person.SetOccupied(nearest, 0, false))
        return false;
    data->m_ArgTile = nearest->GetTilePosition();
    return true;
}

// Removes every puddle covering the person's tile, not just the one it set out for. With no puddle
// there the phase still ends normally, so it never fails.
void ZebPools::PerformPhasePeeCleanerClean()
{
    std::vector<MapObject*> covering;
    if (const IPlacedObjectScene* scene = m_Person.GetPlacedObjectScene())
        scene->GetObjectsWithFlagsAt(
m_Person.GetTilePosition(), 0, 0, covering, false);
    std::vector<qf::Ref<MapObject>> puddles;
    for (MapObject* object : covering) {
        if (object && PoolIsPuddle(*object))
            puddles.emplace_back(object);
    }
    ZebWorld* world = m_Person.GetZebWorld();
    for (const qf::Ref<MapObject>& puddle : puddles) {
        // Gives up the claim made when the puddle was chosen, before the puddle itself goes.
        m_Person.ReleaseOccupiedObject(puddle.get());
        if (world && puddle->HasValidRecord())
            world->RemoveObject(puddle->GetRecord());
        puddle->FlagForDestroy();
    }
    m_Person.EndZebPhase(false);
}

// Prepares the way back: it occupies the station's entry point and makes the station the action's
// first argument. Heights are cut to whole units, so 3.2 and 3.9 count as the same, 2.9 and 3.1 do
// not.
void ZebPools::PerformPhaseStartReturnToPeeCleanerStation()
{
    MapObject* station = m_Person.GetPeeCleanerStation();
    ActionData* data = m_Person.GetCurrentActionData();
    // Heights compared in whole units.
    const bool sameHeight = station && std::trunc(m_Person.GetPos().getY()) == std::trunc(station->GetPos().getY());
    const int entry = station ? PoolStationEntry(*station) : -1;
    // Without an entry point nothing would ever end the phase.
    if (!station || !data || m_Person.CheckPeeCleanerAtStation(station) || !sameHeight || entry == -1) {
        // Being at the station already is a failure too, as there is no way back to prepare.
        m_Person.FailZebPhase(false);
        return;
    }
    m_Person.SetOccupied(station, entry, false);
    data->m_Arg1 = station;
    m_Person.EndZebPhase(false);
}

void ZebPools::PerformPhaseCheckPeeCleanerAtStation()
{
    if (m_Person.CheckPeeCleanerAtStation(nullptr))
        m_Person.EndZebPhase(false);
    else
        m_Person.FailZebPhase(false);
}

// Compares with the tile of the entry point, while CheckPeeCleanerAtStation compares with the
// station's own tile.
void ZebPools::PerformPhaseCheckPeeCleanerInFrontOfStation()
{
    const MapObject* station = m_Person.GetPeeCleanerStation();
    // A missing station also gives -1, so the single test below covers both cases and keeps the
    // null station from being used.
    const int entry = station ? PoolStationEntry(*station) : -1;
    // Without a station or its entry point nothing would ever end the phase.
    if (entry != -1 && m_Person.GetTilePosition() == WorldToTile(station->GetInterestPoint(entry)))
        m_Person.EndZebPhase(false);
    else
        m_Person.FailZebPhase(false);
}

// ---- stairs ----

void ZebPools::PerformPhaseUseStairs()
{
    ActionData* data = m_Person.GetCurrentActionData();
    const qf::Ref<MapObject> stairs = data ? data->m_Arg1 : qf::Ref<MapObject>();
    // The only quiet failure among these phases: the action has no stairs to use.
    if (!stairs) {
        m_Person.FailZebPhase(true);
        return;
    }
    const std::vector<MapObject::ExitTile> exits = stairs->GetUsableExitsFrom(m_Person.GetTilePosition(), &m_Person);
    if (exits.empty()) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The default has to be stored in the action, not just used here: PerformPhaseUseStairsEnd
    // reads the same tile to lower the count and place the person.
    if (!data->m_ArgTile.IsSet())
        data->m_ArgTile = exits.front().m_Tile;
    const MapObject::ExitTile* chosen = nullptr;
    for (const MapObject::ExitTile& exit : exits) {
        if (exit.m_Tile == data->m_ArgTile) {
            chosen = &exit;
            break;
        }
    }
    // Fails for a tile that is no usable exit or has no animation. All failures come before the
    // count is raised, so a failed start leaves no use counted on the tile.
    if (!chosen || chosen->m_Anim.IsEmpty()) {
        m_Person.FailZebPhase(false);
        return;
    }
    const MapObject::ExitTile exit = *chosen;
    m_Person.SetFacingFromInterestPoint(stairs.get());
    // Paired with the lowering in PerformPhaseUseStairsEnd, which relies on the action's tile
    // staying the same in between.
    if (ZebWorld* world = m_Person.GetZebWorld())
        PoolStepStairCount(*world, exit.m_Tile, true);
    m_Person.ZebFeedback(exit.m_Anim, TimeValue(TimeValue::NotSet, Denomination::kMilliseconds));
    // Fetched again instead of reusing the earlier pointer, so the support animation goes by the
    // action as it stands after the feedback call.
    const ActionData* after = m_Person.GetCurrentActionData();
    if (!exit.m_SupportAnim.IsEmpty() && after && after->m_Arg1 && stairs->GetModel())
        m_Person.SetSupportModel(stairs->GetModel(), exit.m_SupportAnim, Model::SUPPORT_END_START,
                        Model::SUPPORT_ON_END_APART);
}

// The counterpart of PerformPhaseUseStairs: frees the count on the exit tile, then puts the person
// there with the exit's facing. On success it does not end the phase itself.
void ZebPools::PerformPhaseUseStairsEnd()
{
    ActionData* data = m_Person.GetCurrentActionData();
    if (!data)
        return;
    const Tile tile = data->m_ArgTile;
    // Lowered before the exit is looked up, so the count is given back even when the phase fails
    // below.
    if (ZebWorld* world = m_Person.GetZebWorld())
        PoolStepStairCount(*world, tile, false);
    const qf::Ref<MapObject> stairs = data->m_Arg1;
    // With the stairs gone the count is 0, the loop is skipped and the phase fails.
    const int count = stairs ? stairs->GetInterestPointCount() : 0;
    for (int i = 0; i < count; ++i) {
        if (stairs->GetInterestPointType(i) == Symbol(STAIR_EXIT) &&
            WorldToTile(stairs->GetInterestPoint(i)) == tile) {
            m_Person.Reposition(TileToWorld(tile), stairs->GetInterestPointFacing(i));
            return;
        }
    }
    m_Person.FailZebPhase(false);
}

// ---- the set-up of these kinds ----

void ZebPools::BeginPoolPhase(const Phase& phase)
{
    // Of these kinds only the stairs can leave the phase running after set-up; the others end or
    // fail it before they return.
    switch (int(phase.GetID())) {
    case PHASE_USE_STAIRS:
        PerformPhaseUseStairs();
        return;
    case PHASE_FINDDUNKSPOT:
        PerformPhaseFindDunkSpot();
        return;
    case PHASE_FINDPOOLCLEANSPOT:
        PerformPhaseFindPoolCleanSpot();
        return;
    case PHASE_FINDLEAVEPOOL:
        PerformPhaseFindLeavePool();
        return;
    case PHASE_PEE_CLEANER_CLEAN:
        PerformPhasePeeCleanerClean();
        return;
    case PHASE_START_RETURN_TO_PEE_CLEANER_STATION:
        PerformPhaseStartReturnToPeeCleanerStation();
        return;
    case PHASE_CHECK_PEE_CLEANER_AT_STATION:
        PerformPhaseCheckPeeCleanerAtStation();
        return;
    case PHASE_CHECK_PEE_CLEANER_IN_FRONT_OF_STATION:
        PerformPhaseCheckPeeCleanerInFrontOfStation();
        return;
    default:
        // An unknown kind fails at once, since nothing would have been started that could end it.
        m_Person.FailZebPhase(false);
        return;
    }
}

// ---- The person's pool and stairs operations ----

bool ZebObject::CanSwim() const { return m_Pools->CanSwim(); }

bool ZebObject::PoolIsTooDirty() const { return m_Pools->PoolIsTooDirty(); }

// The pool code itself calls this and the two station checks through the person, so such a call
// passes through here and back into the same object.
bool ZebObject::CanLeavePool() const { return m_Pools->CanLeavePool(); }

void ZebObject::CheckForNoLadderTutorial() { m_Pools->CheckForNoLadderTutorial(); }

void ZebObject::UpdatePoolCleaning(float seconds) { m_Pools->UpdatePoolCleaning(seconds); }

void ZebObject::WalkToRandomSpotInPool() { m_Pools->WalkToRandomSpotInPool(); }

bool ZebObject::WalkToRandomPeeCleanerTarget() { return m_Pools->WalkToRandomPeeCleanerTarget(); }

bool ZebObject::IsToddlerFacingLeftInBath() const { return m_Pools->IsToddlerFacingLeftInBath(); }

MapObject* ZebObject::GetPeeCleanerStation() const { return m_Pools->GetPeeCleanerStation(); }

bool ZebObject::CheckPeeCleanerAtStation(MapObject* station) const
{
    return m_Pools->CheckPeeCleanerAtStation(station);
}

// The end of the stairs has no case in BeginPoolPhase; it is reached through the person instead.
void ZebObject::PerformPhaseUseStairsEnd() { m_Pools->PerformPhaseUseStairsEnd(); }

} // namespace qf::app
