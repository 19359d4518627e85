// Garden stakes: a planted seed grows in one plant model per spawn node of
// the stake, hangs its fruits, is harvested and sold slot by slot, and a
// risky harvest grows into a plant monster on the stake's tile.
#include "world/live/PlantBehaviour.h"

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
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/ModelManager.h"
#include "worldgrid/Facing.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// Carries a stake from planting to sale through the object's state number: 2 foliage, 3 fruit
// spawning, 4 ripening, 1 mature, 0 cleared, 6 taken by a monster. SetPersistence stores the seed,
// PlantSeed builds the models, and Update adds time to m_Age, moves the state on and sets each
// clip by fraction instead of letting it play. WillSpawnMonster has to run before SellHarvest,
// which acts on the decision it left in m_MonsterNext. Slot numbers are indices into
// m_PlantModels, whose raw model pointers also key m_Fruits. Loading rebuilds all this from seed,
// age and slot mask.
struct PlantSymbols {
    Symbol GardenStake { "OBJECT_GARDEN_STAKE" };
    Symbol AbstractGardenStake { "OBJECT_ABSTRACT_GARDEN_STAKE" };
    Symbol PlantMonster { "OBJECT_PLANT_MONSTER" };
    Symbol NodeStakes { "USERID_NODE_STAKES" };
    Symbol AnimFruitGrow { "ANIM_GARDENING_FRUIT_GROW" };
    Symbol AnimIdle { "ANIM_IDLE" };
    Symbol AnimSpawn { "ANIM_SPAWN" };
    Symbol AnimTentaclesIntro { "ANIM_TENTACLES_INTRO" };
    Symbol AnimTentaclesOutro { "ANIM_TENTACLES_OUTRO" };
    Symbol GoalHarvest { "GOAL_HARVESTSOMETHING" };
    Symbol TutorialSeedMonster { "TUTORIAL_SEED_MONSTER" };
    Symbol RiskTitle { "STRING_FIRST_RISKREWARD_PLANT_TITLE" };
    Symbol RiskText { "STRING_FIRST_RISKREWARD_PLANT" };
};

// Built on the first call, so the symbols are not created during static initialisation.
const PlantSymbols& PlantNames()
{
    static const PlantSymbols s_Names;
    return s_Names;
}

constexpr float kPi = 3.14159265358979323846f;
// The gardening token's bonus on a harvest.
constexpr float kGardeningBonus = 1.25f;

// Gives null for an empty symbol or without a factory; the callers below take null to mean that
// there is nothing to grow.
const ObjectType* SeedType(const Symbol& seed)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory != nullptr && seed != Symbol() ? factory->GetObjectType(seed) : nullptr;
}

// The seed type's own entry in its database; an empty object without one.
serialization::Object SeedData(const ObjectType* type)
{
    return type != nullptr ? type->GetSourceEntry() : serialization::Object();
}

// The fallback also serves when the seed has no type or no source entry, so callers need no check
// of their own. Each call looks the entry up again.
template <class T>
T SeedValue(const Symbol& seed, const char* key, const T& fallback)
{
    const serialization::Object data = SeedData(SeedType(seed));
    return data.IsValid() ? data.Get<T>(key, fallback) : fallback;
}

// Null has two effects: SetupPlantModel then builds no plants and leaves the state alone, and
// Update counts the foliage phase as zero long.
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

// Accepts null and models outside any tree, so callers can pass a slot's pointer unchecked. It
// leaves the pointer itself to the caller, who drops it separately.
void DetachModel(Model* model)
{
    if (model != nullptr && model->GetNode() != nullptr && model->GetNode()->GetParent() != nullptr)
        ModelManager::OrphanNode(model->GetNode());
}

void RequestSaveWhenSafe()
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
}

} // namespace

// Defined here because the header only forward-declares Model, while destroying the model pointers
// may need the full type.
PlantBehaviour::~PlantBehaviour() = default;

