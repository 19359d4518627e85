// Garden stakes and plant monsters: a planted seed grows in one plant model
// per spawn node of the stake, hangs its fruits, is harvested and sold slot
// by slot, and a risky harvest grows into a plant monster that harasses
// nearby people until someone defeats it.
#include "world/live/MapObject.h"

#include "buildmode/IBuildMode.h"
#include "data/SeedFactory.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "house/live/House.h"
#include "microedition/m3g/Group.h"
#include "people/IZebObject.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameProgress.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/ModelManager.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "worldgrid/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

struct PlantSymbols {
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol AbstractGardenStake { "OBJECT_ABSTRACT_GARDEN_STAKE" };
    Symbol PlantMonster { "OBJECT_PLANT_MONSTER" };
    Symbol NodeStakes { "USERID_NODE_STAKES" };
    Symbol AnimFruitGrow { "ANIM_GARDENING_FRUIT_GROW" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimFidget { "ANIM_IDLEFIDGET_CHECKWATCH" };
    Symbol AnimHarass1 { "ANIM_HARRASS_BYSTANDER1" };
    Symbol AnimHarass2 { "ANIM_HARRASS_BYSTANDER2" };
    Symbol AnimSpawn { "ANIM_SPAWN" };
    Symbol AnimTentaclesIntro { "ANIM_TENTACLES_INTRO" };
    Symbol AnimTentaclesLoop { "ANIM_TENTACLES_LOOP" };
    Symbol AnimTentaclesOutro { "ANIM_TENTACLES_OUTRO" };
    Symbol GoalHarvest { "GOAL_HARVESTSOMETHING" };
    Symbol TutorialSeedMonster { "TUTORIAL_SEED_MONSTER" };
    Symbol RiskTitle { "STRING_FIRST_RISKREWARD_PLANT_TITLE" };
    Symbol RiskText { "STRING_FIRST_RISKREWARD_PLANT" };
};

const PlantSymbols& PlantNames()
{
    static const PlantSymbols s_Names;
    return s_Names;
}

constexpr float kPi = 3.14159265358979323846f;
// The gardening token's bonus on a harvest.
constexpr float kGardeningBonus = 1.25f;

const ObjectType* SeedType(const Symbol& seed)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory != nullptr && seed != Symbol() ? factory->GetObjectType(seed) : nullptr;
}

// The seed type's own entry in its database; an empty object without one.
serialization::Object SeedData(const ObjectType* type)
{
    serialization::Database* database = type != nullptr ? type->GetSourceDatabase() : nullptr;
    if (database == nullptr)
        return serialization::Object();
    const serialization::Array types = database->GetRoot().GetArray("object_types");
    if (type->GetIndex() < 0 || type->GetIndex() >= types.Size())
        return serialization::Object();
    return types.GetObject(type->GetIndex());
}

template <class T>
T SeedValue(const Symbol& seed, const char* key, const T& fallback)
{
    const serialization::Object data = SeedData(SeedType(seed));
    return data.IsValid() ? data.Get<T>(key, fallback) : fallback;
}

const PlantGrowthStyle* GrowthStyleOf(const Symbol& seed)
{
    const SeedFactory* seeds = SeedFactory::m_Instance;
    if (seeds == nullptr || SeedType(seed) == nullptr)
        return nullptr;
    return seeds->GetGrowthStyle(SeedValue<Symbol>(seed, "growth_style", Symbol()));
}

// The player's handle on the model's animation: started with the restart
// option and stopped, so that the caller sets its time.
void StartStopped(Model& model, const Symbol& anim)
{
    if (AnimPlayer3D* player = model.GetAnimPlayer()) {
        player->StartAnim(anim, AnimPlayer3D::OPTION_RESTART);
        player->SetAnimating(false);
    }
}

