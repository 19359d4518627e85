// What a tap on a placed object offers: the circular menu of the actions its
// type has that the person, the object's state and the player's progress
// allow, with each entry's time, experience, motive and lock; and the
// object's answers to finished actions, animation triggers and pet calls.
#include "world/live/MapObject.h"

#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "data/Meal.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/IObjectType.h"
#include "goals/Hobby.h"
#include "qf/Format.h"
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "definitions/ActionFactory.h"
#include "people/IZebObject.h"
#include "qf/RefCounted.h"
#include "savegame/HouseRecord.h"
#include "save/ISaveGame.h"
#include "savegame/ObjectType.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "sound/MusicManager.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PlantBehaviour.h"
#include "world/live/PlantMonsterBehaviour.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "microedition/m3g/Node.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "game/IAppEngine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace qf::app {
namespace {

// Names the menu and trigger code compares against, built once and reached through MenuNames().
// They are gathered here so that each tap compares ready-made symbols and does not build them from
// text again.
struct MenuSymbols {
    Symbol Cat { "OBJECT_ABSTRACT_CAT" };
    Symbol Dog { "OBJECT_ABSTRACT_DOG" };
    Symbol CallOverCat { "ACTION_CALL_OVER_CAT" };
    Symbol CallOverDog { "ACTION_CALL_OVER_DOG" };
    Symbol NpcHouse { "OBJECT_ABSTRACT_NPC_HOUSE" };
    Symbol Car { "OBJECT_ABSTRACT_CAR" };
    Symbol StringHouse { "STRING_HOUSE" };
    Symbol StringRelocateCar { "STRING_ACTION_RELOCATE_CAR" };
    Symbol StringJoinIn { "STRING_JOIN_IN_ACTION" };
    Symbol SearchForGhosts { "ACTION_SEARCHFORGHOSTS" };
    Symbol TurnAutoRemote { "ACTION_TURNAUTO_REMOTE" };
    Symbol TurnOnRemote { "ACTION_TURNON_REMOTE" };
    Symbol TurnOffRemote { "ACTION_TURNOFF_REMOTE" };
    Symbol Extinguish { "ACTION_ABSTRACT_EXTINGUISH" };
    Symbol Child { "OBJECT_ABSTRACT_CHILD" };
    Symbol SwitchToComedy { "ACTION_SWITCHTOCOMEDY" };
    Symbol SwitchToAction { "ACTION_SWITCHTOACTION" };
    Symbol ChannelComedy { "TV_CHANNEL_COMEDY" };
    Symbol ChannelAction { "TV_CHANNEL_ACTION" };
    Symbol Meet { "ACTION_MEET" };
    Symbol WalkTo { "ACTION_WALKTO" };
    Symbol SitChair { "ACTION_SIT_CHAIR" };
    Symbol SitCouch { "ACTION_SIT_COUCH" };
    Symbol SitBed { "ACTION_SIT_BED" };
    Symbol RelaxCouch { "ACTION_RELAX_COUCH" };
    Symbol RelaxBed { "ACTION_RELAX_BED" };
    Symbol PostureSittingChair { "POSTURE_SITTING_CHAIR" };
    Symbol PostureSittingBed { "POSTURE_SITTING_BED" };
    Symbol PostureRelaxing { "POSTURE_RELAXING" };
    Symbol PostureLyingBed { "POSTURE_LYING_BED" };
    Symbol Open { "ACTION_OPEN" };
    Symbol AdoptBaby { "ACTION_ADOPTBABY" };
    Symbol Spouse { "RELATIONSHIP_SPOUSE" };
    Symbol RunToMap { "ACTION_RUNTOMAP" };
    Symbol Politician { "CAREER_POLITICIAN" };
    Symbol Admire { "ACTION_ADMIRE" };
    Symbol Easel { "OBJECT_EASEL" };
    Symbol Cook { "ACTION_COOK" };
    Symbol Pots { "OBJECT_POTS" };
    Symbol Plant { "ACTION_PLANT" };
    Symbol MakeMeal { "ACTION_MAKEMEAL" };
    Symbol Stargaze { "ACTION_STARGAZE" };
    Symbol Cloudwatch { "ACTION_CLOUDWATCH" };
    Symbol Cleanup { "ACTION_CLEANUP" };
    Symbol Trashcan01 { "OBJECT_TRASHCAN_01" };
    Symbol KickOver { "ACTION_KICKOVER" };
    Symbol QuitJob { "ACTION_QUITJOB" };
    Symbol Visit { "ACTION_VISIT" };
    Symbol FillBowl { "ACTION_FILL_BOWL" };
    Symbol Bowl { "OBJECT_ABSTRACT_BOWL" };
    Symbol ThrowFrisbee { "ACTION_THROW_FRISBEE" };
    Symbol DressupNormal { "ACTION_DRESSUP_NORMAL" };
    Symbol Dressup { "ACTION_DRESSUP" };
    Symbol PhaseSingleAnim { "PHASE_SINGLEANIM" };
    Symbol Foosball { "ACTION_PLAY_FOOSBALL" };
    Symbol Volleyball { "ACTION_PLAY_VOLLEYBALL" };
    Symbol BecomeBartender { "ACTION_BECOMEBARTENDER" };
    Symbol OrderDrink { "ACTION_CLUB_ORDERDRINK" };
    Symbol BecomeDJ { "ACTION_BECOMEDJ" };
    Symbol ClubDance { "ACTION_CLUB_DANCE" };
    Symbol OutfitEveryday { "ACTION_CHANGEOUTFIT_EVERYDAY" };
    Symbol OutfitBathers { "ACTION_CHANGEOUTFIT_BATHERS" };
    Symbol HobbyHeader { "STRING_DIALOG_CHANGE_HOBBY_CONFIRMATION_HEADER" };
    Symbol HobbyText { "STRING_DIALOG_CHANGE_HOBBY_CONFIRMATION" };
    Symbol Ash { "OBJECT_ASH" };
    Symbol MovieCamera { "OBJECT_MOVIE_CAMERA" };
    Symbol Letterbox { "OBJECT_LETTERBOX" };
    Symbol Stove { "OBJECT_ABSTRACT_STOVE" };
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol AbstractGardenStake { "OBJECT_ABSTRACT_GARDEN_STAKE" };
    Symbol ClubBarFront { "OBJECT_PLACABLE_CLUB_BAR_FRONT" };
    Symbol AbstractTrashcan { "OBJECT_ABSTRACT_TRASHCAN" };
    Symbol Mopup { "ACTION_MOPUP" };
    Symbol Door { "OBJECT_ABSTRACT_DOOR" };
    Symbol PlantMonster { "OBJECT_PLANT_MONSTER" };
    Symbol RabbitHutch { "OBJECT_ABSTRACT_RABBIT_HUTCH" };
    Symbol RemoveLettuce { "TRIGGER_REMOVELETTUCE" };
    Symbol RabbitLettuce { "USERID_RABBIT_LETTUCE" };
    Symbol AnimEnd { "TRIGGER_ANIM_END" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol CameraPickup { "ANIM_ACTING_CAMERA_PICKUP" };
    Symbol CameraPutdown { "ANIM_ACTING_CAMERA_PUTDOWN" };
    // Indexed by tiles minus two: Throw[0] is the two-tile throw and Throw[5] the seven-tile one.
    // OnAnimTrigger depends on this order to know how far to move the object.
    Symbol Throw[6] { Symbol("ANIM_THROW_2_TILES"), Symbol("ANIM_THROW_3_TILES"), Symbol("ANIM_THROW_4_TILES"),
                      Symbol("ANIM_THROW_5_TILES"), Symbol("ANIM_THROW_6_TILES"), Symbol("ANIM_THROW_7_TILES") };
};

// The function-local static is constructed on the first call, not at program start, and the same
// instance serves later calls.
const MenuSymbols& MenuNames()
{
    static const MenuSymbols names;
    return names;
}

// Wall bits behind a wall object by its facing (0 +x, 1 +z, 2 -x, 3 -z).
constexpr uint32_t kWallBehind[4] = { 16, 64, 8, 32 };
// Tile attribute bit that InvalidActionConditions reads under an object to decide whether it
// stands in a pool.
constexpr uint32_t kPoolBit = 0x1000000;

// Each link may be missing: a null person, a person without a scene object, or an object without a
// type gives false and not a crash.
bool PersonIsType(const IZebObject* person, const Symbol& type)
{
    const IMapObject* object = person ? person->GetPersonObject() : nullptr;
    const IObjectType* objectType = object ? object->GetObjectType() : nullptr;
    return objectType && objectType->IsType(type);
}

// Takes the id from the person's scene object when there is one, otherwise from the save record,
// and gives an empty symbol when neither exists. The person itself must not be null.
Symbol PersonID(const IZebObject* person)
{
    if (const IMapObject* object = person->GetPersonObject())
        return object->GetID();
    const ZebRecord* record = person->GetZebRecord();
    return record ? record->GetID() : Symbol();
}

// What a chosen entry acts on. The menu may outlive both: the object may be
// removed (a monster defeated, a visitor's idle ended) and the person may
// leave before the choice. The object is held weakly and must still be in
// the scene; the person is found again by id among the scene's live Zebs.
struct ChoiceTarget {
    qf::WeakRef<MapObject> m_Object;
    Symbol m_PersonID;
    // Kept only to be compared with what the id lookup returns. It is not dereferenced here, since
    // the person may be gone by the time the entry is chosen.
    const IZebObject* m_Person = nullptr;