// ---- Planting ----------------------------------------------------------------

void PlantBehaviour::SetPersistence(const Symbol& seed, IZebObject* planter)
{
    // Any other object type keeps its seed and save values untouched.
    if (!m_Object.IsType(PlantNames().GardenStake))
        return;
    // Update grows m_Seed, and planting sets it only here; while it is empty, Update holds the age
    // at 0.
    m_Seed = seed;
    m_Object.SetPersistentValue("plant_seed", seed);
    m_Object.SetPersistentValue("was_platinum", planter != nullptr && planter->IsCurrentActionPlatinum());
}

// The seed passed here only shapes the models. m_Seed stays as SetPersistence left it, so both
// calls have to name the same seed.
void PlantBehaviour::PlantSeed(const Symbol& seed, IZebObject* planter)
{
    (void)planter;
    const PlantSymbols& n = PlantNames();
    SetupPlantModel(seed);
    m_Object.ExplainFirstRiskOrRefund(n.TutorialSeedMonster, n.RiskTitle, n.RiskText);
}

void PlantBehaviour::SetupPlantModel(const Symbol& seed)
{
    // Reset ahead of the type check, so an unknown seed leaves age 0 too. Deserialize therefore
    // reads the saved age only after this call.
    m_Age = 0;
    if (SeedType(seed) == nullptr)
        return;
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    // Without a growth style the state number stays as it was and no plant model is made.
    if (const PlantGrowthStyle* style = GrowthStyleOf(seed)) {
        m_Object.StateTransition(2);
        SpawnPlantModels(style);
    }
    if (m_Object.GetModel() != nullptr && m_Object.GetModel()->GetAnimPlayer() != nullptr)
        m_Object.GetModel()->GetAnimPlayer()->SetAnimating(false);
}

void PlantBehaviour::SpawnPlantModels(const PlantGrowthStyle* style)
{
    if (style == nullptr)
        return;
    const CString file =
        m_Object.GetTypeDefinition() != nullptr ? m_Object.GetTypeDefinition()->GetExtraData<CString>("plant_model", CString()) : CString();
    // A stake without a model gives an empty list: the old plants still go, and no new ones come.
    const std::vector<::m3g::Node*> spawnNodes = m_Object.GetModel() != nullptr ? m_Object.GetModel()->FindSpawnTreeNodeList()
                                                                    : std::vector<::m3g::Node*>();
    for (ModelPointer& plant : m_PlantModels)
        DetachModel(plant.get());
    m_PlantModels.clear();
    // The keys of m_Fruits are the addresses of the plants just dropped. A new model could be
    // given the same address and would inherit the old fruits if the map were kept.
    ClearFruit();
    for (::m3g::Node* spawn : spawnNodes) {
        ModelPointer plant(new Model());
        plant->AssembleObject(file, CString(), Symbol(), false, false);
        plant->SwitchRoot(style->m_RootNode);
        // A spawn node that is not a group holds no plant.
        ::m3g::Group* group = ::m3g::m3g_cast<::m3g::Group>(spawn);
        // The skipped node takes no slot, so slot numbers can differ from spawn node numbers: with
        // nodes A, B and C where B is no group, A is slot 0 and C is slot 1.
        if (group == nullptr)
            continue;
        if (plant->GetNode() != nullptr)
            group->AddChild(plant->GetNode());
        m_PlantModels.push_back(plant);
    }
    for (ModelPointer& plant : m_PlantModels) {
        plant->SwitchRoot(style->m_RootNode);
        // The clip is held still because Update sets its time from the plant's age.
        StartStopped(*plant, style->m_GrowAnim);
    }
    if (m_Object.GetModel() != nullptr)
        m_Object.GetModel()->CacheMeshes();
    m_Object.UpdateTint();
    m_Object.UpdateModel();
}