// The clip time at fraction `fraction` of its duration: 0 below 0, the end
// above 1, truncated to whole milliseconds.
void SetAnimFraction(Model& model, float fraction)
{
    AnimPlayer3D* player = model.GetAnimPlayer();
    if (player == nullptr)
        return;
    const float clamped = fraction < 0.0f ? 0.0f : std::min(fraction, 1.0f);
    player->SetAnimTime(int32_t(float(player->GetAnimDuration()) * clamped));
}

void DetachModel(Model* model)
{
    if (model != nullptr && model->GetNode() != nullptr && model->GetNode()->GetParent() != nullptr)
        ModelManager::OrphanNode(model->GetNode());
}

float NormaliseDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    if (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

void RequestSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

} // namespace

// ---- Planting ----------------------------------------------------------------

void MapObject::SetPlantPersistence(const Symbol& seed, IZebObject* planter)
{
    if (!IsType(PlantNames().GardenStake))
        return;
    m_PlantSeed = seed;
    SetPersistentValue("plant_seed", seed);
    SetPersistentValue("was_platinum", planter != nullptr && planter->IsCurrentActionPlatinum());
}

void MapObject::PlantSeed(const Symbol& seed, IZebObject* planter)
{
    (void)planter;
    const PlantSymbols& n = PlantNames();
    SetupPlantModel(seed);
    ExplainFirstRiskOrRefund(n.TutorialSeedMonster, n.RiskTitle, n.RiskText);
}

void MapObject::SetupPlantModel(const Symbol& seed)
{
    m_PlantAge = 0;
    if (SeedType(seed) == nullptr)
        return;
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    if (const PlantGrowthStyle* style = GrowthStyleOf(seed)) {
        StateTransition(2);
        SpawnPlantModels(style);
    }
    if (m_Model != nullptr && m_Model->GetAnimPlayer() != nullptr)
        m_Model->GetAnimPlayer()->SetAnimating(false);
}

void MapObject::SpawnPlantModels(const PlantGrowthStyle* style)
{
    if (style == nullptr)
        return;
    const CString file =
        m_TypeDefinition != nullptr ? m_TypeDefinition->GetExtraData<CString>("plant_model", CString()) : CString();
    const std::vector<::m3g::Node*> spawnNodes = m_Model != nullptr ? m_Model->FindSpawnTreeNodeList()
                                                                    : std::vector<::m3g::Node*>();
    for (ModelPointer& plant : m_PlantModels)
        DetachModel(plant.get());
    m_PlantModels.clear();
    PlantClearFruit();
    for (::m3g::Node* spawn : spawnNodes) {
        ModelPointer plant(new Model());
        plant->AssembleObject(file, CString(), Symbol(), false, false);
        plant->SwitchRoot(style->m_RootNode);
        // A spawn node that is not a group holds no plant.
        ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(spawn);
        if (group == nullptr)
            continue;
        if (plant->GetNode() != nullptr)
            group->AddChild(plant->GetNode());
        m_PlantModels.push_back(plant);
    }
    for (ModelPointer& plant : m_PlantModels) {
        plant->SwitchRoot(style->m_RootNode);
        StartStopped(*plant, style->m_GrowAnim);
    }
    if (m_Model != nullptr)
        m_Model->CacheMeshes();
    UpdateTint();
    UpdateModel();
}

int MapObject::GetPlantMaturityAge(const Symbol& seed)
{
    if (SeedType(seed) == nullptr)
        return 0;
    return SeedValue<int32_t>(seed, "time_to_maturity", 0) * 1000;
}

// ---- Growing -----------------------------------------------------------------

