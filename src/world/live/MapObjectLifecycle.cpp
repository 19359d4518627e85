// The placed object's life cycle: set-up from its type (model, per-kind
// start, restored state), the frame and game-second updates, destruction
// and the small questions the scene asks of it.
#include "world/live/MapObject.h"

#include "world/live/EaselBehaviour.h"
#include "world/live/LampBehaviour.h"

#include "definitions/IObjectType.h"
#include "game/IAppEngine.h"
#include "game/Random.h"
#include "game/Time.h"
#include "house/live/Room.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/NodeInstance.h"
#include "people/IZebObject.h"
#include "qf/LogBuffer.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PlantBehaviour.h"
#include "world/live/PlantMonsterBehaviour.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelManager.h"
#include "world/live/ZebWorld.h"

#include <cstdio>

namespace qf::app {

// While true, InitModel neither borrows the model of an earlier scene placable nor draws through a
// node instance: each object assembles and shows its own.
bool g_DisableModelInstance = false;

namespace {

// The type and animation symbols the life cycle tests, made once.
struct LifecycleSymbols {
    Symbol EffectMoney { "OBJECT_EFFECT_MONEY" };
    Symbol StartAtHome { "OBJECT_STARTPOS_ATHOME" };
    Symbol StartVisitor { "OBJECT_STARTPOS_VISITOR" };
    Symbol ScenePlacable { "OBJECT_ABSTRACT_SCENEPLACABLE" };
    Symbol Letterbox { "OBJECT_LETTERBOX" };
    Symbol PeeCleanerStation { "OBJECT_PEE_CLEANER_STATION" };
    Symbol IconMarker { "OBJECT_ABSTRACT_ICON_MARKER" };
    Symbol Town { "OBJECT_TOWN" };
    Symbol Car { "OBJECT_ABSTRACT_CAR" };
    Symbol Blocks { "OBJECT_BLOCKS" };
    Symbol Trashcan { "OBJECT_ABSTRACT_TRASHCAN" };
    Symbol Painting { "OBJECT_ABSTRACT_PAINTING" };
    Symbol CocktailGlass { "OBJECT_COCKTAIL_GLASS" };
    Symbol Bowl { "OBJECT_ABSTRACT_BOWL" };
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol PlantMonster { "OBJECT_PLANT_MONSTER" };
    Symbol Ufo { "OBJECT_UFO" };
    Symbol RabbitHutch { "OBJECT_ABSTRACT_RABBIT_HUTCH" };
    Symbol RoadPath { "OBJECT_ROAD_PATH" };
    Symbol Candycane { "OBJECT_CANDYCANE" };
    Symbol WatchableToy { "OBJECT_ABSTRACT_WATCHABLE_TOY" };
    Symbol Dancefloor { "OBJECT_PLACABLE_CLUB_DANCEFLOOR" };
    Symbol FountainLarge { "OBJECT_FOUNTAIN_LARGE" };
    Symbol ToddlerPool { "OBJECT_TODDLER_POOL_SC" };
    Symbol Fishtank { "OBJECT_ABSTRACT_FISHTANK" };
    Symbol ConsumableContainer { "OBJECT_ABSTRACT_CONSUMABLE_CONTAINER" };
    Symbol EffectPee { "OBJECT_ABSTRACT_EFFECT_PEE" };
    Symbol Door { "OBJECT_ABSTRACT_DOOR" };
    Symbol Shower { "OBJECT_ABSTRACT_SHOWER" };
    Symbol Ducks { "OBJECT_DUCKS" };
    Symbol BenchtopPlaceholder { "OBJECT_BENCHTOP_PLACEHOLDER" };
    Symbol Stereo { "OBJECT_ABSTRACT_STEREO" };
    Symbol ExtinguisherReceptacle { "OBJECT_FIRE_EXTINGUISHER_RECEPTICLE" };
    Symbol Cot { "OBJECT_ABSTRACT_COT" };
    Symbol MovieCamera { "OBJECT_MOVIE_CAMERA" };
    // The one condition that MeetsCondition accepts.
    Symbol Home { "HOME" };
    Symbol FxPlacable { "FX_PLACABLE" };
    Symbol FxFountain { "FX_FOUNTAIN" };
    // The user IDs name nodes inside a model, where an effect is attached or a part is shown and
    // hidden.
    Symbol UserIdFxFountain { "USERID_FX_FOUNTAIN" };
    Symbol UserIdRabbitLettuce { "USERID_RABBIT_LETTUCE" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimOn { "ANIM_ON" };
    Symbol AnimMarkerPulse { "ANIM_MARKER_PULSE" };
    Symbol AnimCarIdle { "ANIM_CAR_IDLE" };
    Symbol AnimBlocksIdle { "ANIM_OBJECT_BLOCKS_IDLE" };
    Symbol AnimTrashCanIdle { "ANIM_TRASH_CAN_IDLE" };
    Symbol AnimCocktailIdle { "ANIM_COCKTAIL_IDLE" };
    Symbol AnimFull { "ANIM_FULL" };
    Symbol AnimEmpty { "ANIM_EMPTY" };
    Symbol AnimBeingConsumed { "ANIM_BEING_CONSUMED" };
    Symbol AnimAlphaGain { "ANIM_ALPHAGAIN" };
    Symbol AnimDucks[3] { Symbol("ANIM_DUCKS_IDLE_01"), Symbol("ANIM_DUCKS_IDLE_02"), Symbol("ANIM_DUCKS_IDLE_03") };
    Symbol PracticeFilming { "ACTION_PRACTICE_FILMING" };
};

// The symbols are made on the first call and shared from then on, so the per-frame tests compare
// ready symbols instead of building them from text.
const LifecycleSymbols& LifecycleNames()
{
    static const LifecycleSymbols names;
    return names;
}

// A game day in minutes: a trash can's restored state lasts that long.
constexpr int kTrashStateMinutes = 1440;

} // namespace

// Stores the type together with the answers that are derived from it, so the two cannot drift
// apart. A null type is allowed: the flags become false and the definition null.
void MapObject::SetObjectType(const IObjectType* type)
{
    m_ObjectType = type;
    m_TypeIsStereo = type && type->IsType(LifecycleNames().Stereo);
    m_TypeIsStairs = type && type->IsType(Symbol(SYMBOL_OBJECT_ABSTRACT_STAIRS));
    // Null as well when the type is some other kind of IObjectType. Code that needs the
    // definition's data tests this pointer and not m_ObjectType.
    m_TypeDefinition = dynamic_cast<const ObjectType*>(type);
    // The tag was worked out for the previous type and has to be found again.
    m_PickingTypeTag = kPickingTypeTagUnknown;
    // Comes last, when the fields above already describe the new type.
    ChooseBehaviour();
}

// Looks the symbol up in the factory. A missing factory and an unknown symbol end the same way,
// with no definition, but the symbol itself is kept.
void MapObject::SetType(const Symbol& type)
{
    m_Type = type;
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* definition = factory != nullptr ? factory->GetObjectType(type) : nullptr;
    // Also called with null, so that nothing of an earlier type is left behind.
    SetObjectType(definition);
    if (definition == nullptr) {
        // Inert: a save may name a type this build no longer has.
        SetObjectFlags(0);
        log::error.GetStream() << "Placed object " << m_ID.c_str() << " has an unknown type " << type.c_str()
                               << "\n";
    }
}

// The order matters: the type decides the footprint and flags, the flags decide whether there is a
// model, the start of each kind plays on that model, and the saved state is applied on top.
// Without a definition the object still gets its ID, position and facing but no model.
void MapObject::Init(const Symbol& type, const Point3& position, int facing, const Symbol& id)
{
    const LifecycleSymbols& n = LifecycleNames();
    // Footprint writes and animation-trigger sounds wait until the end.
    const bool muted = m_MuteAnimTriggers;
    // The caller's values are remembered, not assumed to be false, so an Init inside an already
    // muted step does not end the muting early.
    const bool suppressed = m_SuppressFootprint;
    m_MuteAnimTriggers = true;
    m_SuppressFootprint = true;

    // The type.
    m_ID = id;
    SetType(type);
    const ObjectType* definition = m_TypeDefinition;

    // Position and facing; an object without a type covers no tiles.
    if (definition != nullptr)
        ApplyFootprint(false);
    // The footprint is taken off before the move and refreshed before it goes back on, the same
    // sequence that MoveToHeight uses.
    MoveTo(position);
    m_BoundsDirty = true;
    m_TransformDirty = true;
    if (definition != nullptr) {
        RefreshFootprint();
        ApplyFootprint(true);
    }
    if (facing != m_Facing) {
        m_Facing = facing;
        m_BoundsDirty = true;
        m_TransformDirty = true;
        if (definition != nullptr)
            RefreshFootprint();
    }

    // The type's facing override.
    const int angleOffset = definition != nullptr ? definition->GetExtraData<int32_t>("angle_offset", 0) : 0;
    // A zero offset still resets the angle, but the override mode is touched for a non-zero offset
    // alone.
    m_FacingOverrideAngle = float(angleOffset);
    if (angleOffset != 0)
        m_FacingOverrideMode = 1;

    // Flags.
    SetObjectFlags(definition != nullptr ? definition->GetFlags() : 0);
    m_FlaggedForDestroy = false;
    // Replaces whatever runtime flags were set. Looping is the default here, and InitKind, which
    // runs later, clears it for the kinds that play once.
    m_RuntimeFlags = kRuntimeFlagLoop;
    UpdateTappableObjectFlags();

    if (definition != nullptr) {
        // The model and the start of each kind.
        InitModel(type);
        if (IsType(n.Letterbox))
            InitMailbox();
        if (IsType(n.PeeCleanerStation)) {
            if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
                scene->AddPeeCleaner(this, m_Position, m_Facing);
        }
        // Needs the model, if there is one, to be in place: the branches look for its animations
        // and nodes.
        InitKind();

        // The road's additive visuals belong to the world.
        if (IsType(n.RoadPath) && m_Model != nullptr && m_Model->GetNode() != nullptr) {
            IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
            if (ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : nullptr)
                world->GetSceneAdditiveVisuals(m_Model->GetNode());
        }
    }

    // The restored state; a trash can's lasts one game day.
    int state = GetPersistentValue("state", 0);
    if (IsType(n.Trashcan) && state != 0) {
        // -1 means that no time was stored, and then the state is kept. With a stored time of
        // 1000, the state still holds at 2440, a difference of exactly 1440, and is dropped at
        // 2441. Without a scene the clock reads 0, so a stored time of zero or more does not
        // expire.
        const int time = GetPersistentValue("time", -1);
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        const int64_t now = scene != nullptr ? scene->GetGameTimeAbs() : 0;
        if (time != -1 && now - int64_t(time) > kTrashStateMinutes)
            state = 0;
    } else if (IsType(n.Candycane)) {
        SetAnim3D(n.AnimAlphaGain, false);
    } else if (IsType(n.WatchableToy)) {
        // A toy does not come back lit: both the stored wish to light up and the running flag are
        // cleared.
        SetPersistentValue("autolight", false);
        UnsetRuntimeFlag(kRuntimeFlagOn);
    }

    if (definition != nullptr) {
        // Devices start switched off, then in the restored state.
        if (IsType(n.Dancefloor) || HasObjectFlag(TurnsOn))
            TurnOnOff(false);
        StateTransition(state);
        if (m_Model != nullptr)
            UpdateModel();
        // A fire that was burning burns again; fountains spray.
        if (GetPersistentValue("burning", false))
            StartFire();
        if (IsType(n.FountainLarge) || IsType(n.ToddlerPool))
            AddParticleFXOnUserID(n.UserIdFxFountain, n.FxFountain, CString("fountain.bin"), 20.0f);
        // One free slot per benchtop locator.
        if ((definition->GetFlags() & BuildBenchtopCreate) != 0 && m_Model != nullptr)
            m_BenchtopChildren.resize(m_BenchtopChildren.size() + size_t(m_Model->GetBenchtopCount()), nullptr);
        // A fish tank's fish, a consumable container's contents.
        if (IsType(n.Fishtank))
            InitFishtank();
        else if (IsType(n.ConsumableContainer))
            ConsumableContainerRefresh();
        // A rechargeable object starts charged after its recharge time.
        const int recharge = definition->GetExtraData<int32_t>("recharge_time", 0);
        // The stored value is a point in time, not a remaining span: a recharge time of 300 at a
        // clock of 10000 stores 10300. It is written when the record has none yet, so loading
        // again does not restart the wait.
        if (recharge > 0 && !m_Record.GetState().HasField("recharge_timer"))
            SetPersistentValue("recharge_timer", int64_t(Time::Get().NowUTC() + recharge));
    }

    // On no benchtop yet; footprint writes and trigger sounds go back to how they were.
    m_BenchtopParent = nullptr;
    m_MuteAnimTriggers = muted;
    m_SuppressFootprint = suppressed;
}

// Ends in one of three ways: no mesh, where at most an effect holder is made; a model borrowed
// from an earlier scene placable of the same type; or a model assembled here. m_ModelAssembled
// tells the last from the borrowed one afterwards.
void MapObject::InitModel(const Symbol& type)
{
    const LifecycleSymbols& n = LifecycleNames();
    const ObjectType* definition = m_TypeDefinition;
    const CString mesh = definition->m_Mesh.value_or(CString());
    const bool scenePlacable = IsType(n.ScenePlacable);
    // A type without a mesh entry reads as an empty mesh, so both take this path. People come here
    // too, whatever mesh their type names.
    if (type == n.EffectMoney || type == n.StartAtHome || type == n.StartVisitor || mesh.empty()
        || HasObjectFlag(ObjectZeb)) {
        if (!scenePlacable)
            return;
        const CString effect = definition->GetExtraData<CString>("particle_fx", CString());
        if (effect.empty())
            return;
        // An empty model gives the effect a node to hang from, and lets the object be moved and
        // taken down like one with a mesh.
        midp::ReferenceCountedPointer<Model> model(new Model());
        m_ModelHold = model.get();
        m_Model = model.get();
        AddParticleFXOnNode(::m3g::m3g_cast<::m3g::Group>(m_Model->GetNode()), n.FxPlacable, effect,
                            definition->GetExtraData<float>("particle_scale", 0.0f));
        // Marks the holder as this object's own, so that DestroyModels unloads it.
        m_ModelAssembled = true;
        return;
    }

    if (scenePlacable && !g_DisableModelInstance) {
        IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        MapObject* first = scene != nullptr ? scene->FindFirstObjectOfType(type) : nullptr;
        // The object found must be another one, of exactly this type and not a derived one, with
        // its model already there. Otherwise this object assembles a model itself.
        if (first != nullptr && first != this && first->GetType() == type && first->m_Model != nullptr) {
            m_ModelHold = first->m_Model;
            m_Model = first->m_Model;
            ::m3g::NodeInstance* instance = new ::m3g::NodeInstance(m_Model->GetNode());
            m_ModelInstanceHold = instance;
            m_ModelInstance = instance;
            // m_ModelAssembled is not set on this path. DestroyModels therefore does not unload
            // the borrowed model, and InitKind does not restart its animation for the town map.
            return;
        }
    }

    midp::ReferenceCountedPointer<Model> model(new Model());
    model->AssembleObject(mesh, definition->GetTextureOverride(), definition->GetTextureOverrideID(), false, true);
    m_ModelHold = model.get();
    m_Model = model.get();
    // The canvas goes onto the model, so this waits until m_Model is set.
    if (EaselBehaviour* easel = GetBehaviour<EaselBehaviour>())
        easel->ShowStoredCanvas();
    // The first of its type is drawn through an instance as well, just like those that borrow its
    // model later.
    if (scenePlacable && !g_DisableModelInstance) {
        ::m3g::NodeInstance* instance = new ::m3g::NodeInstance(m_Model->GetNode());
        m_ModelInstanceHold = instance;
        m_ModelInstance = instance;
        m_SharesModel = true;
    }
    m_ModelAssembled = true;
}

// False also when there is no model or no player. Update takes false as "the animation is over",
// so a kind that waits for an animation moves straight on when there is nothing to play.
bool MapObject::IsModelAnimating() const
{
    const AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    return player != nullptr && (player->m_StateFlags & AnimPlayer3D::FLAG_ANIMATING) != 0;
}

// The first matching kind wins and the general idle start comes last, so a kind with a branch of
// its own does not reach it. Init calls this with a definition set, which the painting relies on.
void MapObject::InitKind()
{
    const LifecycleSymbols& n = LifecycleNames();
    AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
    // True implies that the model and the player exist, which is why the last branch uses both
    // without asking again.
    const bool hasIdle = player != nullptr && player->HasAnim(n.AnimIdle);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const bool mapMode = scene != nullptr && scene->IsTownMapView();

    if (IsType(n.IconMarker)) {
        // A town marker is caught by this branch too and gets no animation, not even the general
        // idle.
        if (!IsType(n.Town)) {
            SetRuntimeFlag(kRuntimeFlagLoop);
            SetAnim3D(n.AnimMarkerPulse, false);
        }
    } else if (IsType(n.Car)) {
        SetRuntimeFlag(kRuntimeFlagLoop);
        SetAnim3D(n.AnimCarIdle, false);
    } else if (IsType(n.Blocks)) {
        SetAnim3D(n.AnimBlocksIdle, false);
    } else if (LampBehaviour* lamp = GetBehaviour<LampBehaviour>()) {
        lamp->Init(hasIdle);
    } else if (IsType(n.Trashcan)) {
        // Init applies the saved state later, so this is not yet the restored state.
        if (m_StateNumber == 0)
            SetAnim3D(n.AnimTrashCanIdle, false);
    } else if (IsType(n.Painting)) {
        // The type's data picks which root of the model is shown, so several paintings can come
        // from one mesh.
        if (m_TypeDefinition->IsExtraDataUsable() && m_Model != nullptr)
            m_Model->SwitchRoot(m_TypeDefinition->GetExtraData<Symbol>("switch_node", Symbol()));
    } else if (IsType(n.CocktailGlass)) {
        SetAnim3D(n.AnimCocktailIdle, false);
    } else if (IsType(n.ScenePlacable) && m_ModelAssembled && mapMode) {
        SetRuntimeFlag(kRuntimeFlagLoop);
        SetAnim3D(n.AnimIdle, false);
        // A random speed around 100 keeps neighbouring placables from moving in step.
        if (player != nullptr)
            player->m_Speed = Random::GetInt(90, 110);
        // DestroyModels reads this mark and leaves such a model loaded.
        m_Model->SetIsMacromap(true);
    } else if (IsType(n.Bowl)) {
        // A bowl with nothing stored counts as full. Update stores false once the contents have
        // been consumed, so an emptied bowl is empty again after loading.
        SetAnim3D(GetPersistentValue("bowl_full", true) ? n.AnimFull : n.AnimEmpty, false);
    } else if (IsType(n.PlantMonster)) {
        UnsetRuntimeFlag(kRuntimeFlagLoop);
    } else if (IsType(n.Ufo)) {
        // Without looping the animation comes to an end, and that end is what makes Update flag
        // the object for destruction.
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        // Variant 1 is the plain idle, which has no number in its name; variant 2 plays
        // "ANIM_IDLE_2".
        const int variant = Random::GetInt(1, 4);
        char name[32];
        std::snprintf(name, sizeof(name), "%s_%d", "ANIM_IDLE", variant);
        SetAnim3D(variant == 1 ? n.AnimIdle : Symbol(name), false);
    } else if (hasIdle) {
        if (IsType(n.RabbitHutch)) {
            const bool food = GetPersistentValue("rabbit_food", false);
            // Written back at once, so that the record holds a value even when the default was
            // used. The lettuce node is shown or hidden to match it.
            SetPersistentValue("rabbit_food", food);
            m_Model->SetNodeRenderingEnable(int32_t(int(n.UserIdRabbitLettuce)), food);
            UnsetRuntimeFlag(kRuntimeFlagLoop);
        }
        SetAnim3D(n.AnimIdle, false);
        // Outside the town map the idle starts at a random moment, so that equal objects do not
        // move together. A duration of 2000 gives the bounds 0 and 1999; a duration of 0 would
        // give -1 as the upper bound and is left out.
        if (!mapMode) {
            player->SetAnimTime(0);
            const int duration = player->GetAnimDuration();
            if (duration > 0)
                player->SetAnimTime(Random::GetInt(0, duration - 1));
        }
    }
}

// Runs the kind's own step first and the shared animation, highlight and timers after it, so an
// animation chosen in the step is already advanced in the same frame.
void MapObject::Update(int dtMs)
{
    const LifecycleSymbols& n = LifecycleNames();
    m_StateTime += dtMs;
    // A flag set during one frame is acted on at the start of the next. Nothing may follow Destroy
    // here, since it can give up the last reference to this object.
    if (m_FlaggedForDestroy) {
        Destroy();
        return;
    }
    if (IsType(n.EffectPee)) {
        // The state test keeps the transition from being repeated every frame once the first
        // animation has ended.
        if (m_StateNumber != 1 && !IsModelAnimating())
            StateTransition(1);
    } else if (IsType(n.Door)) {
        DoorUpdate(dtMs);
    } else if (IsType(n.GardenStake)) {
        // Every garden stake owns its plants.
        GetPlantBehaviour()->Update(dtMs);
    } else if (IsType(n.Trashcan)) {
        // State 2 lasts as long as its animation and then settles into state 1.
        if (m_StateNumber == 2 && !IsModelAnimating())
            StateTransition(1);
    } else if (IsType(n.Shower)) {
        ShowerUpdate();
    } else if (IsType(n.Ducks)) {
        // Ducks without a model have nothing to play.
        if (m_Model != nullptr && !IsModelAnimating() && !m_Model->IsDrivenByHost()) {
            // Without looping the idle runs out, and that is the moment at which the next one is
            // picked.
            UnsetRuntimeFlag(kRuntimeFlagLoop);
            SetAnim3D(n.AnimDucks[Random::GetInt(0, 3)], false);
        }
    } else if (IsType(n.RabbitHutch)) {
        UpdateRabbit(dtMs);
    } else if (IsType(n.Bowl)) {
        const AnimPlayer3D* player = m_Model != nullptr ? m_Model->GetAnimPlayer() : nullptr;
        // The animation's name is checked because the player can be at rest for other reasons; a
        // bowl is emptied when the consuming animation has run out.
        if (player != nullptr && !IsModelAnimating() && player->m_CurrentAnim == n.AnimBeingConsumed) {
            SetRuntimeFlag(kRuntimeFlagLoop);
            SetAnim3D(n.AnimEmpty, false);
            SetPersistentValue("bowl_full", false);
        }
    } else if (IsType(n.BenchtopPlaceholder)) {
        // The placeholder lasts as long as somebody occupies it. It is flagged here and taken down
        // by the next Update.
        if (GetOccupantCount() == 0) {
            IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
            if (ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : nullptr)
                world->RemoveObject(this);
            m_FlaggedForDestroy = true;
        }
    } else if (PlantMonsterBehaviour* monster = GetPlantMonsterBehaviour()) {
        monster->Update(dtMs);
    } else if (IsType(n.Ufo)) {
        if (!IsModelAnimating())
            m_FlaggedForDestroy = true;
    }
    UpdateAnim3D(dtMs);
    // Objects on the town map get no highlight update.
    if (!HasObjectFlag(MacroMap))
        UpdateHighlight();
    UpdatePersistentTimersOnUpdate(dtMs);
}

// Takes the elapsed time in milliseconds. RestoreRealTimeActionState passes a whole absence in one
// call, so the span can be far longer than a second.
void MapObject::UpdateGameTick(int ms)
{
    const LifecycleSymbols& n = LifecycleNames();
    // State 1 is a town building that waits for a time held in the save. It moves to state 2 on
    // the first tick at or after that time, and without a save it stays as it is.
    if (HasObjectFlag(MacroMap) && m_StateNumber == 1) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (save != nullptr && Time::Get().NowUTC() >= save->GetBuildings().GetBuildingSublimationTime(m_Type))
            BuildingStateTransition(2);
    }
    if (IsType(n.Dancefloor))
        UpdateDancefloorGameTick(ms);
    else if (IsType(n.Letterbox))
        UpdateDailyMail(ms);
    else if (PlantMonsterBehaviour* monster = GetPlantMonsterBehaviour())
        monster->UpdateGameTick();
    UpdatePersistentTimersOnGameTick();
}

// Changes the height alone and keeps x and z. The footprint comes off while the old position still
// stands and goes on again after the refresh.
void MapObject::MoveToHeight(MapObject& object, float height)
{
    object.ApplyFootprint(false);
    object.MoveTo(Point3(object.m_Position.getX(), height, object.m_Position.getZ()));
    object.m_BoundsDirty = true;
    object.m_TransformDirty = true;
    object.RefreshFootprint();
    object.ApplyFootprint(true);
}

// Undoes in turn what ties the object to others: sound, cleaner, room light, benchtop links, scene
// list, models and tiles. Steps that need the type or the scene are passed over when it is
// missing.
void MapObject::Destroy()
{
    // The scene's list may hold the last reference: keep the object alive
    // until its own clean-up is done (an object on the stack has none).
    const qf::Ref<MapObject> self(GetRefCount() > 0 ? this : nullptr);
    const LifecycleSymbols& n = LifecycleNames();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (IsType(n.Stereo) && GetRuntimeFlag(kRuntimeFlagOn))
        TurnOff();
    if (IsType(n.PeeCleanerStation)) {
        // The cleaner is a person of its own in the scene, known here by the ID in the object's
        // record, and it goes together with its station.
        const Symbol cleaner = GetPersistentValue("pee_cleaner_id", Symbol());
        if (scene != nullptr && cleaner != Symbol())
            scene->KillZebWithID(cleaner);
    }
    if (LampBehaviour* lamp = GetBehaviour<LampBehaviour>())
        lamp->LeaveRoom();
    if (m_TypeDefinition != nullptr && (m_TypeDefinition->GetFlags() & BuildBenchtopCreate) != 0) {
        for (MapObject*& child : m_BenchtopChildren) {
            if (child == nullptr)
                continue;
            // The link is cut before the child is moved, so the child no longer points at an
            // object that is going away. It comes down to the height of the supplier it stood on.
            child->m_BenchtopParent = nullptr;
            MoveToHeight(*child, m_Position.getY());
            // The slot is emptied and not erased, which also keeps the loop over the list valid.
            child = nullptr;
        }
    } else if (m_BenchtopParent != nullptr) {
        // Kept in a local because the member is cleared before the parent's height is read.
        MapObject* parent = m_BenchtopParent;
        for (MapObject*& slot : parent->m_BenchtopChildren) {
            if (slot == this)
                slot = nullptr;
        }
        m_BenchtopParent = nullptr;
        MoveToHeight(*this, parent->m_Position.getY());
    }
    if (scene != nullptr)
        scene->RemoveObject(this);
    DestroyModels();
    if (m_TypeDefinition != nullptr)
        ApplyFootprint(false);
    RemovePathfindOccupiedFootprint();
    StopSound();
    // Leaving the scene is not putting the fire out: the save keeps
    // "burning", so that the object burns again when it is loaded.
    if (scene != nullptr && (GetPersistentValue("burning", false) || m_OnFire))
        scene->RemoveBurningObject(*this);
    m_OnFire = false;
}

// Can be called again without harm to its own bookkeeping: afterwards the pointers are null and
// the effects are gone, so a second call finds nothing to take down.
void MapObject::DestroyModels()
{
    // The effects go first: some hang in the world rather than the model.
    for (auto& effect : m_Effects) {
        ::m3g::Node* root = effect.second ? effect.second->GetNode() : nullptr;
        // Effects can be empty or hang nowhere; those that do have a parent are taken off it
        // before their models are let go.
        if (root != nullptr && root->GetParent() != nullptr)
            ModelManager::OrphanNode(root);
    }
    m_Effects.clear();
    // A town-map model's root belongs to the town scene: it is only let go.
    if (m_Model != nullptr && m_ModelAssembled && !m_Model->IsMacromap())
        m_Model->Unload();
    // The instance shows a node of the model, so it is let go before the model. Each plain pointer
    // is cleared with the reference that backs it.
    m_ModelInstanceHold = nullptr;
    m_ModelInstance = nullptr;
    m_ModelHold = nullptr;
    m_Model = nullptr;
    m_SharesModel = false;
    m_ModelAssembled = false;
    if (PlantBehaviour* plants = GetPlantBehaviour())
        plants->ClearFruit();
}

// Brings states back in line with what is really going on, where the cause of a state may have
// ended without the object being told.
void MapObject::CheckAndRepairState()
{
    const LifecycleSymbols& n = LifecycleNames();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // A device that nobody occupies is switched off; the dance floor is exempt.
    if (HasObjectFlag(TurnsOn) && !IsType(n.Dancefloor) && GetOccupantCount() == 0)
        TurnOff();
    // The garden stake's plant data is repaired by the plants themselves.
    if (IsType(n.ExtinguisherReceptacle))
        SetAnim3D(scene != nullptr && scene->AreObjectsBurning() ? n.AnimOn : n.AnimIdle, false);
    if (IsType(n.Cot))
        SetupCot();
    // A camera outside its rest state needs somebody practising filming. If nobody is, or there is
    // no scene to ask, it returns to state 0.
    if (IsType(n.MovieCamera) && m_StateNumber != 0
        && (scene == nullptr || scene->GetActiveZebCountWithAction(n.PracticeFilming) == 0))
        StateTransition(0);
}

void ZebWorld::RemoveObject(MapObject* object)
{
    (void)object; // world preparation removes the object's record from the house
}

// Depends on the condition alone and not on the object's state.
bool MapObject::MeetsCondition(const Symbol& condition) const
{
    return condition == LifecycleNames().Home;
}

// Makes up for time away with a single tick: 2.5 seconds become 2500 milliseconds. Zero and
// negative spans are skipped, and the answer is false in either case.
bool MapObject::RestoreRealTimeActionState(float seconds)
{
    if (seconds > 0.0f)
        UpdateGameTick(int(seconds * 1000.0f));
    return false;
}

// Returns the first match in the scene's order. An object that is itself a person and has itself
// in its queue does not count as its own user.
IZebObject* MapObject::FindZebInteractingWithMe() const
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return nullptr;
    for (IZebObject* zeb : scene->GetActiveZebObjects()) {
        // The queue is asked first: telling the object from the person takes
        // a cross-cast, dear beside the question, and is needed only for a
        // person whose queue names the object.
        if (zeb != nullptr && zeb->IsObjectInActionQueue(this) && dynamic_cast<const MapObject*>(zeb) != this)
            return zeb;
    }
    return nullptr;
}

// An empty symbol stands for "no stair action", both for an object without a definition and for a
// type that names none.
Symbol MapObject::GetStairAction() const
{
    if (m_TypeDefinition == nullptr)
        return Symbol();
    return m_TypeDefinition->GetExtraData<Symbol>("stair_action", Symbol());
}

// Asks the engine to save at a moment that suits it instead of saving here. Without an engine the
// request is dropped.
void MapObject::RequestSave() const
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

} // namespace qf::app