// Seconds from the seed data become milliseconds, so 60 gives 60000. The product has to fit an
// int, which allows 2147483 seconds at most. Update treats a result of 0 as nothing to grow.
int PlantBehaviour::GetMaturityAge(const Symbol& seed)
{
    if (SeedType(seed) == nullptr)
        return 0;
    return SeedValue<int32_t>(seed, "time_to_maturity", 0) * 1000;
}

// ---- Growing -----------------------------------------------------------------

void PlantBehaviour::Update(int dtMs)
{
    const int maturity = GetMaturityAge(m_Seed);
    // With no seed or no maturity time the age is pinned to 0 and neither state nor clips are
    // touched.
    if (m_Seed == Symbol() || maturity <= 0) {
        m_Age = 0;
        return;
    }
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    const PlantGrowthStyle* style = GrowthStyleOf(m_Seed);
    // With a maturity of 100000 ms, a foliage fraction of 0.4 and a spawn duration of 20000,
    // foliage runs to 40000, fruits appear until 60000 and ripening fills the rest.
    const float foliage = float(maturity) * (style != nullptr ? style->m_FoliageGrowthFraction : 0.0f);
    // Compared with the age directly, so this value is in milliseconds, whereas time_to_maturity
    // is in seconds.
    const int spawn = SeedValue<int32_t>(m_Seed, "fruit_spawn_duration", 0);
    m_Age += dtMs;
    const float age = float(m_Age);
    float growth = 0.0f;
    float ripening = 0.0f;
    int state = m_Object.GetStateNumber();
    // A mature plant stops ageing: the time just added is taken back and both clips stay at their
    // end.
    if (state == 1) {
        m_Age = maturity;
        growth = 1.0f;
        ripening = 1.0f;
    } else if (state < 2 || state > 4) {
        // States outside 1 to 4, such as 0 and 6, do not grow; the clips below go back to their
        // start.
        m_Age = 0;
    } else {
        // These are separate tests on a local copy of the state, not an else chain, so one call
        // can pass through several phases. Deserialize needs this: it sets state 2 and lets a
        // single Update(0) work off the whole age, from foliage to mature if it is old enough.
        if (state == 2) {
            // A foliage phase of zero length counts as finished, which also avoids dividing by
            // zero.
            growth = foliage > 0.0f ? age / foliage : 1.0f;
            if (age >= foliage) {
                m_Object.StateTransition(3);
                state = 3;
            }
        }
        if (state == 3) {
            // The phase's elapsed time, so that each fruit appears at its
            // own share of the spawning phase.
            const int elapsed = int(age - foliage);
            for (ModelPointer& plant : m_PlantModels) {
                // Looking the plant up creates its empty fruit list on first use. Emptied slots
                // are passed over.
                if (plant)
                    DelayedFruitSpawnForModel(spawn, elapsed, plant.get(), m_Fruits[plant.get()]);
            }
            growth = 1.0f;
            // Tested after the fruits are hung: the call that ends this phase has an elapsed time
            // covering the full duration, so the remaining fruits come now. State 4 hangs none.
            if (age >= foliage + float(spawn)) {
                m_Object.StateTransition(4);
                state = 4;
            }
        }
        if (state == 4) {
            growth = 1.0f;
            const float ripeningTime = float(maturity) - (foliage + float(spawn));
            // With the phases 40000 and 20000 of 100000, ripening lasts 40000, so age 80000 gives
            // 20000 / 40000 = 0.5. If foliage and spawning use up the whole maturity time, the
            // fruit is ripe at once.
            ripening = ripeningTime > 0.0f ? (age - (foliage + float(spawn))) / ripeningTime : 1.0f;
            // Maturity is tested in state 4 alone. Should foliage and spawning together outlast
            // the maturity time, the plant matures on entering state 4, and its age is set back to
            // the maturity age.
            if (m_Age >= maturity) {
                m_Object.StateTransition(1);
                ripening = 1.0f;
                m_Age = maturity;
            }
        }
    }
    for (ModelPointer& plant : m_PlantModels) {
        if (plant)
            SetAnimFraction(*plant, growth);
    }
    // Fruits share one ripening value, whatever time each was hung; a fruit not yet due is an
    // empty pointer.
    for (auto& [plant, fruits] : m_Fruits) {
        for (ModelPointer& fruit : fruits) {
            if (fruit)
                SetAnimFraction(*fruit, ripening);
        }
    }
}