    ChoiceTarget(MapObject* object, IZebObject* person)
        : m_Object(object)
        , m_PersonID(person ? PersonID(person) : Symbol())
        , m_Person(person)
    {
    }
    // Both tests are needed: the weak reference covers an object that has been destroyed, and
    // HoldsObject covers one that still exists but has been taken out of the current scene. Call
    // it at the moment of use and do not keep the result.
    MapObject* Object() const
    {
        MapObject* object = m_Object.Get();
        const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        return object && scene && scene->HoldsObject(object) ? object : nullptr;
    }
    IZebObject* Person() const
    {
        // An empty id means the target was made without a person, as ObjectChoice does, so there
        // is nobody to look up.
        if (m_PersonID.IsEmpty())
            return nullptr;
        IZebObject* person = IZebObject::Find(m_PersonID);
        // The id alone is not enough. If the person left and another live Zeb object now answers
        // to the same id, the pointers differ and the choice is dropped.
        return person == m_Person ? person : nullptr;
    }
};

// Queues the action on the person with the object, when both are still in
// the scene.
std::function<void()> QueueChoice(MapObject* object, IZebObject* person, const Symbol& action)
{
    // The target is captured by value and resolved only when the entry is chosen. With a null
    // person the id is empty, Person() gives null and nothing is queued.
    return [target = ChoiceTarget(object, person), action] {
        MapObject* chosen = target.Object();
        IZebObject* zeb = target.Person();
        if (chosen && zeb)
            zeb->QueueZebAction(action, chosen);
    };
}

// Runs the work on the object when it is still in the scene.
std::function<void()> ObjectChoice(MapObject* object, std::function<void(MapObject&)> work)
{
    // Made with a null person, so only the object has to survive until the choice. The work
    // receives the object found at that time and should not capture a raw pointer to it.
    return [target = ChoiceTarget(object, nullptr), work = std::move(work)] {
        if (MapObject* chosen = target.Object())
            work(*chosen);
    };
}

void SetTime(ContextMenuItem& item, const Action& action, const IZebObject* person, const MapObject* object)
{
    item.SetTime(int(action.GetIdealizedTime(person, object)));
}

void SetXP(ContextMenuItem& item, const Action& action, const IZebObject* person, MapObject* object)
{
    item.SetXP(action.GetXP(person, static_cast<IMapObject*>(object)));
}

// A locked action keeps its place in the menu and carries the level that unlocks it. Actions that
// must not appear at all are filtered out before this point.
void SetLock(ContextMenuItem& item, const Action& action)
{
    if (!action.IsUnlocked())
        item.Lock(action.GetUnlockedAtLevel());
}

const ObjectType* TypeOf(const MapObject& object)
{
    return object.GetTypeDefinition();
}

// The first active person whose current (or shell) action is the action.
IZebObject* FindActiveZebWith(const Symbol& action, bool shell)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return nullptr;
    // With shell true the comparison uses the person's shell action, otherwise the current one.
    // The bartender checks use the shell action, while the DJ and drink-order checks use the
    // current one.
    for (IZebObject* zeb : scene->GetActiveZebObjects()) {
        if ((shell ? zeb->GetCurrentShellActionID() : zeb->GetZebActionID()) == action)
            return zeb;
    }
    return nullptr;
}

// The scene's own person behind a live Zeb, for the calls that take it: the
// player's, or none.
ZebObject* SceneZebFor(const IPlacedObjectScene* scene, IZebObject* person)
{
    // Gives the player's scene object only if the person is that same player. Any other person, a
    // null person or a missing scene gives null, so callers can pass the result on without telling
    // those cases apart.
    ZebObject* player = scene && person ? scene->GetPlayerZebObject() : nullptr;
    return player && IZebObject::FromZebObject(player) == person ? player : nullptr;
}

} // namespace

