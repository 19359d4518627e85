// The search phases: before a walk or an interaction they look for a spot, a
// seat, an object or another person and leave what they found in the current
// action's arguments, where the phases that follow read it.
#include "people/live/ZebSearchPhases.h"

#include "people/live/ZebObject.h"
#include "people/live/ZebPhaseMachine.h"

#include "buildmode/Footprint.h"
#include "buildmode/IBuildMode.h"
#include "definitions/Action.h"
#include "game/ISceneGame.h"
#include "house/live/House.h"
#include "people/live/ActionData.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;

// The square of tiles around the person that the lake lot's hiding search
// covers.
constexpr int32_t kSearchLakeHidingTiles = 20;
// The rings of tiles around a speaker on which a listener may stand, and
// the tile bits that rule a tile out: people standing on it (the 3-bit
// count) and an object's footprint.
constexpr int kSearchSpeechInnerRing = 2;
constexpr int kSearchSpeechOuterRing = 5;
constexpr int kSearchSpeechForbidden = 0x7080;
// A candidate adult whose position is this close (by the sum of the x and z
// differences) scores one more.
constexpr float kSearchAdultNearby = 5.0f;
constexpr int kSearchAdultScoreKin = 3;
constexpr int kSearchAdultScoreOther = 2;
// Where a carried person is put down: tiles in front of it.
constexpr int kSearchDropSpotTiles = 2;
// Without a spot in the room, the walk there and what it was for are
// skipped with the search: three phases in all.
constexpr int kSearchSkippedWithoutRoomSpot = 3;

// The running entry the search writes into and what it read when its phase
// began; the mark tells whether that phase still stands after the search
// has called out (a chooser or another person may have failed it, jumped
// or ended the action meanwhile).
struct SearchContext {
    std::shared_ptr<ActionData> m_Data;
    qf::Ref<MapObject> m_Target;
    int32_t m_PhaseIndex = 0;
    int32_t m_ChainCount = 0;
};

bool SearchTakeContext(const ZebObject& person, SearchContext& context)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    if (queue.empty() || !queue.front() || !queue.front()->m_Action)
        return false;
    context.m_Data = queue.front();
    context.m_Target = context.m_Data->m_Arg1;
    context.m_PhaseIndex = context.m_Data->m_PhaseIndex;
    context.m_ChainCount = person.GetPhaseMachine().GetChainCount();
    return true;
}

bool SearchActionIsCurrent(const ZebObject& person, const SearchContext& context)
{
    const ZebObject::ActionQueue& queue = person.GetActionQueue();
    return !queue.empty() && queue.front() == context.m_Data;
}

// The search's own phase is still the running one: same action, same index,
// no phase begun since, neither ended nor failed.
bool SearchPhaseStands(const ZebObject& person, const SearchContext& context)
{
    return SearchActionIsCurrent(person, context) && context.m_Data->m_PhaseIndex == context.m_PhaseIndex &&
           person.GetPhaseMachine().GetChainCount() == context.m_ChainCount && person.m_AbstractPhaseResult == 0;
}

// Ends the search's phase unless what it called has already settled it.
void SearchEnd(ZebObject& person, const SearchContext& context)
{
    if (SearchPhaseStands(person, context))
        person.EndZebPhase(false);
}

// Ends phases of the search's action, one at a time, while the action is
// current, has not failed and its index is below `stop` (and within the
// action); at most `limit` of them.
void SearchSkipPhases(ZebObject& person, const SearchContext& context, int32_t stop, int limit)
{
    const int32_t count = context.m_Data->m_Action->GetPhaseCount();
    for (int ended = 0; ended < limit; ++ended) {
        const int32_t index = context.m_Data->m_PhaseIndex;
        if (!SearchActionIsCurrent(person, context) || person.m_AbstractPhaseResult == 2 || index < 0 ||
            index >= count || index >= stop)
            return;
        person.EndZebPhase(false);
    }
}

Tile SearchTileOf(const Point3& point) { return WorldToTile(point); }