void PlantBehaviour::DelayedFruitSpawnForModel(int spawnDuration, int elapsed, Model* plant,
                                          std::vector<ModelPointer>& fruits)
{
    const PlantGrowthStyle* style = GrowthStyleOf(m_Seed);
    if (style == nullptr || plant == nullptr)
        return;
    const size_t count = style->m_SpawnNodes.size();
    // Entry i of the list belongs to locator i of the style. Entries past the style's count are
    // taken out of the tree before resize drops their pointers.
    for (size_t i = count; i < fruits.size(); ++i)
        DetachModel(fruits[i].get());
    fruits.resize(count);
    // The type is not null here, since GrowthStyleOf returns a style only after finding it.
    const CString file = SeedType(m_Seed)->GetExtraData<CString>("fruit_model", CString());
    ZebWorld* world = m_Object.GetZebWorld();
    for (size_t i = 0; i < count; ++i) {
        const PlantGrowthStyle::FruitLocator& locator = style->m_SpawnNodes[i];
        // With a duration of 20000, a ratio of 0.5 is due from 10000. The second test brings every
        // fruit by the end of the phase, even one whose ratio lies above 1.
        const bool due = float(elapsed) >= float(spawnDuration) * locator.m_TimeRatio || elapsed >= spawnDuration;
        // A filled entry is skipped, so repeated calls hang each fruit once.
        if (!due || fruits[i])
            continue;
        ModelPointer fruit(new Model());
        fruit->AssembleObject(file, CString(), Symbol(), false, false);
        // A fruit made now has missed earlier SetModelsTint calls, so it takes the world's current
        // tint itself.
        fruit->SetTint(world != nullptr ? world->GetTint() : 0xFFFFFFFFu);
        if (fruit->GetNode() != nullptr)
            plant->AttachUnderLocator(fruit->GetNode(), locator.m_NodeId);
        if (m_Object.GetModel() != nullptr)
            m_Object.GetModel()->CacheMeshes();
        m_Object.UpdateModel();
        StartStopped(*fruit, PlantNames().AnimFruitGrow);
        fruits[i] = fruit;
    }
}

// Brings the stake to its mature form at once: the age is set to maturity, filled slots get their
// ready effect, and a stake at risk shows its monster's tentacles before the harvest. SpawnMonster
// later finds that same monster on the tile, or DestroyMonsterVines withdraws it.
void PlantBehaviour::SetGrowthComplete()
{
    m_Age = GetMaturityAge(m_Seed);
    if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer()) {
        for (size_t slot = 0; slot < m_PlantModels.size(); ++slot) {
            if (m_PlantModels[slot])
                icons->AddFruitReadyEffect(&m_Object, int(slot));
        }
    }
    if (m_Object.GetTimeEventSusceptibility() > 0) {
        if (MapObject* monster = FindOrCreateMonster()) {
            monster->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
            monster->SetAnim3D(PlantNames().AnimTentaclesIntro, false);
            monster->StateTransition(6);
        }
    }
    // From states 2 to 4 this runs the phases still open, hanging missing fruits and moving the
    // clips to their end. It needs the age set above.
    Update(0);
    // Needed beside Update, which returns early for a seed with no maturity time and would leave
    // the state unchanged.
    m_Object.StateTransition(1);
}

void PlantBehaviour::SetModelsTint(uint32_t tint)
{
    for (ModelPointer& plant : m_PlantModels) {
        if (plant)
            plant->SetTint(tint);
    }
    for (auto& [plant, fruits] : m_Fruits) {
        for (ModelPointer& fruit : fruits) {
            if (fruit)
                fruit->SetTint(tint);
        }
    }
}