// Converts the scene's person to the interface type and leaves all the work to
// CreateContextMenuFor; probe becomes its testOnly.
MapObject::CreateContextMenuResult MapObject::CreateContextMenu(ZebObject* zeb, bool probe)
{
    return CreateContextMenuFor(IZebObject::FromZebObject(zeb), probe);
}

// Restarts the highlight from the scene clock, or from 0 without a scene, and clears the end time
// left by an earlier one. A later call replaces the effect, which lets CreateContextMenuFor first
// mark a tap as ignored and then as successful.
void MapObject::StartTapHighlight(int effect)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    m_HighlightEffect = static_cast<HighlightEffect>(effect);
    m_HighlightStart = scene ? scene->GetSceneClockMs() : 0;
    m_HighlightEnd = 0;
}

// Builds the menu in stages: answers that need no menu, the progress panel for occupied objects,
// entries independent of the person's state, then the type's actions filtered one by one.
// kContextMenuPrepared means the tap was handled, even if no entry was added;
// kContextMenuNoActions means there was no person or nothing to offer. With testOnly the entries
// are built to find the answer and then emptied.
MapObject::CreateContextMenuResult MapObject::CreateContextMenuFor(IZebObject* person, bool testOnly)
{
    const MenuSymbols& n = MenuNames();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // A town-map building answers its own tap (visit, shop, construction),
    // whoever is the player.
    if (HandleMacromapContextMenu(SceneZebFor(scene, person)))
        return kContextMenuPrepared;
    // Checked only after the town-map building has had its turn, because a building can answer a
    // tap without a person. Everything below dereferences the person.
    if (!person)
        return kContextMenuNoActions;
    const IMapObject* personObject = person->GetPersonObject();

    if (HandleMapObjectSpecificEarlyOut(person))
        return kContextMenuPrepared;

    if (!m_Occupants.empty()) {
        // A person counts as being on the object either by holding one of its places or by having
        // it as posture object, for example when sitting on it.
        const bool onIt = IsHeldBy(person) || (personObject && person->GetPostureObject() == this);
        // Someone already doing something useful here gets the progress panel in place of a new
        // menu. If they are on the object but not usefully occupied, the menu is built as usual.
        if (onIt && person->IsPerformingUsefulAction()) {
            person->DisplayActionProgressPanel();
            StartTapHighlight(kHighlightSuccessfulTap);
            return kContextMenuPrepared;
        }
        // The object is full and the person is not among its users, so the tap shows what the
        // first occupant is doing. If a place is still free, the menu is built.
        if (!onIt && !CanOccupy()) {
            if (IZebObject* first = GetFirstOccupant())
                first->DisplayActionProgressPanel();
            StartTapHighlight(kHighlightSuccessfulTap);
            return kContextMenuPrepared;
        }
    }

    const ZebRecord* record = person->GetZebRecord();
    // The menu goes to the layer before it has entries, and the shared pointer lets the code below
    // go on filling the same object. The early returns further down therefore leave a menu with
    // the layer too.
    const std::shared_ptr<CircularContextMenu> menu =
        ContextMenuFactory::CreateCircularMenu(this, record && record->HasPlatinumMood());
    if (ContextMenuLayer* layer = scene ? scene->GetSceneContextMenuLayer() : nullptr)
        layer->SetPreparedCircularMenu(menu);

    const ObjectType* type = TypeOf(*this);
    const ActionFactory* actions = ActionFactory::GetInstance();
    const auto typeHas = [type](const Symbol& action) { return type && type->HasAction(action); };
    // Adds a call-over entry only when the type lists the action and such a pet is in the scene.
    // It runs before the action loop, which skips both call-over ids so that they are not added
    // twice.
    const auto addCallOver = [&](const Symbol& actionId, const Symbol& pet) {
        const Action* action = actions ? actions->GetAction(actionId) : nullptr;
        if (!action || !typeHas(actionId) || !scene || !scene->FindFirstObjectOfType(pet))
            return;
        ContextMenuItem& item =
            menu->AddItem(ObjectChoice(this, [pet](MapObject& object) { object.CallOver(pet); }),
                          action->GetDescription(), action->GetGroup(), action->GetForceGroup());
        SetXP(item, *action, person, this);
    };
    addCallOver(n.CallOverCat, n.Cat);
    addCallOver(n.CallOverDog, n.Dog);

    if (type && !type->m_Description.IsEmpty())
        menu->SetTitle(type->m_Description);

    const bool busy = person->IsBusy();
    const bool active = person->IsActive();
    // This only marks the tap as ignored and does not stop the build, because remote switches and
    // call-overs are still offered to a busy or inactive person. If an entry results, the
    // highlight is changed to successful at the end.
    if (busy || !active) {
        if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
            icons->ShowObjectActionEffectsOn(this);
        StartTapHighlight(kHighlightIgnoredTap);
    }

    ZebWorld* world = GetZebWorld();
    if (IsType(n.NpcHouse) && world) {
        const std::shared_ptr<ISaveGame> iSave = IAppEngine::GetCanvas() ? IAppEngine::GetCanvas()->GetSaveGame() : nullptr;
        const auto* save = dynamic_cast<const SaveGame*>(iSave.get());
        const Symbol houseId = world->GetHouseForObject(m_Type);
        // Without a save record for the house, the title stays the type's own description set
        // above. Otherwise the surname fills slot 0 of the localized text.
        if (const auto house = save ? save->GetHouseRecord(houseId) : nullptr) {
            String title = StringHelper::GetInstance().GetLocalizedString(n.StringHouse);
            qf::internal::Replace(FormatOptions::Default, title, 0, house->GetSurname());
            menu->SetTitle(title);
        }
    }

    if (IsType(n.Car)) {
        menu->AddItem(ObjectChoice(this,
                                   [](MapObject& car) {
                                       if (IPlacedObjectScene* current = IPlacedObjectScene::GetCurrent()) {
                                           // The relocate menu is opened from a job on the game
                                           // thread, not inside the choice itself. The car is
                                           // wrapped in a second target because it may leave the
                                           // scene between the choice and the moment the job runs.
                                           current->QueueOnGameThread([target = ChoiceTarget(&car, nullptr)] {
                                               if (MapObject* chosen = target.Object())
                                                   ContextMenuFactory::CreateCarRelocateMenu(chosen);
                                           });
                                       }
                                   }),
                      n.StringRelocateCar, Symbol(), false);
    }

    // Actions the type does not list itself. They are appended to its own list and pass the same
    // filters; a null from the factory is skipped at the top of the loop.
    std::vector<const Action*> extra;
    if (type && type->GetHauntedLevel() > 0 && actions)
        extra.push_back(actions->GetAction(n.SearchForGhosts));

    const uint32_t flags = GetObjectFlags();
    // For an object that turns on and is in use, joining the occupant replaces the whole action
    // list. The method returns at once when AddJoinInAction reports the case handled; otherwise
    // the normal list follows.
    if ((flags & (OccupiedNever | OccupiedMulti)) && (flags & TurnsOn) && !m_Occupants.empty() && !busy) {
        if (AddJoinInAction(menu, person) == kContextMenuPrepared)
            return kContextMenuPrepared;
    }

    std::vector<const Action*> list;
    if (type)
        list.assign(type->m_Actions.begin(), type->m_Actions.end());
    list.insert(list.end(), extra.begin(), extra.end());

    // Records that a seed or meal menu was opened during the loop. The final check then reports
    // the tap as handled even though this menu may have no entries.
    bool subMenuOpened = false;
    const bool burning = GetPersistentValue("burning", false);
    const bool switchedOn = GetRuntimeFlag(kRuntimeFlagOn);
    const Symbol home = record ? record->GetHome() : Symbol();
    for (const Action* action : list) {
        if (!action)
            continue;
        const Symbol id = action->GetID();
        // Conditions shared by all actions are tested first. The checks below deal with particular
        // ids, and their order matters: those that must work for busy people or burning objects
        // come before the tests that would exclude them.
        if (InvalidActionConditions(person, action, id))
            continue;
        // Remote switches and call-overs come before the person's own state.
        if (id == n.TurnAutoRemote || id == n.TurnOnRemote || id == n.TurnOffRemote) {
            // Stays empty when the switch would change nothing, and the entry is then left out.
            // Autolight defaults to true, so an object with no stored value is not offered the
            // automatic setting. An object that is on gets only the off switch, and the reverse.
            std::function<void(MapObject&)> work;
            if (id == n.TurnAutoRemote && !GetPersistentValue("autolight", true))
                work = [](MapObject& object) { object.TurnAutoLight(); };
            else if (id == n.TurnOnRemote && !switchedOn)
                work = [](MapObject& object) { object.TurnOn(); };
            else if (id == n.TurnOffRemote && switchedOn)
                work = [](MapObject& object) { object.TurnOff(); };
            if (!work)
                continue;
            ContextMenuItem& item = menu->AddItem(ObjectChoice(this, std::move(work)), action->GetDescription(),
                                                  action->GetGroup(), action->GetForceGroup());
            SetXP(item, *action, person, this);
            continue;
        }
        // Already handled by addCallOver above.
        if (id == n.CallOverDog || id == n.CallOverCat)
            continue;
        // From here on the person has to act. An inactive person gets nothing more, and neither
        // does the player while busy; a busy person who is not the player still passes.
        if ((person->IsPlayerZeb() && busy) || !active)
            continue;
        // Must stay ahead of the general burning test below, which drops every remaining action.
        // Extinguishing is offered only while the object burns, and not to a child.
        if (action->IsType(n.Extinguish)) {
            if (PersonIsType(person, n.Child) || !burning)
                continue;
            ContextMenuItem& item = menu->AddItem(QueueChoice(this, person, id), action);
            SetTime(item, *action, person, this);
            SetXP(item, *action, person, this);
            SetLock(item, *action);
            continue;
        }
        if (burning)
            continue;
        const Symbol channel = GetPersistentValue("tv_channel", Symbol());
        // A set with no stored channel counts as showing the action channel. It is therefore
        // offered the switch to comedy but not the switch to action.
        const Symbol tvChannel = channel.IsEmpty() ? n.ChannelAction : channel;
        if (id == n.SwitchToComedy && tvChannel == n.ChannelComedy)
            continue;
        if (id == n.SwitchToAction && tvChannel == n.ChannelAction)
            continue;
        if (id == n.Meet)
            continue;
        // A wall object is usable only while the wall is there along its whole footprint: one tile
        // on one floor without the bit refuses the action. Walking to it is exempt, and without a
        // world the wall is assumed present.
        if ((flags & BuildWall) && id != n.WalkTo) {
            bool wallBehind = true;
            if (world) {
                // The mask keeps the index within the four-entry table: facing 2 reads bit 8, and
                // a facing of 5 would wrap to 1 and read bit 64.
                const uint32_t bit = kWallBehind[m_Facing & 3];
                const Footprint& footprint = GetFootprint();
                // At least one level is checked even if the footprint gives a floor count of 0.
                // The wallBehind conditions end all three loops at the first tile without a wall.
                for (int level = 0; level < std::max(1, footprint.m_FloorCount) && wallBehind; ++level) {
                    for (int z = 0; z < footprint.m_Depth && wallBehind; ++z) {
                        for (int x = 0; x < footprint.m_Width && wallBehind; ++x) {
                            const Tile tile(footprint.m_X + x, footprint.m_Z + z, footprint.m_Floor + level);
                            wallBehind = (world->GetAttribute(tile) & bit) != 0;
                        }
                    }
                }
            }
            if (!wallBehind)
                continue;
        }
        // Leaves out the posture the person already has on this very object. The same action stays
        // available on another object, and a different posture on this one is still offered.
        if (personObject && person->GetPostureObject() == this) {
            const Symbol posture = person->GetPosture();
            if (((id == n.SitChair || id == n.SitCouch) && posture == n.PostureSittingChair) ||
                (id == n.SitBed && posture == n.PostureSittingBed) ||
                (id == n.RelaxCouch && posture == n.PostureRelaxing) ||
                (id == n.RelaxBed && posture == n.PostureLyingBed))
                continue;
        }
        // Opening is offered only in the house where the person lives.
        if (id == n.Open && (!world || world->GetHouseID() != home))
            continue;
        if (id == n.AdoptBaby && !(record && record->GetPartnerRelationship().GetRelationshipState() == n.Spouse))
            continue;
        if (id == n.RunToMap && !(record && record->GetCareerID() == n.Politician))
            continue;
        if (id == n.Admire && IsType(n.Easel)) {
            // The easel has something to admire only when a canvas value is stored and it is
            // neither 0 nor 1.
            int canvas = 0;
            if (!GetPersistentValue("current_canvas", canvas, 0) || canvas == 0 || canvas == 1)
                continue;
        }
        // Anything other than the pots can be cooked on only if the nearest pots share its x and
        // z. Height is not compared, so pots standing on top of the object count.
        if (id == n.Cook && !IsType(n.Pots)) {
            const MapObject* pots = scene ? scene->FindObjectByTypeNearest(n.Pots, GetPos(), false) : nullptr;
            if (!pots || pots->GetPos().getX() != GetPos().getX() || pots->GetPos().getZ() != GetPos().getZ())
                continue;
        }
        // These two open a menu of their own in place of adding an entry. A plot that already
        // holds a seed is not offered planting.
        if (id == n.Plant || id == n.MakeMeal) {
            const PlantBehaviour* plants = GetPlantBehaviour();
            if (id == n.Plant && plants != nullptr && !plants->GetSeed().IsEmpty())
                continue;
            // Must come before the sub-menu is created, so that a test reports an available action
            // without opening anything.
            if (testOnly)
                return kContextMenuPrepared;
            // The sub-menus receive the person only if it is the scene's player; for anyone else
            // they get null.
            IZebObject* zeb = SceneZebFor(scene, person) ? person : nullptr;
            if (id == n.Plant)
                ContextMenuFactory::CreateSeedMenu(zeb, this);
            else
                ContextMenuFactory::CreateMealMenu(zeb, this);
            subMenuOpened = true;
            StartTapHighlight(kHighlightSuccessfulTap);
            continue;
        }
        if (id == n.Stargaze && scene && scene->IsDay())
            continue;
        if (id == n.Cloudwatch && scene && scene->IsNight())
            continue;
        // Pairs with the kick-over test below: a can in state 0 can be kicked over, and one in
        // state 1 can be cleaned up. RespondToAction returns it to state 0 after the cleanup.
        if (id == n.Cleanup && IsType(n.Trashcan01) && m_StateNumber != 1)
            continue;
        if (id == n.KickOver && m_StateNumber != 0)
            continue;
        if (id == n.QuitJob) {
            // Goes through the scene's quit-job call and not the action queue, so it needs its own
            // callback. Both person and object must still be present when it is chosen.
            ContextMenuItem& item = menu->AddItem(
                [target = ChoiceTarget(this, person)] {
                    IPlacedObjectScene* current = IPlacedObjectScene::GetCurrent();
                    IZebObject* zeb = target.Person();
                    if (current && zeb && target.Object())
                        current->ShowQuitJobFor(zeb);
                },
                action->GetDescription(), action->GetGroup(), action->GetForceGroup());
            SetTime(item, *action, person, this);
            SetXP(item, *action, person, this);
            SetLock(item, *action);
            continue;
        }
        if (id == n.Visit) {
            // The person's own home on the map is not offered as a visit.
            if (world && world->GetHouseMacroObject(home) == m_Type)
                continue;
            ContextMenuItem& item = menu->AddItem(
                ObjectChoice(this,
                             [](MapObject& object) {
                                 if (IPlacedObjectScene* current = IPlacedObjectScene::GetCurrent())
                                     current->GotoMapForObject(&object);
                             }),
                action->GetDescription(), action->GetGroup(), action->GetForceGroup());
            SetTime(item, *action, person, this);
            SetXP(item, *action, person, this);
            SetLock(item, *action);
            continue;
        }
        // A bowl with no stored value counts as full, so filling is offered only after bowl_full
        // has been set to false. CallOver reads the same default.
        if (id == n.FillBowl && IsType(n.Bowl) && GetPersistentValue("bowl_full", true))
            continue;
        if (id == n.ThrowFrisbee && !(scene && scene->FindFirstObjectOfType(n.Dog)))
            continue;
        if (id == n.DressupNormal && !person->IsWearingWorkClothes())
            continue;
        // While work clothes are worn, skips the outfit whose costume equals the one stored in the
        // record. The phase position is checked first because a negative one cannot be used as an
        // index.
        if (action->IsType(n.Dressup) && person->IsWearingWorkClothes() && record) {
            const Symbol outfit = record->GetZebObject().Get<Symbol>("appearance_outfit", Symbol());
            const int phase = action->GetPhasePosition(n.PhaseSingleAnim);
            if (!outfit.IsEmpty() && phase >= 0 && action->GetPhase(phase).GetCostume() == outfit)
                continue;
        }
        // If joining is handled, no ordinary entry is added as well. If it is not, the action goes
        // on through the remaining checks and can still be offered normally.
        if (id == n.Foosball && !m_Occupants.empty() && AddJoinInAction(menu, person) == kContextMenuPrepared)
            continue;
        if (action->IsType(n.Volleyball) && !m_Occupants.empty()) {
            // Looks for an occupant whose action has no other person as its first argument, which
            // marks someone playing without a partner. Locks without a holder are skipped.
            IZebObject* player = nullptr;
            for (const OccupiedLock& lock : m_Occupants) {
                if (lock.m_Holder && !lock.m_Holder->GetZebActionArg1Zeb()) {
                    player = lock.m_Holder;
                    break;
                }
            }
            if (player) {
                // Only the variant that the lone player is using may be joined; the other
                // volleyball actions are left out. With no lone player found, all variants stay
                // available as ordinary entries.
                if (player->GetZebActionID() != id)
                    continue;
                if (AddJoinInAction(menu, person, player) == kContextMenuPrepared)
                    continue;
            }
        }
        // One bartender at a time: the job disappears while someone has it as shell action.
        // Ordering a drink below needs the reverse, a bartender who is also in the bartending
        // state.
        if (id == n.BecomeBartender && FindActiveZebWith(n.BecomeBartender, true))
            continue;
        if (id == n.OrderDrink) {
            const IZebObject* bartender = FindActiveZebWith(n.BecomeBartender, true);
            if (!bartender || !bartender->IsInBartendingState())
                continue;
        }
        // The DJ place works the same way: it is offered while nobody has it, and dancing is
        // offered only while somebody does.
        if (id == n.BecomeDJ && FindActiveZebWith(n.BecomeDJ, false))
            continue;
        if (id == n.ClubDance && !FindActiveZebWith(n.BecomeDJ, false))
            continue;
        // Handled apart because the label carries the price in slot 0, so a ready text is passed
        // and not the action. The availability of a bartender has already been checked above.
        if (id == n.OrderDrink) {
            String label = StringHelper::GetInstance().GetLocalizedString(action->GetFmtDescription());
            qf::internal::Replace(FormatOptions::Default, label, 0, person->GetZebcoanCostForAction(id));
            ContextMenuItem& item = menu->AddItem(QueueChoice(this, person, id), label, action->GetGroup(),
                                                  action->GetForceGroup());
            SetTime(item, *action, person, this);
            SetXP(item, *action, person, this);
            item.SetMotive(action->GetMotiveAffected());
            continue;
        }
        // State 3 decides between the two outfits. At 3 only everyday clothes are offered, at 0
        // only bathers, and a negative state rules out neither, so both appear.
        const int appearance = person->GetAppearanceState();
        if (id == n.OutfitEveryday && appearance >= 0 && appearance != 3)
            continue;
        if (id == n.OutfitBathers && appearance == 3)
            continue;

        const Symbol learning = action->GetLearningHobby();
        const Symbol hobby = record ? record->GetCurrentHobby().GetID() : Symbol();
        ContextMenuItem* item = nullptr;
        // Learning a hobby other than the current one asks for confirmation first. Without a
        // record the current hobby is empty, so the record is not null inside this branch. A
        // person with no hobby yet gets the plain entry.
        if (!learning.IsEmpty() && !hobby.IsEmpty() && hobby != learning) {
            const CareerFactory* careers = CareerFactory::GetInstance();
            const Career* hobbyCareer = careers ? careers->GetCareerOrHobby(hobby) : nullptr;
            String text = StringHelper::GetInstance().GetLocalizedString(n.HobbyText);
            qf::internal::Replace(FormatOptions::Default, text, 0, record->GetName());
            // Slot 0 takes the person's name and slot 1 the current hobby's description, or an
            // empty text when the factory does not know the hobby.
            qf::internal::Replace(FormatOptions::Default, text, 1,
                                  hobbyCareer ? StringHelper::GetInstance().GetLocalizedString(hobbyCareer->GetDescription())
                                              : String());
            item = &menu->AddItemWithConfirmation(n.HobbyHeader, text, QueueChoice(this, person, id), action);
        } else {
            item = &menu->AddItem(QueueChoice(this, person, id), action);
        }
        SetTime(*item, *action, person, this);
        SetXP(*item, *action, person, this);
        item->SetMotive(action->GetContextMenuIcon());
        SetLock(*item, *action);
    }

    // Must precede the empty test, which would otherwise report no actions after a seed or meal
    // menu has been opened.
    if (subMenuOpened)
        return kContextMenuPrepared;
    if (menu->IsEmpty()) {
        StartTapHighlight(kHighlightIgnoredTap);
        return kContextMenuNoActions;
    }
    if (testOnly) {
        // The layer already holds this menu, so the entries are removed to leave nothing behind
        // from a test. The answer is still that there was something to offer.
        menu->Empty();
        return kContextMenuPrepared;
    }
    StartTapHighlight(kHighlightSuccessfulTap);
    return kContextMenuPrepared;
}