// Continues the action at the phase the search's label names. A label that
// only the search itself carries would begin the same search again and
// again: it counts as none.
bool SearchJumpToLabel(ZebObject& person, const SearchContext& context, const Symbol& label)
{
    if (label.IsEmpty())
        return false;
    const Action& action = *context.m_Data->m_Action;
    bool elsewhere = false;
    for (int32_t index = 0; index < action.GetPhaseCount() && !elsewhere; ++index)
        elsewhere = index != context.m_PhaseIndex && action.GetPhase(index).GetLabel() == label;
    return elsewhere && person.JumpToLabeledPhase(label);
}

// ---- random spots and objects ----

void SearchRandomSpot(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    if (phase.ChooseRandomOutside()) {
        person.WalkToRandomSpotOutside();
    } else if (phase.ChooseRandomCloseBy()) {
        person.WalkToRandomSpotCloseBy();
    } else if (phase.ChooseRandomInRoom()) {
        person.WalkToRandomSpotInRoom();
    } else if (phase.ChooseRandomInPool()) {
        person.WalkToRandomSpotInPool();
    } else if (phase.ChooseRandomPeeCleanerTarget()) {
        if (!person.WalkToRandomPeeCleanerTarget()) {
            person.FailZebPhase(false);
            return;
        }
    } else {
        person.WalkToRandomSpotNearHouse(phase.LookupExtra<bool>("leave_room", false),
                                         phase.LookupExtra<bool>("teleport_if_needed", false));
    }
    // The outside and near-the-house choosers fail the phase themselves when
    // no spot exists; ending it again would end a phase that is not theirs.
    SearchEnd(person, context);
}

void SearchRandomObject(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    const Symbol type = phase.LookupExtra<Symbol>("autonomy_object", Symbol());
    if (type.IsEmpty()) {
        person.FailZebPhase(false);
        return;
    }
    MapObject* found = nullptr;
    if (type == Symbol("OBJECT_INTERACTIVE")) {
        ISceneGame* scene = person.GetScene();
        found = scene ? scene->FindRandomObjectForGhostHunt(&person) : nullptr;
    } else if (context.m_Target && context.m_Target->IsType(type)) {
        found = context.m_Target.get();
    } else if (IPlacedObjectScene* placed = person.GetPlacedObjectScene()) {
        found = placed->FindRandomObjectByType(type);
    }
    if (!found) {
        person.FailZebPhase(false);
        return;
    }
    context.m_Data->m_Arg1 = found;
    person.EndZebPhase(false);
}

// ---- objects ----

void SearchObject(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    const IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    MapObject* found = placed ? placed->FindObjectByTypeNearest(phase.GetObjectType(), person.GetPos(), false) : nullptr;
    if (!found) {
        person.FailZebPhase(true);
        return;
    }
    if (found->IsType(Symbol(OBJECT_ABSTRACT_ZEB)) || found->IsType(Symbol(OBJECT_ABSTRACT_PET))) {
        const ZebObject* other = dynamic_cast<const ZebObject*>(found);
        if (other && other->IsBusy()) {
            person.FailZebPhase(false);
            return;
        }
    }
    ActionData& data = *context.m_Data;
    // The previous target is kept for a later swap back.
    if (MapObject* previous = context.m_Target.get()) {
        if (previous->HasObjectFlag(MapObject::ObjectZeb)) {
            data.m_Arg4 = previous->GetID();
            data.m_Arg6 = 0;
        } else {
            data.m_Arg6 = previous->GetRecord().GetSaveID();
            data.m_Arg4 = Symbol();
        }
    }
    data.m_Arg1 = found;
    person.EndZebPhase(false);
}

// ---- seats ----

// Some interest point of the object lies exactly at the point's x and z.
bool SearchHasInterestPointAt(const MapObject& object, const Point3& point)
{
    for (int index = 0; index < object.GetInterestPointCount(); ++index) {
        const Point3 at = object.GetInterestPoint(index);
        if (at.getX() == point.getX() && at.getZ() == point.getZ())
            return true;
    }
    return false;
}