// ---- Slots and harvest -------------------------------------------------------

uint32_t PlantBehaviour::GetPlantMask() const
{
    uint32_t mask = 0;
    // Slots 0 and 2 filled give 1 + 4 = 5. Slots from 32 on have no bit, as a 32-bit shift cannot
    // reach them.
    for (size_t slot = 0; slot < m_PlantModels.size() && slot < 32; ++slot) {
        if (m_PlantModels[slot])
            mask |= 1u << slot;
    }
    return mask;
}

int PlantBehaviour::GetMonsterSusceptibility() const
{
    // Fifteen is bits 0 to 3. Selling slot 0 leaves 14, so the result falls to 0 with the first
    // sale.
    if (GetPlantMask() != 15)
        return 0;
    return SeedValue<int32_t>(m_Seed, "monster_susceptibility", 0);
}

MapObject::Point3 PlantBehaviour::GetPlantPosition(unsigned slot) const
{
    MapObject::Vector3 centre(0.0f, 0.0f, 0.0f);
    MapObject::Vector3 half(0.0f, 0.0f, 0.0f);
    m_Object.GetWorldFootprint(centre, half);
    const Point3 base(centre.getX(), m_Object.GetPos().getY(), centre.getZ());
    if (m_PlantModels.empty())
        return base;
    // Cannot wrap below zero, because the empty list has returned already.
    const size_t index = std::min<size_t>(slot, m_PlantModels.size() - 1);
    const Model* plant = m_PlantModels[index].get();
    ::m3g::Node* root = m_Object.GetModel() != nullptr ? m_Object.GetModel()->GetNode() : nullptr;
    if (plant == nullptr || plant->GetNode() == nullptr || root == nullptr)
        return base;
    // The locators above the plant carry translations only.
    float x = 0.0f;
    float z = 0.0f;
    // Sums the offsets from the plant up to the stake's root, leaving out the root's own, which
    // gives the plant's place within the unturned stake.
    for (const ::m3g::Node* node = plant->GetNode(); node != nullptr && node != root; node = node->GetParent()) {
        float translation[3] = { 0.0f, 0.0f, 0.0f };
        node->GetTranslation(translation);
        x += translation[0];
        z += translation[2];
    }
    // Turns that offset by the stake's facing, in degrees, about the vertical axis. At 90 degrees,
    // an offset of x 1, z 0 becomes x 0, z -1.
    const float radians = float(Facing::FacingToRotation(m_Object.GetFacing())) * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return Point3(base.getX() + c * x + s * z, base.getY(), base.getZ() + c * z - s * x);
}

std::string PlantBehaviour::GetFruitIconPath() const
{
    const ObjectType* seed = SeedType(m_Seed);
    return seed != nullptr ? std::string(seed->GetExtraData<CString>("fruit_icon", CString()).c_str()) : std::string();
}

// Tells whether a monster is possible at all, without drawing a random number or changing
// m_MonsterNext.
bool PlantBehaviour::CanSpawnMonster() const
{
    return (m_Object.GetStateNumber() == 1 || Tweaks::PLANT_MONSTER_ALWAYS_SPAWN) && m_Object.GetTimeEventSusceptibility() > 0;
}

bool PlantBehaviour::WillSpawnMonster()
{
    // Cleared first, so that the early return cannot leave an older decision standing.
    m_MonsterNext = false;
    if (m_Object.GetStateNumber() != 1 && !Tweaks::PLANT_MONSTER_ALWAYS_SPAWN)
        return false;
    // Each call in state 1 draws afresh and replaces the earlier decision; with the tweak on, no
    // number is drawn.
    m_MonsterNext = Tweaks::PLANT_MONSTER_ALWAYS_SPAWN || Random::GetPercent() < m_Object.GetTimeEventSusceptibility();
    return m_MonsterNext;
}