void MapObject::PlantUpdate(int dtMs)
{
    const int maturity = GetPlantMaturityAge(m_PlantSeed);
    if (m_PlantSeed == Symbol() || maturity <= 0) {
        m_PlantAge = 0;
        return;
    }
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    const PlantGrowthStyle* style = GrowthStyleOf(m_PlantSeed);
    const float foliage = float(maturity) * (style != nullptr ? style->m_FoliageGrowthFraction : 0.0f);
    const int spawn = SeedValue<int32_t>(m_PlantSeed, "fruit_spawn_duration", 0);
    m_PlantAge += dtMs;
    const float age = float(m_PlantAge);
    float growth = 0.0f;
    float ripening = 0.0f;
    int state = GetStateNumber();
    if (state == 1) {
        m_PlantAge = maturity;
        growth = 1.0f;
        ripening = 1.0f;
    } else if (state < 2 || state > 4) {
        m_PlantAge = 0;
    } else {
        if (state == 2) {
            growth = foliage > 0.0f ? age / foliage : 1.0f;
            if (age >= foliage) {
                StateTransition(3);
                state = 3;
            }
        }
        if (state == 3) {
            // The phase's elapsed time, so that each fruit appears at its
            // own share of the spawning phase.
            const int elapsed = int(age - foliage);
            for (ModelPointer& plant : m_PlantModels) {
                if (plant)
                    DelayedFruitSpawnForModel(spawn, elapsed, plant.get(), m_PlantFruits[plant.get()]);
            }
            growth = 1.0f;
            if (age >= foliage + float(spawn)) {
                StateTransition(4);
                state = 4;
            }
        }
        if (state == 4) {
            growth = 1.0f;
            const float ripeningTime = float(maturity) - (foliage + float(spawn));
            ripening = ripeningTime > 0.0f ? (age - (foliage + float(spawn))) / ripeningTime : 1.0f;
            if (m_PlantAge >= maturity) {
                StateTransition(1);
                ripening = 1.0f;
                m_PlantAge = maturity;
            }
        }
    }
    for (ModelPointer& plant : m_PlantModels) {
        if (plant)
            SetAnimFraction(*plant, growth);
    }
    for (auto& [plant, fruits] : m_PlantFruits) {
        for (ModelPointer& fruit : fruits) {
            if (fruit)
                SetAnimFraction(*fruit, ripening);
        }
    }
}

void MapObject::DelayedFruitSpawnForModel(int spawnDuration, int elapsed, Model* plant,
                                          std::vector<ModelPointer>& fruits)
{
    const PlantGrowthStyle* style = GrowthStyleOf(m_PlantSeed);
    if (style == nullptr || plant == nullptr)
        return;
    const size_t count = style->m_SpawnNodes.size();
    for (size_t i = count; i < fruits.size(); ++i)
        DetachModel(fruits[i].get());
    fruits.resize(count);
    const CString file = SeedType(m_PlantSeed)->GetExtraData<CString>("fruit_model", CString());
    ZebWorld* world = GetZebWorld();
    for (size_t i = 0; i < count; ++i) {
        const PlantGrowthStyle::FruitLocator& locator = style->m_SpawnNodes[i];
        const bool due = float(elapsed) >= float(spawnDuration) * locator.m_TimeRatio || elapsed >= spawnDuration;
        if (!due || fruits[i])
            continue;
        ModelPointer fruit(new Model());
        fruit->AssembleObject(file, CString(), Symbol(), false, false);
        fruit->SetTint(world != nullptr ? world->GetTint() : 0xFFFFFFFFu);
        if (fruit->GetNode() != nullptr)
            plant->AttachUnderLocator(fruit->GetNode(), locator.m_NodeId);
        if (m_Model != nullptr)
            m_Model->CacheMeshes();
        UpdateModel();
        StartStopped(*fruit, PlantNames().AnimFruitGrow);
        fruits[i] = fruit;
    }
}

void MapObject::SetPlantGrowthComplete()
{
    m_PlantAge = GetPlantMaturityAge(m_PlantSeed);
    if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer()) {
        for (size_t slot = 0; slot < m_PlantModels.size(); ++slot) {
            if (m_PlantModels[slot])
                icons->AddFruitReadyEffect(this, int(slot));
        }
    }
    if (GetTimeEventSusceptibility() > 0) {
        if (MapObject* monster = FindOrCreatePlantMonster()) {
            monster->UnsetRuntimeFlag(kRuntimeFlagLoop);
            monster->SetAnim3D(PlantNames().AnimTentaclesIntro, false);
            monster->StateTransition(6);
        }
    }
    PlantUpdate(0);
    StateTransition(1);
}