// A chair faces the game table across its front tile and stands where the
// table has no interest point of its own.
bool SearchChairServesTable(const MapObject* chair, const MapObject* table)
{
    return chair && chair->IsType(Symbol(OBJECT_ABSTRACT_CHAIR)) &&
           chair->GetObjectInfront(Symbol(OBJECT_ABSTRACT_GAME_TABLE)) == table &&
           !SearchHasInterestPointAt(*table, chair->GetPos());
}

void SearchBoardGameSeat(ZebObject& person, const SearchContext& context)
{
    MapObject* table = context.m_Target.get();
    if (!table) {
        person.FailZebPhase(false);
        return;
    }
    MapObject* chair = nullptr;
    if (MapObject* seated = person.GetPostureObject(); SearchChairServesTable(seated, table)) {
        chair = seated;
    } else if (const IPlacedObjectScene* placed = person.GetPlacedObjectScene()) {
        std::vector<MapObject*> chairs;
        placed->FindObjectsByType(Symbol(OBJECT_ABSTRACT_CHAIR), chairs);
        for (MapObject* candidate : chairs) {
            if (candidate && candidate->CanOccupy() && SearchChairServesTable(candidate, table)) {
                chair = candidate;
                break;
            }
        }
    }
    if (!chair) {
        person.FailZebPhase(false);
        return;
    }
    context.m_Data->m_Arg6 = table->GetRecord().GetSaveID();
    context.m_Data->m_Arg1 = chair;
    person.EndZebPhase(false);
}

// The placeholder that stands for the dinner benchtop in front of the seat:
// a record in the house, its object in the scene and the house, held by the
// person until it releases it.
void SearchPlaceBenchtopPlaceholder(ZebObject& person, const Tile& tile)
{
    ZebWorld* world = person.GetZebWorld();
    ISceneGame* scene = person.GetScene();
    if (!world || !scene)
        return;
    const Symbol type(OBJECT_BENCHTOP_PLACEHOLDER);
    const ObjectRecord record = world->AddObject(type, tile, 0);
    MapObject* placeholder = scene->CreateObjectOnWorldTile(type, tile, 0, Symbol(), record, false);
    if (!placeholder) {
        // No object stands for the record: the save must not keep it.
        world->RemoveObject(record);
        return;
    }
    if (const std::shared_ptr<House>& house = world->GetHouse())
        house->AddObject(placeholder);
    if (IBuildMode* buildMode = IBuildMode::GetCurrent())
        buildMode->ClearValidState(placeholder);
    person.SetOccupied(placeholder, -1, false);
}

void SearchSeat(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    const Symbol actionId = context.m_Data->m_Action->GetID();
    if (actionId == Symbol(ACTION_PLAYCHESS) || actionId == Symbol(ACTION_PLAY_BATTLESHIP)) {
        SearchBoardGameSeat(person, context);
        return;
    }
    ISceneGame* scene = person.GetScene();
    const Symbol chairType = phase.LookupExtra<Symbol>("chair_type", Symbol());
    const Symbol tableType = phase.LookupExtra<Symbol>("table_type", Symbol());
    MapObject* seat = nullptr;
    if (scene) {
        seat = phase.GetClosest()
                   ? scene->FindSitObjectClosest(&person, person.GetPos(), phase.GetNeedTable(), chairType, tableType)
                   : scene->FindSitObject(&person, phase.GetNeedTable(), chairType, tableType);
    }
    if (!seat) {
        // The search's own label names where the action goes on without one.
        if (!SearchJumpToLabel(person, context, phase.GetLabel()))
            person.FailZebPhase(false);
        return;
    }
    Tile benchtop = Tile::NotSet;
    if (phase.GetNeedTable() && scene->GetChairDinnerBenchtop(seat, benchtop))
        SearchPlaceBenchtopPlaceholder(person, benchtop);
    const MapObject* previous = context.m_Target.get();
    context.m_Data->m_Arg4 = previous ? previous->GetType() : Symbol();
    context.m_Data->m_Arg1 = seat;
    SearchEnd(person, context);
}

// ---- glasses ----