bool PlantBehaviour::SpawnMonster()
{
    const PlantSymbols& n = PlantNames();
    const bool spawn = m_MonsterNext;
    // The decision is used up here, so it cannot carry over to the next harvest.
    m_MonsterNext = false;
    if (spawn) {
        if (MapObject* monster = FindOrCreateMonster()) {
            monster->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
            monster->SetAnim3D(n.AnimSpawn, false);
            monster->StateTransition(0);
        }
        if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
            icons->RemoveFruitEffects(&m_Object);
        // Only the fruits go; the plant models, the seed and its saved values stay until ClearData
        // or a new planting.
        ClearFruit();
        if (m_Object.GetModel() != nullptr)
            m_Object.GetModel()->SetNodeRenderingEnable(int32_t(int(n.NodeStakes)), false);
        // State 6 is what HasSpawnedMonster tests and what Serialize stores as "plant_monster".
        m_Object.StateTransition(6);
    } else {
        // No monster comes, so the tentacles that SetGrowthComplete may have raised are withdrawn.
        DestroyMonsterVines();
        m_Object.StateTransition(1);
    }
    RequestSaveWhenSafe();
    return spawn;
}

int PlantBehaviour::SellHarvest(int slot)
{
    // SpawnMonster has to stand on the left: it acts on the decision and sets the state that the
    // right side then reads. A monster costs the player this sale, which returns 0.
    if (SpawnMonster() || m_Object.GetStateNumber() != 1)
        return 0;
    float xp = float(SeedValue<int32_t>(m_Seed, "harvest_xp", 0));
    float reward = float(SeedValue<int32_t>(m_Seed, "sale_reward", 0));
    if (m_Object.GetPersistentValue("was_platinum", false)) {
        xp *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
        reward *= Tweaks::PLATINUM_MOOD_ACTION_XP_MODIFIER;
    }
    // Like "was_platinum", this value stays set between slots, so it applies to each sale until
    // ClearData runs. The factors multiply as floats and the total is truncated afterwards: a
    // plain reward of 10 with this bonus is 12.5 and pays 12.
    if (m_Object.GetPersistentValue("gardening_bonus", false)) {
        xp *= kGardeningBonus;
        reward *= kGardeningBonus;
    }
    const unsigned index = slot < 0 ? 0u : unsigned(slot);
    // Read before RemoveAtIndex, since an emptied slot would give the footprint centre instead of
    // the plant's place.
    Point3 position = GetPlantPosition(index);
    Point3 boxMin(0.0f, 0.0f, 0.0f);
    Point3 boxMax(0.0f, 0.0f, 0.0f);
    m_Object.GetWorldBoundingBox(boxMin, boxMax);
    position.setY(boxMax.getY());

    std::string name(m_Seed.c_str());
    // Names of 15 characters or more keep their last 14, so one of 20 loses its first 6; shorter
    // names stay whole.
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
            icons->AddMoneyEffect(&m_Object, position, money, slot);
    }
    if (xp > 0.0f) {
        if (save != nullptr)
            save->GetProgress().AdjustMetascoreXP(experience, reason);
        if (icons != nullptr)
            icons->AddXPEffect(&m_Object, position, experience, slot);
    }
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->CompleteEvent(PlantNames().GoalHarvest);

    const unsigned last = m_PlantModels.empty() ? 0u : unsigned(m_PlantModels.size() - 1);
    // The clamp matches the one in GetPlantPosition, so the effects rise from the plant that is
    // removed. With no plants, index 0 makes RemoveAtIndex return at once.
    RemoveAtIndex(std::min(index, last));
    // Fruits and seed data are kept until the last plant is sold, because the remaining slots
    // still need them.
    if (GetPlantMask() == 0) {
        ClearFruit();
        ClearData();
    }
    return money;
}