// Returns true when the action must be left out. Every flag that is set adds a requirement, and
// the first one not met decides. A null person skips most tests about the person, but an action
// that requires a persona is then refused.
bool MapObject::InvalidActionConditions(const IZebObject* person, const Action* action, const Symbol& actionId) const
{
    if (!action)
        return true;
    const MenuSymbols& n = MenuNames();
    const uint32_t flags = action->GetFlags();
    if (flags & Action::Zeb)
        return true;
    // Actor flags of 0 mean that anyone may act; otherwise one shared bit is enough.
    if (action->GetActorFlags() != 0 && person && (action->GetActorFlags() & person->GetActorFlags()) == 0)
        return true;
    const bool on = GetRuntimeFlag(kRuntimeFlagOn);
    if ((flags & Action::On) && !on)
        return true;
    if ((flags & Action::Off) && on)
        return true;
    if ((flags & Action::Idle) && !IsIdle())
        return true;
    // Active means state 1. Ash is exempt and passes in any state.
    if ((flags & Action::Active) && m_StateNumber != 1 && !IsType(n.Ash))
        return true;
    if ((flags & Action::NotBroken) && (GetPersistentValue("broken", false) || GetPersistentValue("burning", false)))
        return true;
    const ZebWorld* world = GetZebWorld();
    const ZebRecord* record = person ? person->GetZebRecord() : nullptr;
    // A missing world or record counts as not being at home, so home actions are refused and
    // visitor actions pass.
    const bool atHome = world && record && world->GetHouseID() == record->GetHome();
    if ((flags & Action::AtHome) && !atHome)
        return true;
    if ((flags & Action::Visitor) && atHome)
        return true;
    // Stops the same action from being offered again while the person is performing it.
    if ((flags & Action::NoQueue) && person && person->GetZebActionID() == actionId)
        return true;
    if ((flags & Action::ChangesScene) && person && person->IsHousebound())
        return true;
    if (!action->GetPersonaRequired().IsEmpty() && (!person || person->GetPersona() != action->GetPersonaRequired()))
        return true;
    const bool poolAction = (flags & Action::Pool) != 0;
    // A poolside object refuses pool actions and takes the others. Anywhere else the two must
    // agree: an object on a pool tile offers only pool actions, and one on dry ground only the
    // rest. Without a world the tile counts as dry.
    if (HasObjectFlag(BuildPoolside)) {
        if (poolAction)
            return true;
    } else {
        const bool inPool = world && (world->GetAttribute(WorldToTile(m_Position)) & kPoolBit) != 0;
        if (poolAction != inPool)
            return true;
    }
    // A movie camera offers its actions only in state 0. OnAnimTrigger puts it in state 1 when the
    // pickup animation ends and back to 0 after the putdown.
    if (IsType(n.MovieCamera) && m_StateNumber != 0)
        return true;
    return false;
}