void SearchGlass(ZebObject& person, const SearchContext& context)
{
    const int wanted = person.IsType(Symbol(OBJECT_SPECIAL_ZEB)) ? person.GetFacing()
                                                                 : Facing::ReverseFacing(person.GetFacing());
    std::vector<MapObject*> glasses;
    if (const IPlacedObjectScene* placed = person.GetPlacedObjectScene())
        placed->FindObjectsByType(Symbol(OBJECT_COCKTAIL_GLASS), glasses);
    MapObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (MapObject* glass : glasses) {
        if (!glass || glass->GetFacing() != wanted)
            continue;
        const float dx = glass->GetPos().getX() - person.GetPos().getX();
        const float dy = glass->GetPos().getY() - person.GetPos().getY();
        const float dz = glass->GetPos().getZ() - person.GetPos().getZ();
        const float distance = dx * dx + dy * dy + dz * dz;
        if (distance < best) {
            best = distance;
            nearest = glass;
        }
    }
    // Found or not, the target is what the search saw.
    context.m_Data->m_Arg1 = nearest;
    person.EndZebPhase(false);
}

// ---- hiding places and spots in a room ----

void SearchHidingPlace(ZebObject& person, const SearchContext& context)
{
    const ZebWorld* world = person.GetZebWorld();
    Point3 point(0.0f);
    bool found = false;
    if (world && world->GetHouseID() == Symbol(LAKE)) {
        found = world->FindWalkableLocationInFootprint(
            &person, Footprint::CreateCentered(person.GetTilePosition(), kSearchLakeHidingTiles), point, false);
    } else if (world) {
        const std::shared_ptr<Room> own = person.GetRoom();
        std::shared_ptr<Room> room = world->FindRandomOtherRoom(own);
        if (!room)
            room = own;
        found = world->FindWalkableLocationInRoom(room, &person, point);
    }
    if (found) {
        context.m_Data->m_ArgTile = SearchTileOf(point);
        person.EndZebPhase(false);
        return;
    }
    // Nowhere to hide: the walk there is skipped and the person hides where
    // it stands, at the action's hide-posture phase. Without one the
    // remaining phases are skipped, which ends the action.
    const Action& action = *context.m_Data->m_Action;
    const int32_t count = action.GetPhaseCount();
    int32_t hide = count;
    for (int32_t index = context.m_PhaseIndex + 1; index >= 0 && index < count; ++index) {
        if (action.GetPhase(index).GetID() == Symbol(PHASE_POSTURE_HIDE)) {
            hide = index;
            break;
        }
    }
    SearchSkipPhases(person, context, hide, count + 1);
}

void SearchSpotInRoom(ZebObject& person, const SearchContext& context)
{
    const ZebWorld* world = person.GetZebWorld();
    const std::shared_ptr<Room> room = context.m_Target ? context.m_Target->GetRoom() : person.GetRoom();
    Point3 point(0.0f);
    if (world && world->FindWalkableLocationInRoom(room, &person, point)) {
        context.m_Data->m_ArgTile = SearchTileOf(point);
        person.EndZebPhase(false);
        return;
    }
    SearchSkipPhases(person, context, std::numeric_limits<int32_t>::max(), kSearchSkippedWithoutRoomSpot);
}

// ---- people ----

void SearchZeb(ZebObject& person, const SearchContext& context)
{
    const IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    const std::vector<IZebObject*> people = placed ? placed->GetActiveZebObjects() : std::vector<IZebObject*>();
    // The first of the scene's people, the searching person included.
    for (IZebObject* entry : people) {
        if (ZebObject* first = entry ? entry->ToZebObject() : nullptr) {
            context.m_Data->m_Arg1 = first;
            person.EndZebPhase(false);
            return;
        }
    }
    person.FailZebPhase(false);
}

bool SearchIsKin(ZebObject& person, const ZebObject& candidate)
{
    ZebRecord* record = person.GetZebRecord();
    const Symbol id = candidate.GetID();
    return record && record->HasRelationship(id) &&
           record->GetRelationship(id).GetRelationshipState() == Symbol(RELATIONSHIP_KIN);
}