void MapObject::SetPlantModelsTint(uint32_t tint)
{
    for (ModelPointer& plant : m_PlantModels) {
        if (plant)
            plant->SetTint(tint);
    }
    for (auto& [plant, fruits] : m_PlantFruits) {
        for (ModelPointer& fruit : fruits) {
            if (fruit)
                fruit->SetTint(tint);
        }
    }
}

// ---- Slots and harvest -------------------------------------------------------

uint32_t MapObject::GetPlantMask() const
{
    uint32_t mask = 0;
    for (size_t slot = 0; slot < m_PlantModels.size() && slot < 32; ++slot) {
        if (m_PlantModels[slot])
            mask |= 1u << slot;
    }
    return mask;
}

int MapObject::GetPlantMonsterSusceptibility() const
{
    if (GetPlantMask() != 15)
        return 0;
    return SeedValue<int32_t>(m_PlantSeed, "monster_susceptibility", 0);
}

MapObject::Point3 MapObject::GetPlantPosition(unsigned slot)
{
    Vector3 centre(0.0f, 0.0f, 0.0f);
    Vector3 half(0.0f, 0.0f, 0.0f);
    GetWorldFootprint(centre, half);
    const Point3 base(centre.getX(), m_Position.getY(), centre.getZ());
    if (m_PlantModels.empty())
        return base;
    const size_t index = std::min<size_t>(slot, m_PlantModels.size() - 1);
    const Model* plant = m_PlantModels[index].get();
    ::m3g::Node* root = m_Model != nullptr ? m_Model->GetNode() : nullptr;
    if (plant == nullptr || plant->GetNode() == nullptr || root == nullptr)
        return base;
    // The locators above the plant carry translations only.
    float x = 0.0f;
    float z = 0.0f;
    for (const ::m3g::Node* node = plant->GetNode(); node != nullptr && node != root; node = node->GetParent()) {
        float translation[3] = { 0.0f, 0.0f, 0.0f };
        node->GetTranslation(translation);
        x += translation[0];
        z += translation[2];
    }
    const float radians = float(Facing::FacingToRotation(m_Facing)) * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Point3(base.getX() + c * x + s * z, base.getY(), base.getZ() + c * z - s * x);
}

std::string MapObject::GetFruitIconPathForSeed() const
{
    const ObjectType* seed = SeedType(m_PlantSeed);
    return seed != nullptr ? std::string(seed->GetExtraData<CString>("fruit_icon", CString()).c_str()) : std::string();
}

bool MapObject::PlantCanSpawnMonster()
{
    return (GetStateNumber() == 1 || Tweaks::PLANT_MONSTER_ALWAYS_SPAWN) && GetTimeEventSusceptibility() > 0;
}

bool MapObject::PlantWillSpawnMonster()
{
    m_KindFlag = false;
    if (GetStateNumber() != 1 && !Tweaks::PLANT_MONSTER_ALWAYS_SPAWN)
        return false;
    m_KindFlag = Tweaks::PLANT_MONSTER_ALWAYS_SPAWN || Random::GetPercent() < GetTimeEventSusceptibility();
    return m_KindFlag;
}

bool MapObject::PlantSpawnMonster()
{
    const PlantSymbols& n = PlantNames();
    const bool spawn = m_KindFlag;
    m_KindFlag = false;
    if (spawn) {
        if (MapObject* monster = FindOrCreatePlantMonster()) {
            monster->UnsetRuntimeFlag(kRuntimeFlagLoop);
            monster->SetAnim3D(n.AnimSpawn, false);
            monster->StateTransition(0);
        }
        if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
            icons->RemoveFruitEffects(this);
        PlantClearFruit();
        if (m_Model != nullptr)
            m_Model->SetNodeRenderingEnable(int32_t(int(n.NodeStakes)), false);
        StateTransition(6);
    } else {
        DestroyMonsterVines();
        StateTransition(1);
    }
    RequestSaveWhenSafe();
    return spawn;
}