int MapObject::AddJoinInAction(const std::shared_ptr<CircularContextMenu>& menu, IZebObject* person)
{
    return AddJoinInAction(menu, person, GetFirstOccupant());
}

// Offers the person the action another one is performing here, if a place is free and the object's
// type has that action. The choice queues the same action id on the person, under a join label in
// place of the action's own.
int MapObject::AddJoinInAction(const std::shared_ptr<CircularContextMenu>& menu, IZebObject* person,
                               IZebObject* other)
{
    if (!menu || !person || !other || !other->GetAction() || !CanOccupy())
        return kContextMenuNoActions;
    const Action& action = *other->GetAction();
    const ObjectType* type = TypeOf(*this);
    const bool has = type && type->HasAction(action.GetID());
    // An action that the type has but this person's kind may not perform is reported as handled
    // without adding an entry. Callers then do not fall back to offering it in the ordinary way.
    if (action.GetActorFlags() != 0 && (action.GetActorFlags() & person->GetActorFlags()) == 0)
        return has ? kContextMenuPrepared : kContextMenuNoActions;
    if (!has)
        return kContextMenuNoActions;
    ContextMenuItem& item =
        menu->AddItem(QueueChoice(this, person, action.GetID()), MenuNames().StringJoinIn, Symbol(), false);
    SetTime(item, action, person, this);
    SetXP(item, action, person, this);
    item.SetMotive(action.GetMotiveAffected());
    SetLock(item, action);
    return kContextMenuPrepared;
}