void PlantBehaviour::RemoveAtIndex(unsigned slot)
{
    // An empty or missing slot is ignored, so removing twice does no harm.
    if (slot >= m_PlantModels.size() || !m_PlantModels[slot])
        return;
    Model* plant = m_PlantModels[slot].get();
    if (AnimPlayer3D* player = plant->GetAnimPlayer())
        player->StartAnim(PlantNames().AnimIdle, AnimPlayer3D::OPTION_RESTART);
    DetachModel(plant);
    if (m_Object.GetModel() != nullptr)
        m_Object.GetModel()->CacheMeshes();
    m_Object.UpdateModel();
    // The slot is emptied, not erased, so the others keep their numbers, on which the saved mask
    // and the icon effects depend. It comes last because plant is a raw pointer that this slot may
    // be keeping alive. The fruit list stays in m_Fruits until ClearFruit.
    m_PlantModels[slot] = nullptr;
}

void PlantBehaviour::ClearFruit()
{
    for (auto& [plant, fruits] : m_Fruits) {
        for (ModelPointer& fruit : fruits) {
            if (!fruit)
                continue;
            // Taken out of the stake's tree before its content is unloaded, so that the tree does
            // not keep a node of an unloaded model.
            DetachModel(fruit.get());
            fruit->Unload();
        }
    }
    m_Fruits.clear();
    if (m_Object.GetModel() != nullptr) {
        m_Object.GetModel()->CacheMeshes();
        m_Object.UpdateModel();
    }
}

// Returns the stake to state 0 and resets its seed, age and saved values, but leaves m_PlantModels
// and m_Fruits to the caller.
void PlantBehaviour::ClearData()
{
    m_Object.StateTransition(0);
    m_Object.UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    m_Seed = Symbol();
    // The empty seed makes a later Deserialize return before it builds anything.
    m_Object.SetPersistentValue("plant_seed", Symbol());
    m_Object.SetPersistentValue("was_platinum", false);
    m_Object.SetPersistentValue("plant_monster", false);
    m_Object.SetPersistentValue("gardening_bonus", false);
    m_Age = 0;
    // Shows the stakes again, which a monster harvest or the loading of one had hidden.
    if (m_Object.GetModel() != nullptr)
        m_Object.GetModel()->SetNodeRenderingEnable(int32_t(int(PlantNames().NodeStakes)), true);
    m_MonsterNext = false;
}

void PlantBehaviour::ClearActivePlants()
{
    for (unsigned slot = 0; slot < m_PlantModels.size(); ++slot) {
        if (!m_PlantModels[slot])
            continue;
        RemoveAtIndex(slot);
        if (GetPlantMask() == 0) {
            ClearFruit();
            ClearData();
        }
    }
    // Also covers a stake whose slots were all empty, where the loop does nothing and the seed and
    // state would otherwise remain.
    ClearData();
}

// ---- The save ----------------------------------------------------------------

void PlantBehaviour::Serialize()
{
    // The growth phase is not written: Deserialize works it out from the age. The mask is needed
    // because the rebuilt stake starts with all its slots filled.
    m_Object.SetPersistentValue("plant_seed", m_Seed);
    m_Object.SetPersistentValue("plant_age", int(m_Age));
    m_Object.SetPersistentValue("last_update", int64_t(Time::Get().NowUTC()));
    m_Object.SetPersistentValue("plant_mask", int(GetPlantMask()));
    m_Object.SetPersistentValue("plant_monster", m_Object.GetStateNumber() == 6);
}