int MapObject::PlantSellHarvest(int slot)
{
    if (PlantSpawnMonster() || GetStateNumber() != 1)
        return 0;
    float xp = float(SeedValue<int32_t>(m_PlantSeed, "harvest_xp", 0));
    float reward = float(SeedValue<int32_t>(m_PlantSeed, "sale_reward", 0));
    if (GetPersistentValue("was_platinum", false)) {
        xp *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        reward *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
    }
    if (GetPersistentValue("gardening_bonus", false)) {
        xp *= kGardeningBonus;
        reward *= kGardeningBonus;
    }
    const unsigned index = slot < 0 ? 0u : unsigned(slot);
    Point3 position = GetPlantPosition(index);
    Point3 boxMin(0.0f, 0.0f, 0.0f);
    Point3 boxMax(0.0f, 0.0f, 0.0f);
    GetWorldBoundingBox(boxMin, boxMax);
    position.setY(boxMax.getY());

    std::string name(m_PlantSeed.c_str());
    if (name.size() >= 15)
        name = name.substr(name.size() - 14);
    const std::wstring reason = L"Sell:" + std::wstring(name.begin(), name.end());

    const int money = int(reward);
    const int experience = int(xp);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer();
    if (reward > 0.0f) {
        if (save != nullptr)
            save->GetProgress().AdjustMoney(money, reason);
        if (icons != nullptr)
            icons->AddMoneyEffect(this, position, money, slot);
    }
    if (xp > 0.0f) {
        if (save != nullptr)
            save->GetProgress().AdjustMetascoreXP(experience, reason);
        if (icons != nullptr)
            icons->AddXPEffect(this, position, experience, slot);
    }
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->CompleteEvent(PlantNames().GoalHarvest);

    const unsigned last = m_PlantModels.empty() ? 0u : unsigned(m_PlantModels.size() - 1);
    PlantRemoveAtIndex(std::min(index, last));
    if (GetPlantMask() == 0) {
        PlantClearFruit();
        PlantClearData();
    }
    return money;
}

void MapObject::PlantRemoveAtIndex(unsigned slot)
{
    if (slot >= m_PlantModels.size() || !m_PlantModels[slot])
        return;
    Model* plant = m_PlantModels[slot].get();
    if (AnimPlayer3D* player = plant->GetAnimPlayer())
        player->StartAnim(PlantNames().AnimIdle, AnimPlayer3D::OPTION_RESTART);
    DetachModel(plant);
    if (m_Model != nullptr)
        m_Model->CacheMeshes();
    UpdateModel();
    m_PlantModels[slot] = nullptr;
}

void MapObject::PlantClearFruit()
{
    for (auto& [plant, fruits] : m_PlantFruits) {
        for (ModelPointer& fruit : fruits) {
            if (!fruit)
                continue;
            DetachModel(fruit.get());
            fruit->Unload();
        }
    }
    m_PlantFruits.clear();
    if (m_Model != nullptr) {
        m_Model->CacheMeshes();
        UpdateModel();
    }
}

void MapObject::PlantClearData()
{
    StateTransition(0);
    UnsetRuntimeFlag(kRuntimeFlagLoop);
    m_PlantSeed = Symbol();
    SetPersistentValue("plant_seed", Symbol());
    SetPersistentValue("was_platinum", false);
    SetPersistentValue("plant_monster", false);
    SetPersistentValue("gardening_bonus", false);
    m_PlantAge = 0;
    if (m_Model != nullptr)
        m_Model->SetNodeRenderingEnable(int32_t(int(PlantNames().NodeStakes)), true);
    m_KindFlag = false;
}