// Returns true when the tap is used up without a menu; CreateContextMenuFor then stops before
// creating one. False lets the normal build go on.
bool MapObject::HandleMapObjectSpecificEarlyOut(IZebObject* person)
{
    (void)person;
    const MenuSymbols& n = MenuNames();
    // The letterbox shows its reward, when one waits, through its own
    // behaviour; a tap never opens a menu on it.
    if (IsType(n.Letterbox)) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (save && save->GetRewards().GetCurrentDailyReward() > 0)
            ShowDailyReward();
        return true;
    }
    // A finished meal on the stove blocks the menu, except while the stove burns, because the menu
    // is then needed to offer extinguishing.
    if (IsType(n.Stove) && !GetPersistentValue("meal_made", Symbol()).IsEmpty() &&
        !GetPersistentValue("burning", false))
        return true;
    if (IsType(n.GardenStake) && m_StateNumber == 1)
        return true;
    // The bar front gives no menu while someone is ordering a drink.
    if (IsType(n.ClubBarFront))
        return FindActiveZebWith(n.OrderDrink, false) != nullptr;
    return false;
}

// Sends a randomly chosen pet of the type to this object. Returns 0 when the object cannot receive
// one, being full or an empty bowl, and 1 otherwise, even if no pet was found or the pet was busy.
int MapObject::CallOver(const Symbol& petType)
{
    if (!CanOccupy())
        return 0;
    if (IsType(MenuNames().Bowl) && !GetPersistentValue("bowl_full", true))
        return 0;
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    MapObject* found = scene ? scene->FindRandomObjectByType(petType) : nullptr;
    // The scene returns a map object, so the cast finds its person interface. It gives null both
    // when nothing was found and when the object has no such interface.
    auto* pet = dynamic_cast<IZebObject*>(found);
    if (!pet || pet->IsBusy() || IsHeldBy(pet))
        return 1;
    pet->QueueAutonomousActionFor(this);
    return 1;
}