void PlantBehaviour::Deserialize()
{
    m_Seed = m_Object.GetPersistentValue("plant_seed", Symbol());
    if (m_Seed == Symbol())
        return;
    SetupPlantModel(m_Seed);
    if (m_Object.GetPersistentValue("plant_monster", false)) {
        if (m_Object.GetModel() != nullptr)
            m_Object.GetModel()->SetNodeRenderingEnable(int32_t(int(PlantNames().NodeStakes)), false);
        // A stake taken by a monster does not grow, so the age and the slot mask are not read.
        m_Object.StateTransition(6);
        return;
    }
    // The time away counts: the saved age plus the seconds since the save.
    const int64_t now = Time::Get().NowUTC();
    // Without a valid record state the time away counts as zero.
    int64_t lastUpdate = now;
    if (const serialization::Object state = m_Object.GetRecord().GetState(); state.IsValid())
        lastUpdate = state.Get<int64_t>("last_update", now);
    // A saved age of 30000 and 50 seconds away give 80000.
    const float age = float(m_Object.GetPersistentValue("plant_age", 0)) + float(now - lastUpdate) * 1000.0f;
    // Converting a float beyond the int range is undefined, so it is clamped first. An absence of
    // 25 days alone, 2160000000 ms, already exceeds INT32_MAX.
    m_Age = age >= 2147483647.0f ? INT32_MAX : age <= -2147483648.0f ? INT32_MIN : int32_t(age);
    // Growth restarts from foliage whatever the setup left, so that Update(0) passes through each
    // phase the age has reached.
    m_Object.SetStateNumber(2);
    Update(0);
    if (m_Age >= GetMaturityAge(m_Seed)) {
        // The mask matters only for a mature plant, as slots are sold in state 1; a growing stake
        // keeps all its plants.
        const uint32_t mask = uint32_t(m_Object.GetPersistentValue("plant_mask", 0));
        for (unsigned slot = 0; slot < m_PlantModels.size(); ++slot) {
            if (slot >= 32 || (mask & (1u << slot)) == 0)
                RemoveAtIndex(slot);
        }
        // Comes after the sold slots are emptied, so that only the remaining plants get a ready
        // effect.
        SetGrowthComplete();
    }
}

// ---- The plant monster on the stake's tile ------------------------------------

bool PlantBehaviour::HasSpawnedMonster() const
{
    return m_Object.IsType(PlantNames().GardenStake) && m_Object.GetStateNumber() == 6;
}

MapObject* PlantBehaviour::FindOrCreateMonster()
{
    const PlantSymbols& n = PlantNames();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return nullptr;
    const Tile tile = m_Object.GetTilePosition();
    // Reusing the monster already on the tile keeps the tentacles shown at maturity and the
    // spawned monster one object.
    if (MapObject* monster = scene->GetObjectAtByType(n.PlantMonster, tile, false))
        return monster;
    ZebWorld* world = scene->GetZebWorld();
    ISceneGame* game = scene->GetSceneGame();
    if (world == nullptr || game == nullptr)
        return nullptr;
    // The world's record is made first because the scene object is created from it.
    const ObjectRecord record = world->AddObject(n.PlantMonster, m_Object.GetPos(), m_Object.GetFacing());
    MapObject* monster = game->CreateObjectOnWorldTile(n.PlantMonster, tile, m_Object.GetFacing(), Symbol(), record, true);
    if (monster == nullptr)
        return nullptr;
    if (const std::shared_ptr<qf::app::House>& house = world->GetHouse())
        house->AddObject(monster);
    if (IBuildMode* buildMode = IBuildMode::GetCurrent())
        buildMode->ClearValidState(monster);
    return monster;
}

void PlantBehaviour::DestroyMonsterVines()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    MapObject* monster =
        scene != nullptr ? scene->GetObjectAtByType(PlantNames().PlantMonster, m_Object.GetTilePosition(), false) : nullptr;
    // State 7 marks a monster already leaving; returning here keeps its outro from restarting and
    // its record from being removed again.
    if (monster == nullptr || monster->GetStateNumber() == 7)
        return;
    monster->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
    monster->SetAnim3D(PlantNames().AnimTentaclesOutro, false);
    monster->StateTransition(7);
    // The record leaves the world at once, while the scene object still has its outro to play.
    if (ZebWorld* world = scene->GetZebWorld())
        world->RemoveObject(monster->GetRecord());
}

} // namespace qf::app