void MapObject::ClearActivePlants()
{
    for (unsigned slot = 0; slot < m_PlantModels.size(); ++slot) {
        if (!m_PlantModels[slot])
            continue;
        PlantRemoveAtIndex(slot);
        if (GetPlantMask() == 0) {
            PlantClearFruit();
            PlantClearData();
        }
    }
    PlantClearData();
}

// ---- The save ----------------------------------------------------------------

void MapObject::PlantSerialize()
{
    SetPersistentValue("plant_seed", m_PlantSeed);
    SetPersistentValue("plant_age", int(m_PlantAge));
    SetPersistentValue("last_update", int64_t(Time::Get().NowUTC()));
    SetPersistentValue("plant_mask", int(GetPlantMask()));
    SetPersistentValue("plant_monster", GetStateNumber() == 6);
}

void MapObject::PlantDeserialize()
{
    m_PlantSeed = GetPersistentValue("plant_seed", Symbol());
    if (m_PlantSeed == Symbol())
        return;
    SetupPlantModel(m_PlantSeed);
    if (GetPersistentValue("plant_monster", false)) {
        if (m_Model != nullptr)
            m_Model->SetNodeRenderingEnable(int32_t(int(PlantNames().NodeStakes)), false);
        StateTransition(6);
        return;
    }
    // The time away counts: the saved age plus the seconds since the save.
    const int64_t now = Time::Get().NowUTC();
    int64_t lastUpdate = now;
    if (const serialization::Object state = GetRecord().GetState(); state.IsValid())
        lastUpdate = state.Get<int64_t>("last_update", now);
    const float age = float(GetPersistentValue("plant_age", 0)) + float(now - lastUpdate) * 1000.0f;
    m_PlantAge = age >= 2147483647.0f ? INT32_MAX : age <= -2147483648.0f ? INT32_MIN : int32_t(age);
    SetStateNumber(2);
    PlantUpdate(0);
    if (m_PlantAge >= GetPlantMaturityAge(m_PlantSeed)) {
        const uint32_t mask = uint32_t(GetPersistentValue("plant_mask", 0));
        for (unsigned slot = 0; slot < m_PlantModels.size(); ++slot) {
            if (slot >= 32 || (mask & (1u << slot)) == 0)
                PlantRemoveAtIndex(slot);
        }
        SetPlantGrowthComplete();
    }
}

// ---- Plant monsters ----------------------------------------------------------

bool MapObject::HasSpawnedPlantMonster() const
{
    return IsType(PlantNames().GardenStake) && GetStateNumber() == 6;
}

MapObject* MapObject::FindOrCreatePlantMonster()
{
    const PlantSymbols& n = PlantNames();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return nullptr;
    const Tile tile = GetTilePosition();
    if (MapObject* monster = scene->GetObjectAtByType(n.PlantMonster, tile, false))
        return monster;
    ZebWorld* world = scene->GetZebWorld();
    ISceneGame* game = scene->GetSceneGame();
    if (world == nullptr || game == nullptr)
        return nullptr;
    const ObjectRecord record = world->AddObject(n.PlantMonster, m_Position, m_Facing);
    MapObject* monster = game->CreateObjectOnWorldTile(n.PlantMonster, tile, m_Facing, Symbol(), record, true);
    if (monster == nullptr)
        return nullptr;
    if (const std::shared_ptr<qf::app::House>& house = world->GetHouse())
        house->AddObject(monster);
    if (IBuildMode* buildMode = IBuildMode::GetCurrent())
        buildMode->ClearValidState(monster);
    return monster;
}

void MapObject::DestroyMonsterVines()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    MapObject* monster =
        scene != nullptr ? scene->GetObjectAtByType(PlantNames().PlantMonster, GetTilePosition(), false) : nullptr;
    if (monster == nullptr || monster->GetStateNumber() == 7)
        return;
    monster->UnsetRuntimeFlag(kRuntimeFlagLoop);
    monster->SetAnim3D(PlantNames().AnimTentaclesOutro, false);
    monster->StateTransition(7);
    if (ZebWorld* world = scene->GetZebWorld())
        world->RemoveObject(monster->GetRecord());
}