// Only two kinds of object have a value: a stove takes it from the meal in progress and a garden
// stake from its plants. No meal, an unknown meal or no plant behaviour gives 0, as does any other
// object.
int MapObject::GetTimeEventSusceptibility() const
{
    const MenuSymbols& n = MenuNames();
    if (IsType(n.Stove)) {
        const Symbol meal = GetPersistentValue("meal_in_progress", Symbol());
        const MealFactory* meals = MealFactory::m_Instance;
        const Meal* found = meals && !meal.IsEmpty() ? meals->GetMeal(meal) : nullptr;
        return found ? found->m_FireSusceptibility : 0;
    }
    if (IsType(n.AbstractGardenStake)) {
        const PlantBehaviour* plants = GetPlantBehaviour();
        return plants != nullptr ? plants->GetMonsterSusceptibility() : 0;
    }
    return 0;
}

// Applies the effect of a finished action to the object. The order matters: removal and doors
// return early, so the plant monster step at the end is reached only by what is left.
void MapObject::RespondToAction(const Symbol& action, IZebObject* actor)
{
    (void)actor;
    const MenuSymbols& n = MenuNames();
    if (IsType(n.AbstractTrashcan) && action == n.Cleanup)
        StateTransition(0);
    // Mopping removes any object it is used on, while cleaning up removes only ash. The world
    // record is dropped first if it is valid, and the flag marks the live object for destruction.
    if (action == n.Mopup || (action == n.Cleanup && IsType(n.Ash))) {
        if (ZebWorld* world = GetZebWorld(); world && m_Record.IsValid())
            world->RemoveObject(m_Record);
        m_FlaggedForDestroy = true;
        return;
    }
    if (IsType(n.Door)) {
        // States 1 and 3 are left alone, so opening a door twice does not restart the transition
        // to 3.
        if (action == n.Open && m_StateNumber != 1 && m_StateNumber != 3)
            StateTransition(3);
        return;
    }
    PlantMonsterBehaviour* monster = GetPlantMonsterBehaviour();
    // There is no test of which action it was: any that gets this far defeats the monster, unless
    // the tweak makes it invincible.
    if (monster != nullptr && !Tweaks::PLANT_MONSTER_INVINCIBLE)
        monster->Defeated();
}