bool SearchIsAdultCandidate(const ZebObject& candidate, bool acceptTweens)
{
    if (candidate.IsType(Symbol(OBJECT_ABSTRACT_ZEB)) && candidate.GetZebRecord() &&
        candidate.GetZebRecord()->IsAdult())
        return true;
    return acceptTweens && candidate.IsType(Symbol(OBJECT_TWEEN));
}

int SearchAdultScore(ZebObject& person, const ZebObject& candidate)
{
    int score = SearchIsKin(person, candidate) ? kSearchAdultScoreKin : kSearchAdultScoreOther;
    const float along = (person.GetPos().getX() - candidate.GetPos().getX()) +
                        (person.GetPos().getZ() - candidate.GetPos().getZ());
    if (std::fabs(along) < kSearchAdultNearby)
        ++score;
    return score;
}

void SearchAdult(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    const IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    const std::vector<IZebObject*> people = placed ? placed->GetActiveZebObjects() : std::vector<IZebObject*>();
    const bool acceptTweens = phase.LookupExtra<bool>("accept_tweens", false);
    qf::Ref<ZebObject> adult;
    int best = 0;
    for (IZebObject* entry : people) {
        ZebObject* candidate = entry ? entry->ToZebObject() : nullptr;
        if (!candidate || !SearchIsAdultCandidate(*candidate, acceptTweens) || candidate->IsBusy())
            continue;
        const int score = SearchAdultScore(person, *candidate);
        if (score > best) {
            best = score;
            adult = candidate;
        }
    }
    MapObject* target = context.m_Target.get();
    // The adult is told the target's save id, so the action needs one.
    if (!adult || !target) {
        person.FailZebPhase(false);
        return;
    }
    Tile tile = Tile::NotSet;
    if (!context.m_Data->m_Action->IsType(Symbol(ACTION_TODDLER_HAVEBATH))) {
        // The adult serves from the spot beside the one the person holds.
        const int point = target->GetClosestInterestPointForPartner(&person, adult.get());
        if (point < 0) {
            person.FailZebPhase(false);
            return;
        }
        tile = SearchTileOf(target->GetInterestPoint(point));
    }
    adult->QueueZebAction(phase.GetInjectAction(), &person, tile, Symbol(), target->GetRecord().GetSaveID());
    // The adult may have begun the action at once and, failing it, failed
    // this person's phase too.
    if (!SearchPhaseStands(person, context))
        return;
    context.m_Data->m_Arg4 = adult->GetID();
    person.EndZebPhase(false);
}

// ---- TVs and dance floors ----

void SearchSitFloorTV(ZebObject& person, const SearchContext& context)
{
    ISceneGame* scene = person.GetScene();
    MapObject* tv = context.m_Target.get();
    Tile tile = Tile::NotSet;
    if (!scene || !tv || !scene->FindSitFloorTV(&person, tv, tile)) {
        person.FailZebPhase(false);
        return;
    }
    person.SetOccupied(tv, -1, false);
    context.m_Data->m_ArgTile = tile;
    SearchEnd(person, context);
}

void SearchSitObjectTV(ZebObject& person, const SearchContext& context, const Phase& phase)
{
    ISceneGame* scene = person.GetScene();
    MapObject* tv = context.m_Target.get();
    MapObject* seat = scene ? scene->FindSitObjectTV(&person, tv) : nullptr;
    if (!seat) {
        if (!SearchJumpToLabel(person, context, phase.GetLabel()))
            person.FailZebPhase(false);
        return;
    }
    if (!tv) {
        person.FailZebPhase(false);
        return;
    }
    person.SetOccupied(tv, -1, false);
    context.m_Data->m_Arg1 = seat;
    SearchEnd(person, context);
}

void SearchDanceFloorRadio(ZebObject& person, const SearchContext& context)
{
    ISceneGame* scene = person.GetScene();
    MapObject* radio = context.m_Target.get();
    Tile tile = Tile::NotSet;
    if (!scene || !radio || !scene->FindRandomDancePosInRoom(&person, radio, tile)) {
        person.FailZebPhase(false);
        return;
    }
    person.SetOccupied(radio, -1, false);
    context.m_Data->m_ArgTile = tile;
    SearchEnd(person, context);
}