void MapObject::MonsterDefeated()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (ZebWorld* world = scene != nullptr ? scene->GetZebWorld() : nullptr)
        world->RemoveObject(GetRecord());
    m_FlaggedForDestroy = true;
    if (scene != nullptr) {
        if (MapObject* stake = scene->GetObjectAtByType(PlantNames().GardenStake, GetTilePosition(), false))
            stake->PlantClearData();
    }
}

IZebObject* MapObject::GetMonsterTarget() const
{
    return dynamic_cast<IZebObject*>(m_TargetZeb.get());
}

IZebObject* MapObject::MonsterFindNearbyZeb()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return nullptr;
    ZebWorld* world = scene->GetZebWorld();
    Vector3 centre(0.0f, 0.0f, 0.0f);
    Vector3 half(0.0f, 0.0f, 0.0f);
    GetWorldFootprint(centre, half);
    const Point3 from(centre.getX(), m_Position.getY(), centre.getZ());
    const float reach = Tweaks::PLANT_MONSTER_HARASS_DISTANCE * ZebWorld::kTileSize;
    float best = reach * reach;
    IZebObject* nearest = nullptr;
    for (IZebObject* zeb : scene->GetActiveZebObjects()) {
        const MapObject* person = dynamic_cast<const MapObject*>(zeb);
        if (person == nullptr || person == this)
            continue;
        // People on room floor are never harassed.
        if (world != nullptr && (uint32_t(world->GetAttribute(person->GetTilePosition())) & ATTRIB_ROOM) != 0)
            continue;
        const Vector3 d = person->GetPos() - from;
        const float distance = float(lengthSqr(d));
        if (distance < best || (nearest == nullptr && distance <= best)) {
            best = distance;
            nearest = zeb;
        }
    }
    return nearest;
}

void MapObject::MonsterSnapToFace(IZebObject* zeb)
{
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    if (person == nullptr)
        return;
    Vector3 centre(0.0f, 0.0f, 0.0f);
    Vector3 half(0.0f, 0.0f, 0.0f);
    GetWorldFootprint(centre, half);
    const int dx = int(person->GetPos().getX() - centre.getX());
    const int dz = int(person->GetPos().getZ() - centre.getZ());
    if (dx == 0 && dz == 0)
        return;
    int facing = 0;
    if (std::abs(dz) < std::abs(dx))
        facing = dx > 0 ? Facing::FACING_X_POS : Facing::FACING_X_NEG;
    else
        facing = dz > 0 ? Facing::FACING_Z_POS : Facing::FACING_Z_NEG;
    SetOverrideFacingAngle(float(Facing::FacingToRotation(facing)));
}

bool MapObject::MonsterFaceZeb(IZebObject* zeb, int dtMs)
{
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    if (person == nullptr)
        return false;
    Vector3 centre(0.0f, 0.0f, 0.0f);
    Vector3 half(0.0f, 0.0f, 0.0f);
    GetWorldFootprint(centre, half);
    const float dx = person->GetPos().getX() - centre.getX();
    const float dz = person->GetPos().getZ() - centre.getZ();
    // Facing +x is 90 degrees and +z is 0.
    const int direction = int(std::lround(std::atan2(dx, dz) * 180.0 / double(kPi)));
    const float target = NormaliseDegrees(
        float(Facing::FacingToRotation(Facing::RotationToFacing(Facing::ClosestRotationTo(direction)))));
    const float current = NormaliseDegrees(GetFacingAngle());
    const float delta = NormaliseDegrees(target - current);
    const float step = float(dtMs) * 0.001f * std::fabs(delta) * 6.0f;
    float turned = current;
    if (target < -90.0f && current > 90.0f)
        turned += step;
    else if (target > 90.0f && current < -90.0f)
        turned -= step;
    else
        turned += delta >= 0.0f ? step : -step;
    turned = NormaliseDegrees(turned);
    const float remaining = NormaliseDegrees(target - turned);
    if ((remaining > 0.0f && delta < 0.0f) || (remaining < 0.0f && delta > 0.0f))
        turned = target;
    SetOverrideFacingAngle(turned);
    return std::lround(NormaliseDegrees(target - turned)) == 0;
}