// Sound and music triggers are recognised by their prefix, the rest by exact name. Muting skips
// only the prefix part, so triggers that change the object's state still work.
void MapObject::OnAnimTrigger(const Symbol& trigger)
{
    const MenuSymbols& n = MenuNames();
    const char* text = trigger.c_str();
    if (!m_MuteAnimTriggers && text) {
        if (std::strncmp(text, "SOUND_", 6) == 0) {
            // Text after a colon is a condition. A trigger "SOUND_A:B" plays SOUND_A only if
            // MeetsCondition accepts B; without a colon the whole text names the sound.
            if (const char* colon = std::strchr(text, ':')) {
                if (MeetsCondition(Symbol(colon + 1)))
                    PlaySound(Symbol(std::string(text, size_t(colon - text)).c_str()));
            } else {
                PlaySound(trigger);
            }
            return;
        }
        if (std::strncmp(text, "MUSIC_", 6) == 0) {
            sound::MusicManager::GetInstance().PlayMusic(trigger, true);
            return;
        }
    }
    if (trigger == n.RemoveLettuce && IsType(n.RabbitHutch)) {
        // The stored value is changed even when the model or its lettuce node is missing, so the
        // hutch counts as empty whether or not there is something to hide.
        SetPersistentValue("rabbit_food", false);
        if (::m3g::Node* lettuce = m_Model ? m_Model->GetLocator(int(n.RabbitLettuce)) : nullptr)
            lettuce->SetRenderingEnable(false);
        return;
    }
    if (trigger != n.AnimEnd || !m_Model)
        return;
    const AnimPlayer3D* player = m_Model->GetAnimPlayer();
    // Copied before anything below starts another animation. SetAnim3D in the loop may change the
    // player's current one, while the later tests must still compare the animation that ended.
    const Symbol anim = player ? player->m_CurrentAnim : Symbol();
    for (int tiles = 2; tiles <= 7; ++tiles) {
        if (anim != n.Throw[tiles - 2])
            continue;
        // Moves one tile at a time, because each step asks for the walkable tile ahead of the
        // position just reached. For the four-tile throw, index 2 matches and the loop runs four
        // times with the facing unchanged.
        for (int step = 0; step < tiles; ++step) {
            const Tile ahead = GetWalkableTilePositionInFront(1);
            Reposition(TileToWorld(ahead), m_Facing);
        }
        // The idle animation starts after the object has been moved to where the throw ended.
        SetAnim3D(n.AnimIdle, false);
        break;
    }
    // The camera's state changes only when the animation has ended, and that state decides in
    // InvalidActionConditions whether the camera offers a menu.
    if (anim == n.CameraPickup)
        StateTransition(1);
    else if (anim == n.CameraPutdown)
        StateTransition(0);
}

} // namespace qf::app