// ---- drop and walk-to spots ----

void SearchDropSpotInFront(ZebObject& person, const SearchContext& context)
{
    const ZebObject* carried = context.m_Target ? context.m_Target->ToZebObject() : nullptr;
    if (!carried) {
        person.FailZebPhase(false);
        return;
    }
    context.m_Data->m_ArgTile = SearchTileOf(carried->GetWalkablePositionInFront(kSearchDropSpotTiles));
    person.EndZebPhase(false);
}

void SearchWalkToSpot(ZebObject& person, const SearchContext& context)
{
    const Action& action = *context.m_Data->m_Action;
    const Symbol actionId = action.GetID();
    MapObject* target = context.m_Target.get();
    const ZebObject* other = target ? target->ToZebObject() : nullptr;
    // The other person is busy with something of its own (a toddler in its
    // bath, a tween at play).
    const bool otherHasTarget = other && other->GetZebActionArg1();
    Point3 spot(0.0f);
    if (actionId == Symbol(ACTION_GIVE_TODDLER_BATH)) {
        if (!otherHasTarget) {
            person.FailZebPhase(false);
            return;
        }
        spot = other->GetPositionBeside(!other->IsToddlerFacingLeftInBath(), 1);
    } else if (actionId == Symbol(ACTION_DOG_PLAY_TWEEN)) {
        if (!otherHasTarget) {
            person.FailZebPhase(false);
            return;
        }
        spot = other->GetWalkablePositionInFront(1);
    } else if (action.IsType(Symbol(ACTION_WATCH_SPEECH))) {
        const ZebWorld* world = person.GetZebWorld();
        // Without a free tile around the speaker there is nowhere to watch
        // from.
        if (!target || !world ||
            !world->FindWalkableLocationNearby(target->GetPos(), kSearchSpeechInnerRing, kSearchSpeechOuterRing, 0,
                                               kSearchSpeechForbidden, spot)) {
            person.FailZebPhase(false);
            return;
        }
    } else {
        // Any other action has no spot to find: the phase keeps running.
        return;
    }
    context.m_Data->m_ArgTile = SearchTileOf(spot);
    person.EndZebPhase(false);
}

} // namespace

void ZebSearchPhases::Begin(const Phase& phase)
{
    SearchContext context;
    if (!SearchTakeContext(m_Person, context))
        return;
    switch (int(phase.GetID())) {
    case PHASE_CHOOSE_RANDOMSPOT:
        SearchRandomSpot(m_Person, context, phase);
        return;
    case PHASE_CHOOSE_RANDOMOBJECT:
        SearchRandomObject(m_Person, context, phase);
        return;
    case PHASE_FINDOBJECT:
        SearchObject(m_Person, context, phase);
        return;
    case PHASE_FINDSEAT:
        SearchSeat(m_Person, context, phase);
        return;
    case PHASE_FINDGLASS:
        SearchGlass(m_Person, context);
        return;
    case PHASE_FINDHIDINGPLACE:
        SearchHidingPlace(m_Person, context);
        return;
    case PHASE_FINDADULT:
        SearchAdult(m_Person, context, phase);
        return;
    case PHASE_FINDZEB:
        SearchZeb(m_Person, context);
        return;
    case PHASE_FINDSITFLOORTV:
        SearchSitFloorTV(m_Person, context);
        return;
    case PHASE_FINDSITOBJECTTV:
        SearchSitObjectTV(m_Person, context, phase);
        return;
    case PHASE_FINDDANCEFLOORRADIO:
        SearchDanceFloorRadio(m_Person, context);
        return;
    case PHASE_FINDSPOTINROOM:
        SearchSpotInRoom(m_Person, context);
        return;
    case PHASE_FINDDROPSPOTINFRONT:
        SearchDropSpotInFront(m_Person, context);
        return;
    case PHASE_FINDWALKTOSPOT:
        SearchWalkToSpot(m_Person, context);
        return;
    default:
        m_Person.FailZebPhase(false);
        return;
    }
}

} // namespace qf::app