void MapObject::MonsterUpdate(int dtMs)
{
    const PlantSymbols& n = PlantNames();
    const bool idle = !IsModelAnimating();
    const auto anyLock = [this] {
        return std::any_of(m_Occupants.begin(), m_Occupants.end(),
                           [](const OccupiedLock& lock) { return lock.m_Holder != nullptr; });
    };
    const auto playOnce = [this](const Symbol& anim) {
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        SetAnim3D(anim, false);
    };
    switch (GetStateNumber()) {
    case 0:
        if (idle)
            StateTransition(1);
        break;
    case 1:
    case 5: {
        if (anyLock()) {
            StateTransition(2);
            break;
        }
        if (!idle)
            break;
        UnsetRuntimeFlag(kRuntimeFlagLoop);
        const int state = GetStateNumber();
        if (m_TargetZeb) {
            const int chance = state == 1 ? Tweaks::PLANT_MONSTER_HARASS_CHANCE_INITIAL
                                          : Tweaks::PLANT_MONSTER_HARASS_CHANCE_REPEAT;
            if (Random::GetPercent() < chance) {
                StateTransition(3);
                playOnce(n.AnimIdle);
                break;
            }
        }
        playOnce(state == 5 || Random::GetPercent() < 80 ? n.AnimIdle : n.AnimFidget);
        break;
    }
    case 2: {
        IZebObject* occupant = GetFirstOccupant();
        if (occupant == nullptr) {
            StateTransition(1);
            break;
        }
        if (m_Model != nullptr && m_Model->IsDrivenByHost())
            MonsterSnapToFace(occupant);
        else
            MonsterFaceZeb(occupant, dtMs);
        break;
    }
    case 3:
        if (!m_TargetZeb)
            StateTransition(1);
        else if (MonsterFaceZeb(GetMonsterTarget(), dtMs))
            StateTransition(4);
        else if (idle)
            playOnce(n.AnimIdle);
        break;
    case 4:
        if (!m_TargetZeb) {
            StateTransition(1);
        } else if (!MonsterFaceZeb(GetMonsterTarget(), 0)) {
            StateTransition(3);
        } else {
            StateTransition(5);
            playOnce(Random::GetBool() ? n.AnimHarass1 : n.AnimHarass2);
        }
        break;
    case 6:
        if (idle) {
            SetRuntimeFlag(kRuntimeFlagLoop);
            SetAnim3D(n.AnimTentaclesLoop, false);
        }
        break;
    case 7:
        if (idle)
            m_FlaggedForDestroy = true;
        break;
    default:
        break;
    }
}

void MapObject::MonsterUpdateGameTick()
{
    if (std::any_of(m_Occupants.begin(), m_Occupants.end(),
                    [](const OccupiedLock& lock) { return lock.m_Holder != nullptr; }))
        return;
    const auto asObject = [](IZebObject* zeb) { return dynamic_cast<MapObject*>(zeb); };
    switch (GetStateNumber()) {
    case 1:
        m_TargetZeb = asObject(MonsterFindNearbyZeb());
        if (m_TargetZeb)
            StateTransition(3);
        break;
    case 3:
    case 4:
        m_TargetZeb = asObject(MonsterFindNearbyZeb());
        if (!m_TargetZeb)
            StateTransition(1);
        break;
    case 5: {
        const qf::Ref<MapObject> nearest = asObject(MonsterFindNearbyZeb());
        const bool changed = nearest.get() != m_TargetZeb.get();
        m_TargetZeb = nearest;
        if (!m_TargetZeb)
            StateTransition(1);
        else if (changed)
            StateTransition(3);
        break;
    }
    default:
        break;
    }
}

} // namespace qf::app
