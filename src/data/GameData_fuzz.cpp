// Feeds arbitrary bytes to the game's data readers as a database image: the
// tuning values read from it as the root of a loaded database, as the newer
// downloaded copy of a data set (the version rule compares it with a valid
// shipped copy), as a content update of the tuning values and of an
// UpdatableDatabase, and as the source that the tuning override is saved
// from; then as every small data table's shipped file and as a string table,
// each asked the questions the game asks of it; then as every game
// definition table (object types with their modifications, surfaces, days,
// locations, inventory packs, actions, chat selection, motives, buffs,
// traits), loaded once and again over the first load, with every type's type
// test and each search, every action's type tests and formulas, and a Zeb's
// motives, buffs and traits kept over the loaded definitions; and as the
// phase-timing table, with the length of every fuzzed action; and as the
// posture table, asked for every step between the shipped postures.
// ---- autonomy: also as the autonomy tables, with a table draw for every
// posture of every kind of person ----
// ---- sound: also as the audio tables, with every pick of the vocalisations
// it names for each age, gender and a few voice indices, and as the ambient
// sound table, asked what applies at the day's edges and updated through
// changes of place, minute and population ----
// ---- character creation: also as an appearance table, whose items and
// outfits every filter combination, the creation lists' listing, price and
// id rules, the outfit order and the worn-outfit match are run over ----
#include "savegame/BuffFactory.h"
#include "savegame/BuffKeeper.h"
#include "savegame/CareerFactory.h"
#include "savegame/ZebRecord.h"
#include "savegame/DayData.h"
#include "FuzzFolder.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "savegame/Inventory.h"
#include "savegame/LocationData.h"
#include "savegame/MotiveFactory.h"
#include "savegame/MotiveKeeper.h"
#include "definitions/ZebObjectTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/RelationshipData.h"
#include "savegame/ZebRelationship.h"
#include "savegame/SurfaceData.h"
#include "savegame/TraitData.h"
#include "savegame/TraitKeeper.h"
#include "data/DigReward.h"
#include "data/IconManager.h"
#include "data/MealFactory.h"
#include "data/MetascoreData.h"
#include "data/SeedFactory.h"
#include "data/SponsorshipData.h"
#include "data/TownValueRewardData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ChatSelectionData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "people/ActionLength.h"
#include "people/live/PhaseTimingData.h"
// ---- autonomy: the tables and their draw ----
#include "people/live/Autonomy.h"
#include "people/live/AutonomyData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PostureData.h"
#include "people/live/ZebObject.h"
#include "savegame/GoalFactory.h"
// ---- sound ----
#include "maz/MAZDescription.h"
#include "RecordingSoundManager.h"
#include "sound/AmbientSoundManager.h"
#include "sound/AudioData.h"
// ---- character creation ----
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidget.h"
#include "symbols/SymbolConstants.h"
// ---- competitions ----
#include "goals/live/Competitions.h"
// ---- goal keeper: a tick and the check entry points over the loaded goals ----
#include "definitions/Phase.h"
#include "goals/live/GoalKeeper.h"
#include "savegame/SaveGame.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Symbol.h"
#include "qf/scene2dnew/strings/StringTable.h"
#include "qf/scene2dnew/strings/TextManager.h"
#include "qf/MemoryInputStream.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "save/TestSaveGame.h"
#include "store/CurrencyValue.h"
#include "store/InventoryPackData.h"
#include "symbols/DataUpdater.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kGameDataFuzzSet[] = "fuzzed";
// The shipped file of every small table is this one file (the tables with
// fixed paths reach it through links made once).
const char kGameDataFuzzTable[] = "/published/data/fuzzed-table.sb";
const char* const kGameDataFixedTables[] = {"treasure", "metascore", "sponsors", "objects",
                                           "objects_modifications", "surfaces", "days", "locations",
                                           "inventory_packs", "motives", "buffs", "traits",
                                           "goals", "achievements", "parallel_goals", "phase_timings",
                                           // ---- competitions ----
                                           "competitions",
                                           // ---- sound ----
                                           "audio", "ambient_sounds"};
const char kGameDataPhaseTimings[] = "/published/data/phase_timings.sb";
// ---- autonomy: the autonomy tables read the fuzzed file through their own
// link ----
const char* const kGameDataAutonomyTables[] = {"autonomy"};
// ---- character creation: one appearance table (the factory reads each
// part's base model from the part, so one table reaches them all) ----
const char* const kGameDataMAZTables[] = {"maz_adult_female"};

volatile int g_GameDataSink;

// "/published", "/updates" and "/savegames" below the fuzzing process's
// folder; the shipped copy of the fuzzed data set is valid.
class GameDataFolders {
public:
    GameDataFolders() : m_Folder("gamedata"), m_Root(m_Folder.GetRoot())
    {
        for (const char* folder : { "/published/data", "/updates", "/savegames" })
            std::filesystem::create_directories(m_Root + folder);
        auto files = std::make_shared<qf::PosixFileSystem>();
        qf::VFS* vfs = qf::VFS::GetVFS();
        vfs->Mount(files, qf::CString((m_Root + "/published").c_str()), "/published");
        vfs->Mount(files, qf::CString((m_Root + "/updates").c_str()), "/updates");
        vfs->Mount(files, qf::CString((m_Root + "/savegames").c_str()), "/savegames");

        qf::serialization::Database shipped;
        qf::serialization::Object root = shipped.CreateObject();
        root.Set("stream_version", 1);
        root.Set("version", 1);
        if (!shipped.Save(qf::app::DataUpdater::GetOriginalPath(kGameDataFuzzSet)))
            std::abort();
        for (const char* table : kGameDataFixedTables) {
            std::error_code failed;
            std::filesystem::create_symlink("fuzzed-table.sb", m_Root + "/published/data/" + table + ".sb", failed);
            if (failed)
                std::abort();
        }
        // ---- autonomy: its link; character creation: its link ----
        for (const char* table : kGameDataMAZTables) {
            std::error_code failed;
            std::filesystem::create_symlink("fuzzed-table.sb", m_Root + "/published/data/" + table + ".sb", failed);
            if (failed)
                std::abort();
        }
        for (const char* table : kGameDataAutonomyTables) {
            std::error_code failed;
            std::filesystem::create_symlink("fuzzed-table.sb", m_Root + "/published/data/" + table + ".sb", failed);
            if (failed)
                std::abort();
        }
    }
    bool WriteDownloaded(const uint8_t* data, size_t size) const
    {
        return zt::FuzzFolder::WriteFile(m_Root + "/updates/" + kGameDataFuzzSet + ".sb", data, size);
    }
    bool WriteTable(const uint8_t* data, size_t size) const
    {
        return zt::FuzzFolder::WriteFile(m_Root + "/published/data/fuzzed-table.sb", data, size);
    }
    void RemoveOverride() const
    {
        std::error_code ignored;
        std::filesystem::remove(m_Root + "/savegames/tweaks.sb", ignored);
    }

private:
    zt::FuzzFolder m_Folder;
    std::string m_Root;
};

// The object types, loaded, reloaded through both data sets, then asked
// every type test along their chains and each search. A loop in the chains
// would never finish: the fuzzer's timeout reports it.
unsigned FeedGameDataObjectTypes()
{
    using namespace qf::app;
    unsigned sink = 0;
    ObjectFactory factory;
    factory.ReloadObjects();
    factory.GetObjectsDatabase().Reload(kGameDataFuzzTable);
    factory.GetModificationsDatabase().Reload(kGameDataFuzzTable);
    const vnstl::vector<const ObjectType*> types = factory.FindObjectTypes();
    const Symbol zeb("OBJECT_ABSTRACT_ZEB");
    for (const ObjectType* type : types) {
        sink += unsigned(type->IsType(type->GetID())) + unsigned(type->IsType(zeb));
        if (const ObjectType* super = type->GetSuperType())
            sink += unsigned(type->IsType(super->GetID())) + unsigned(super->IsType(type->GetID()));
        for (int index : {-1, 0, 1, 1000000})
            sink += unsigned(type->IsTypeAllowedToHoldInterestPoint(type, index));
        sink += unsigned(type->GetExtraData<int32_t>("num_friends_req", 0));
        const CurrencyValue cost = type->m_Price.GetCost(false);
        sink += unsigned(cost.m_Zebcoins) + unsigned(cost.m_LifestylePoints);
        unsigned xp = 0;
        unsigned seconds = 0;
        type->GetXPandTime(xp, seconds);
        sink += xp + seconds;
        sink += unsigned(factory.FindObjectTypes(type->GetID()).size());
    }
    sink += unsigned(factory.FindObjectTypes(ObjectSuperTypePredicate(zeb)).size());
    sink += unsigned(factory.FindObjectTypes(ObjectIsTypePredicate(zeb)).size());
    sink += unsigned(factory.FindObjectTypes(ObjectFlagValuePredicate(1, 1)).size());
    sink += unsigned(factory.FindObjectTypes(ObjectIsScenePlacableInScene(Symbol("SCENE_TOWN"))).size());
    sink += unsigned(factory.FindObjectTypes(ObjectRotationOverridePredicate()).size());
    sink += unsigned(factory.FindObjectTypes(ObjectTypeBuyCategoryPredicate(BuyCategory::Kitchen, true)).size());
    sink += unsigned(factory.FindObjectTypes(ShopItemPredicate(BuyCategory::Pets, {zeb})).size());
    sink += unsigned(factory.FirstObjectType(ObjectTypeBuyCategoryPredicate(~BuyCategory::None, false)) != nullptr);
    return sink;
}

// Surfaces, days, locations and inventory packs over the fuzzed file, each
// loaded twice over one instance where the table can reload.
unsigned FeedGameDataDefinitionTables()
{
    using namespace qf::app;
    unsigned sink = 0;
    {
        SurfaceData surfaces;
        surfaces.AddDatabase(kGameDataFuzzTable);
        surfaces.AddDatabase(kGameDataFuzzTable);
        SurfaceData::SurfaceList all = surfaces.GetSurfacesUnlockedAtLevel(0);
        surfaces.GetSurfacesWithUnlockEvent(all);
        for (int type = -1; type <= Surface::Reserved; ++type)
            sink += unsigned(surfaces.GetSurfaces(type).size());
        for (const Surface* surface : all) {
            sink += unsigned(surfaces.GetReferencedSurface(surface, "top_floor") != nullptr);
            SurfaceData::SurfaceList byEvent;
            surfaces.GetSurfacesByUnlockEvent(surface->GetUnlockEvent(), byEvent);
            sink += unsigned(byEvent.size());
        }
        sink += unsigned(surfaces.GetSurface(Symbol("SURFACE_FUZZ_MISSING")) != nullptr);
    }
    {
        DayData days;
        days.LoadDays();
        days.LoadDays();
        for (const char* day : {"DAY_MON", "DAY_WED", "DAY_SUN", ""})
            sink += unsigned(days.GetFlagFromDay(Symbol(day))) + unsigned(int(days.GetStringIDFromDay(Symbol(day))));
        for (int flags : {0, 1, 0x41, 0x7f, -1})
            sink += unsigned(int(days.GetSymbolFromFlag("short_description", flags)));
    }
    for (int load = 0; load < 2; ++load) {
        LocationData locations(kGameDataFuzzTable);
        for (const char* id : {"LOCATION_BRIARCOMBE", "LOCATION_FUZZ_MISSING", "LOCATION_FUZZ_MISSING"}) {
            const LocationData::Location location = locations.GetLocation(Symbol(id));
            sink += unsigned(location.m_FogStages.size()) + unsigned(location.m_LoadingStrings.size());
        }
    }
    {
        InventoryPackData packs(qf::CString("inventory_packs"));
        qf::serialization::Database save;
        qf::serialization::Object root = save.GetRoot();
        const qf::serialization::FieldType objects(qf::serialization::TYPE_OBJECT, 0);
        Inventory inventory(root.GetOrCreateArray("inventory", objects, 0), root.GetOrCreateArray("clothing", objects, 0));
        for (int load = 0; load < 2; ++load) {
            for (const char* pack : {"INVENTORY_PACK_1", "INVENTORY_PACK_2"}) {
                InventoryPackData::PackContents contents;
                packs.GetPackContents(Symbol(pack), contents);
                for (const auto& [type, count] : contents) {
                    inventory.AdjustQuantity(type, count);
                    sink += unsigned(inventory.GetQuantity(type));
                }
            }
            packs.GetDataSet().ApplyDatabaseUpdate(qf::CString(kGameDataFuzzTable));
        }
        sink += unsigned(inventory.GetObjectCount());
    }
    return sink;
}

// Motives, buffs and traits over the fuzzed file, each loaded twice over
// one instance, then a Zeb's keepers given every motive, buff and trait
// found. Sums are unsigned and levels are read as bits, so that damaged
// values never overflow or convert out of range.
unsigned FeedGameDataNeeds()
{
    using namespace qf::app;
    unsigned sink = 0;
    MotiveFactory motives;
    BuffFactory buffs;
    TraitData traits;
    MotiveFactory::m_Instance = &motives;
    BuffFactory::m_Instance = &buffs;
    TraitData::m_Instance = &traits;
    for (int load = 0; load < 2; ++load) {
        motives.ApplyDatabaseUpdate(kGameDataFuzzTable);
        buffs.AddDatabase(kGameDataFuzzTable);
        traits.AddDatabase(kGameDataFuzzTable);
    }
    qf::serialization::Database save;
    qf::serialization::Object root = save.GetRoot();
    const qf::serialization::FieldType objects(qf::serialization::TYPE_OBJECT, 0);
    MotiveKeeper motiveKeeper(root.GetOrCreateArray("motives", objects, 0));
    const Symbol adult("OBJECT_ADULT");
    for (int count : {-1, 0, 5, 99999})
        sink += unsigned(motives.GetMotiveDrainAdjustment(count) * 100.0f >= 50.0f);
    motives.InitializeKeeper(motiveKeeper, adult, 50.0f);
    for (const Motive* motive : motives.GetMotives()) {
        motiveKeeper.AddMotive(motive->GetID(), motives.m_Low);
        motiveKeeper.SetMotiveLevel(motive->GetID(), motives.m_High);
        sink += unsigned(motiveKeeper.GetMotiveDecay(adult, motive->GetID()) > 0.0f);
    }
    motiveKeeper.ConstructMotiveList();
    motiveKeeper.SortMotives();
    sink += unsigned(motiveKeeper.GetMotives().size()) + unsigned(motiveKeeper.GetMotiveAverage() > 1.0f);

    BuffKeeper buffKeeper(root.GetOrCreateArray("buffs", objects, 0), Symbol("ADULT_FUZZ"));
    const test::FakeObjectType zeb(Symbol("OBJECT_ABSTRACT_ZEB"), nullptr);
    const test::FakeObjectType tween(Symbol("OBJECT_TWEEN"), &zeb);
    const test::FakeObjectType chair(Symbol("OBJECT_FUZZ_CHAIR"), nullptr, 2);
    test::FakePlacedObject seat(&chair);
    test::FakeZebObject liveZeb(Symbol("ADULT_FUZZ"));
    liveZeb.m_Posture = &seat;
    liveZeb.CompleteEvent(Symbol("EVENT_NAP"));
    for (const Buff* buff : buffs.GetBuffsFor(&tween)) {
        for (const auto* conditions : {&buff->m_StartConditions, &buff->m_EndConditions})
            for (const BuffCondition* condition : *conditions)
                sink += unsigned(condition->IsSatisfied(liveZeb));
        buffKeeper.AddBuff(buff->m_ID);
        buffKeeper.UpdateTimeBy(buff->m_ID, 2147483647);
        buffKeeper.UpdateTimeBy(buff->m_ID, int32_t(buff->m_Timeout.GetMilliseconds() & 0x7fffffff));
        sink += unsigned(buffKeeper.GetTime(buff->m_ID)) + unsigned(buff->m_StartConditions.size()) +
                unsigned(buff->m_EndConditions.size()) + unsigned(buff->m_Modifiers.size());
        for (const Symbol& excluded : buff->m_Excludes)
            sink += unsigned(buffKeeper.HasBuff(excluded));
    }
    sink += unsigned(buffKeeper.HasBuffIdleAction()) + unsigned(int(buffKeeper.GetBuffIdleAction()));
    buffKeeper.ClearBuffs();

    TraitKeeper traitKeeper(root.GetOrCreateArray("traits", objects, 5), Symbol("ADULT_FUZZ"), Symbol());
    for (const Persona& persona : traits.GetPersonas())
        sink += unsigned(int(persona.GetAnim(false))) + unsigned(traits.GetPersona(persona.m_ID) != nullptr);
    for (const char* trait : {"TRAIT_NEAT", "TRAIT_SLOB", "TRAIT_GSOH", ""}) {
        sink += unsigned(traitKeeper.TryAddTrait(Symbol(trait)));
        traitKeeper.AddTrait(Symbol(trait));
        sink += unsigned(traitKeeper.GetTraitObservedCount(Symbol(trait)));
    }
    sink += unsigned(traitKeeper.GetModifiers().size()) + unsigned(traitKeeper.MotiveModifier(adult, 1.0f) > 0.0f);

    MotiveFactory::m_Instance = nullptr;
    BuffFactory::m_Instance = nullptr;
    TraitData::m_Instance = nullptr;
    return sink;
}

// The phase-timing table loaded twice from the fuzzed file, then the length
// of every fuzzed action (its sub-actions found among them, a sub-action may
// name itself) without a person and for a bare person running it (its
// target is itself), with its first phases' lengths and loop counts and the
// person's completion. The definitions' formulas get these lengths too.
unsigned FeedGameDataPhaseTimings(qf::app::ActionFactory& factory)
{
    using namespace qf::app;
    constexpr int kPhaseTimingFuzzPhaseLimit = 64;
    PhaseTimingData timings;
    timings.AddDatabase(kGameDataPhaseTimings);
    timings.AddDatabase(kGameDataPhaseTimings);
    PhaseTimingData* const previousTimings = PhaseTimingData::m_Instance;
    ActionFactory* const previousActions = ActionFactory::m_Instance;
    PhaseTimingData::m_Instance = &timings;
    ActionFactory::m_Instance = &factory;
    InstallActionLength();
    unsigned sink = 0;
    qf::Ref<ZebObject> person = new ZebObject(nullptr, nullptr);
    for (const Action* action : factory.GetActions()) {
        sink += unsigned(GetLengthOfAction(static_cast<ZebObject*>(nullptr), action, nullptr, nullptr));
        sink += unsigned(action->GetIdealizedTime(nullptr, nullptr)) + unsigned(action->GetLSPCost(nullptr, nullptr));
        auto entry = std::make_shared<ActionData>(action);
        entry->m_Arg1 = person.get();
        person->m_ActionQueue.assign(1, entry);
        person->m_ActionLength = 0;
        sink += unsigned(GetLengthOfAction(person.get(), action, nullptr, nullptr));
        for (int index = 0; index < action->GetPhaseCount() && index < kPhaseTimingFuzzPhaseLimit; ++index) {
            entry->m_PhaseIndex = index;
            entry->m_CurrentPhase = action->GetPhase(index);
            sink += unsigned(GetLengthOfPhase(person.get(), action, nullptr, entry->m_CurrentPhase));
            sink += unsigned(CalculateNumLoopsFromRequiredTime(person.get(), entry->m_CurrentPhase, nullptr,
                                                               action->GetID(), Symbol()));
        }
        int64_t total = 0;
        sink += unsigned(person->GetCurrentActionCompletionMS(total, 0)) + unsigned(total);
    }
    // The entries refer to the person: let them go before it.
    person->m_ActionQueue.clear();
    SetActionLengthFunction(nullptr);
    PhaseTimingData::m_Instance = previousTimings;
    ActionFactory::m_Instance = previousActions;
    return sink;
}

// Actions loaded and reloaded from the fuzzed file (a reload can join super
// types into loops), each asked its type tests and formulas and every
// phase's variation choice; then the chat selection table and the phase
// timings.
unsigned FeedGameDataActions()
{
    using namespace qf::app;
    unsigned sink = 0;
    ActionFactory factory;
    factory.ApplyDatabaseUpdate(qf::CString(kGameDataFuzzTable));
    factory.ApplyDatabaseUpdate(qf::CString(kGameDataFuzzTable));
    const test::FakeObjectType type(Symbol("OBJECT_FUZZ_TABLE"), nullptr, 2, 1.5f);
    const Phase::AnimVariantMatcher matcher(Phase::Adult, Phase::AdultFemale, [](const Symbol&) { return -1; });
    for (const Action* action : factory.GetActions()) {
        sink += unsigned(factory.ValidateAction(*action));
        sink += unsigned(action->IsType(action->GetID())) + unsigned(action->IsType(Symbol("ACTION_FUZZ_MISSING")));
        if (const Action* super = action->GetSuperAction())
            sink += unsigned(action->IsType(super->GetSuperType()));
        sink += unsigned(action->GetXP(nullptr, &type)) + unsigned(action->GetXP(nullptr, static_cast<IMapObject*>(nullptr)));
        sink += unsigned(action->GetIdealizedTime(nullptr, nullptr)) + unsigned(action->GetLSPCost(nullptr, nullptr));
        sink += unsigned(int(action->GetMotiveAffected())) + unsigned(action->IsUnlocked());
        for (int index = 0; index < action->GetRelationshipEffectCount(); ++index) {
            const ActionRelationshipEffect effect = action->GetRelationshipEffect(index);
            sink += unsigned(effect.GetConditionRelationshipStateMatches(Symbol("RELATIONSHIP_FRIEND")));
            sink += unsigned(effect.GetAffectFriendshipAmount() > 0.0f);
        }
        for (int index = -1; index <= action->GetPhaseCount(); ++index) {
            const Phase phase = action->GetPhase(index);
            sink += unsigned(phase.GetRandomAnimVariant(matcher, 0, -1));
            sink += unsigned(phase.GetLoopTimer(3).GetMilliseconds()) + unsigned(phase.GetSupportAnimEndState());
            sink += unsigned(phase.GetLoopRepeats()) + unsigned(int(phase.GetOverrideID()));
        }
    }
    ChatSelectionData chat;
    chat.LoadDatabase(qf::CString(kGameDataFuzzTable));
    chat.LoadDatabase(qf::CString(kGameDataFuzzTable));
    for (const char* trigger : {"ACTION_CONVERSATION", ""}) {
        if (const ChatSelectionData::Distribution* choices = chat.GetDistribution(Symbol(trigger))) {
            const int slot = choices->GetRandomSlot();
            if (slot >= 0)
                sink += unsigned(int(choices->GetItem(size_t(slot))));
        }
    }
    return sink + FeedGameDataPhaseTimings(factory);
}

// Careers and hobbies: the career factory loads the fuzzed file, reloads it
// over the same definitions, and every career and hobby it names is asked
// for its levels, hours, outfits and requirements (counted against a Zeb
// with a career and stars of its own).
unsigned FeedGameDataCareers()
{
    using namespace qf::app;
    constexpr int kCareerFuzzIndexLimit = 64;
    unsigned sink = 0;
    CareerFactory careers;
    auto save = std::make_shared<qf::serialization::Database>();
    qf::serialization::Object zeb = save->CreateObject();
    zeb.Set("zebid", Symbol("ADULT_FUZZ"));
    ZebRecord record(nullptr, save, zeb);
    zeb.GetOrCreateObject("career_extra").Set<int32_t>("stars_discovered", 2);
    for (int load = 0; load < 2; ++load) {
        careers.Reload(qf::CString(kGameDataFuzzTable));
        const qf::serialization::Array entries = careers.GetRoot().GetArray("careers");
        const int entryCount = std::min(entries.Size(), kCareerFuzzIndexLimit);
        for (int entry = 0; entry < entryCount; ++entry) {
            const Symbol id = entries.GetObject(entry).Get<Symbol>("careerid", Symbol());
            const Career* career = careers.GetCareerOrHobby(id);
            sink += unsigned(careers.GetHobby(id) != nullptr);
            if (!career)
                continue;
            sink += unsigned(careers.GetCareerWithWorkplaceBuilding(career->GetWorkplaceObjectType()) != nullptr);
            const int ranges = std::min(career->GetOptionalTimeRangeCount(), kCareerFuzzIndexLimit);
            const int levels = std::min(career->GetLevelCount(), kCareerFuzzIndexLimit);
            for (int index = -1; index <= levels; ++index) {
                const CareerLevel level = career->GetLevel(index);
                for (int range = -1; range <= ranges; ++range)
                    sink += unsigned(level.GetHoursStart(range)) + unsigned(level.GetHoursEnd(range));
                sink += unsigned(level.GetDayFlags()) + unsigned(int(level.GetOutfit().m_Torso));
                const int requirements = std::min(level.GetRequirementCount(), kCareerFuzzIndexLimit);
                for (int requirement = 0; requirement <= requirements; ++requirement) {
                    const CareerRequirement wanted = level.GetRequirement(requirement);
                    sink += unsigned(wanted.IsSatisfied(record)) + unsigned(wanted.GetType());
                }
            }
            record.SetCareer(id, career->GetStartingLevel(), ranges - 1, true);
            sink += unsigned(record.IsCareerMaxed(id)) + unsigned(record.GetCareerOrHobbyLevel(id));
            record.SetCurrentHobby(id);
        }
    }
    return sink;
}

// Relationship states over the fuzzed file, then every lookup: each state's
// fields, and a relationship walked through every state with levels far
// past any threshold (not-a-number among them), asked its triggers, next
// states, status and commodities.
unsigned FeedGameDataRelationships()
{
    using namespace qf::app;
    unsigned sink = 0;
    RelationshipData relationships{qf::CString(kGameDataFuzzTable)};
    RelationshipData::m_Instance = &relationships;
    qf::serialization::Database save;
    qf::serialization::Object entry = save.CreateObject();
    entry.Set("target", Symbol("ADULT_FUZZ"));
    entry.Set("bilateral", ZebRelationship::CreateBilateral(save));
    ZebRelationship relationship(entry);
    const float levels[] = {-1e30f, -50.0f, -0.5f, 0.5f, 50.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()};
    const qf::serialization::Array commodities = relationships.GetCommodities();
    vnstl::vector<Symbol> ids = relationships.GetStateIds();
    ids.push_back(Symbol());
    for (const Symbol& id : ids) {
        const RelationshipData::State& state = relationships.GetState(id);
        sink += unsigned(relationships.GetLevel(id)) + unsigned(relationships.GetFlags(id)) +
                unsigned(int(relationships.GetDescription(id))) +
                unsigned(int(relationships.GetTransitionDescription(id))) +
                unsigned(relationships.GetStateTransitionZebcoins(id)) +
                unsigned(relationships.GetStateTransitionXP(id)) +
                unsigned(int(relationships.GetTransitionShareTwitterText(id))) +
                unsigned(int(relationships.GetTransitionShareFacebookCaption(id))) +
                unsigned(relationships.GetTransitionShareFacebookIcon(id).size());
        relationship.SetRelationshipState(id);
        for (float level : levels) {
            relationship.SetFriendshipLevel(level);
            relationship.SetRomanceLevel(-level);
            sink += unsigned(relationship.GetFriendshipLevel() > 0.0f) + unsigned(relationship.IsStateInHistory(id));
            vnstl::vector<qf::serialization::Object> triggers;
            relationships.GetStateChangeTriggers(relationship, triggers);
            sink += unsigned(triggers.size()) + unsigned(int(relationships.GetStateTransition(relationship)));
            for (const RelationshipData::Trigger& trigger : state.m_Triggers)
                sink += unsigned(relationships.HasActionTrigger(relationship, trigger.m_RequiresAction));
            const RelationshipStatus status = relationships.GetRelationshipStatus(relationship);
            Symbol next;
            sink += unsigned(status.GetProgress() > 0.5f) + unsigned(int(status.GetNextState())) +
                    unsigned(status.GetRealtimeProgress(relationship, nullptr, next) > 0.5f);
            for (int index = 0; index < commodities.Size() && index < 8; ++index)
                relationship.AdjustCommodity(commodities.GetObject(index).Get<Symbol>("commodityid", Symbol()), level);
            sink += unsigned(int(relationship.GetDominantCommodity()));
        }
    }
    RelationshipData::m_Instance = nullptr;
    return sink;
}

// ---- goal keeper: a keeper over a save without goal data, ticked, asked
// to start every loaded goal by name, then every check entry point with each
// goal's own focus symbols and type, and ticked again ----
unsigned FeedGameDataGoalKeeper(const qf::app::GoalFactory& goals)
{
    using namespace qf::app;
    auto save = std::make_shared<SaveGame>(std::make_shared<qf::serialization::Database>(), SaveGame::WithoutInit {});
    TestAppEngine engine;
    RecordingSceneGame scene;
    engine.SetSaveGame(save);
    engine.SetSceneGame(&scene);
    GoalKeeper keeper(save);
    scene.SetGoalKeeper(&keeper);
    IGoalKeeper& checks = keeper;
    checks.UpdateGoals(1000);
    unsigned sink = 0;
    for (const auto& [id, goal] : goals.GetGoalMap()) {
        checks.NewGoal(id, false);
        checks.NewParallelGoal(id, false);
        checks.CheckGoalComplete(goal->m_FocusObject, goal->m_GoalType);
        checks.CheckGoalComplete(goal->m_FocusAction, goal->m_GoalType);
        checks.CheckGoalComplete(goal->m_FocusRelationship, goal->m_FocusObject, goal->m_GoalType);
        checks.CheckGoalComplete(static_cast<const ObjectType*>(nullptr), goal->m_GoalType);
        checks.CheckTimedActionGoalComplete(nullptr, goal->m_FocusObject);
        checks.CheckGoalCompleteOnActionEnd(nullptr, nullptr, nullptr, goal->m_FocusObject);
        checks.CheckGoalCompleteWithAmount(goal->m_FocusObject, goal->m_GoalType, int(sink % 7));
        checks.CheckGoalTypeAutoComplete(goal->m_GoalType);
        checks.CheckSpecialGoalTypeComplete(goal->m_GoalType);
        checks.BuyObjectTriggers(goal->m_FocusObject);
        checks.PlaceObjectTriggers(goal->m_FocusObject);
        checks.SellObjectTriggers(goal->m_FocusObject);
        keeper.CheckBuyHouseQualityComplete(goal->m_FocusObject);
        sink += unsigned(checks.IsWithinFocusTime(*goal)) + unsigned(checks.IsTriggered(id)) +
                unsigned(checks.IsCompleted(id)) + unsigned(checks.HasGoalWithFocusObject(goal->m_GoalType,
                                                                                        goal->m_FocusObject));
    }
    checks.UpdateGoals(1000);
    checks.UpdateGoals(0);
    scene.SetGoalKeeper(nullptr);
    return sink;
}

// The three goal buckets, each loaded from the fuzzed file and then re-read
// in place as a content update (sets may link into loops, ids may repeat),
// then every goal list and each set's sequence count, whose walk a loop
// would never end: the fuzzer's timeout reports it.
unsigned FeedGameDataGoals()
{
    using namespace qf::app;
    unsigned sink = 0;
    GoalFactory goals;
    const char* const buckets[][2] = {{GoalFactory::kGoalBucket, GoalFactory::kGoalDataSet},
                                      {GoalFactory::kAchievementBucket, GoalFactory::kAchievementDataSet},
                                      {GoalFactory::kParallelBucket, GoalFactory::kParallelDataSet}};
    for (const auto& bucket : buckets)
        goals.AddDatabase(Symbol(bucket[0]), qf::CString(bucket[1]));
    for (const auto& bucket : buckets) {
        if (Updatable* database = DataUpdater::GetDataInstanceFromName(qf::CString(bucket[1])))
            database->ApplyDatabaseUpdate(kGameDataFuzzTable);
    }
    for (const auto& bucket : buckets) {
        const Symbol id(bucket[0]);
        vnstl::vector<Symbol> list;
        goals.ConstructGoalList(id, list);
        goals.GetGoalListBeforeVersion(id, 3, list);
        goals.GetGoalListWithVersion(Symbol(), 1, list);
        sink += unsigned(list.size());
    }
    for (const auto& [id, goal] : goals.GetGoalMap()) {
        vnstl::vector<Symbol> inSet;
        if (const GoalSet* set = goal->GetGoalSet()) {
            sink += unsigned(set->GetSequenceCount());
            goals.GetGoalListFromSet(goal->GetBucket(), set->m_ID, inSet);
        }
        sink += unsigned(inSet.size()) + unsigned(goal->GetVersion()) + unsigned(goal->m_IndexInSet);
    }
    return sink + FeedGameDataGoalKeeper(goals);
}

// ---- competitions: the definitions loaded from the fuzzed file and read
// again as a content update, then a draw after every competition (and
// none), the place weights over edge values of the hobby fraction and the
// needs' average, a place for an entrant the draw knows nothing about, and
// the payout of every place without a save ----
unsigned FeedGameDataCompetitions()
{
    using namespace qf::app;
    unsigned sink = 0;
    Competitions competitions;
    competitions.GetDataBase().ApplyDatabaseUpdate(kGameDataFuzzTable);
    const float edges[] = {0.0f, 1.0f / 15.0f, 0.5f, 1.0f, -1.0f, 1e30f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    const Competitions::StateDesc nobody;
    const Competition* drawn = competitions.DrawNextCompetition(nullptr);
    sink += drawn ? unsigned(drawn->m_Placings.size()) : 0u;
    for (const Competition& competition : competitions.GetCompetitions()) {
        drawn = competitions.DrawNextCompetition(&competition);
        sink += drawn ? unsigned(drawn->m_AgeFlags) : 0u;
        const int place = competitions.DetermineCompetitionPlacing(competition, nobody);
        sink += unsigned(place);
        for (int paid = 0; paid < Competitions::kPlaceCount; ++paid)
            competitions.ShowCompetitionCompleteDialog(competition.m_ID, paid, nobody);
    }
    for (float hobby : edges) {
        for (float motive : edges) {
            Random::ChoiceDistribution<int> distribution;
            competitions.BuildCompetitionPlacingDistribution(distribution, hobby, motive);
            const int slot = distribution.GetRandomSlot();
            sink += slot < 0 ? 0u : unsigned(distribution.GetItem(size_t(slot)));
        }
    }
    return sink;
}

unsigned FeedGameDefinitions()
{
    return FeedGameDataObjectTypes() + FeedGameDataDefinitionTables() + FeedGameDataActions() + FeedGameDataNeeds() +
           FeedGameDataRelationships() + FeedGameDataGoals() + FeedGameDataCompetitions();
}

// The game's look-ups of the small tables and a string table, over the
// fuzzed file.
void FeedGameDataTables()
{
    using namespace qf::app;
    const Symbol pet("OBJECT_ABSTRACT_PET");
    ActionFactory actions;
    test::ActionDatabaseBuilder eating;
    eating.Add("ACTION_EAT");
    eating.Add("ACTION_BISTRO_CUSTOMER_EAT", "ACTION_EAT");
    actions.ApplyDatabase(eating.Get());
    ActionFactory::m_Instance = &actions;
    auto saveGame = std::make_shared<TestSaveGame>();
    TestAppEngine engine;
    RecordingSceneGame scene;
    engine.SetSceneGame(&scene);
    engine.SetSaveGame(saveGame);
    // Unsigned, so that adding up damaged values never overflows.
    unsigned sink = 0;

    {
        MealFactory meals;
        meals.AddDatabase(kGameDataFuzzTable);
        for (const char* id : {"OBJECT_MEAL_BIRTHDAYCAKE", "OBJECT_MEAL_BIRTHDAYCAKE_BAKED"}) {
            if (const Meal* meal = meals.GetMeal(Symbol(id)))
                sink += unsigned(meal->m_SaleReward) + unsigned(meal->m_PlateTexture.size());
        }
        for (const char* action : {"ACTION_EAT", "ACTION_BISTRO_CUSTOMER_EAT"})
            sink += int(meals.GetPlateTextureForAction(Symbol(action)).size());
    }
    {
        SeedFactory seeds;
        seeds.AddDatabase(kGameDataFuzzTable);
        if (const PlantGrowthStyle* style = seeds.GetGrowthStyle(Symbol("GROWTHSTYLE_FRUIT_BUSH")))
            sink += int(style->m_SpawnNodes.size());
    }
    {
        DigReward treasure;
        const test::FakeObjectType petType(pet, nullptr);
        const test::FakeObjectType dog(Symbol("OBJECT_FUZZ_DOG"), &petType);
        TimeValue value;
        sink += treasure.GetFrequency(&dog, value) + treasure.GetTimeout(&dog, value);
        for (int quality = -1; quality <= 2; ++quality) {
            int award = 0;
            Symbol awardId;
            sink += unsigned(treasure.CalculateReward(&dog, quality, award, awardId)) + unsigned(award);
        }
    }
    {
        MetascoreData metascore;
        metascore.LoadMetascoreData();
        const unsigned int levels = metascore.GetMaxLevel();
        for (unsigned int level : {0u, 1u, levels == 0 ? 0u : levels - 1, levels, 4000000000u})
            sink += unsigned(metascore.GetXPAmountForLevel(level)) + unsigned(metascore.GetLSPForLevel(level));
        for (unsigned int hours : {0u, 3u, 4000000000u})
            sink += metascore.GetLPCostForHours(hours);
        for (bool newRates : {false, true}) {
            saveGame->SetUseNewRewardRates(newRates);
            for (int townValue : {-2147483647 - 1, -1, 0, 999, 1000, 123456, 2147483647})
                sink += metascore.GetDailyRewardForTownValue(townValue);
        }
    }
    {
        TownValueRewardData rewards;
        rewards.LoadDatabase(kGameDataFuzzTable);
        sink += unsigned(rewards.GetNextReward(0).m_At);
        rewards.OnTownValueIncrease(0, 5000);
        rewards.OnTownValueIncrease(5000, 2147483647);
        sink += unsigned(rewards.GetNextReward(2147483647).m_At) + unsigned(scene.GetReceivedRewards().size());
    }
    {
        const IconManager icons(kGameDataFuzzTable);
        for (const Symbol& icon : icons.GetIconSymbols())
            sink += int(icons.GetIconPath(icon).size());
        sink += int(icons.GetRandomIcon(Symbol("ICONGROUP_ALL")));
    }
    {
        SponsorshipData sponsors;
        sponsors.LoadSponsorshipData();
        const Symbol sponsor = sponsors.GetClothingSponsor(Symbol("CLOTHING_TOP_SPORT_TEE"), Symbol("COLOR_RED"));
        sink += sponsors.GetSponsorshipTelemetryCode(sponsor);
    }
    {
        qf::StringTable strings{qf::CString(kGameDataFuzzTable)};
        qf::String text;
        for (const char* id : {"STRING_FUZZ_HELLO", "", "HELLO"})
            sink += strings.GetStringIfExists(id, text) ? int(text.size()) : 0;
        qf::TextManager manager;
        manager.m_ShowMissingStrings = true;
        manager.LoadStringTable(kGameDataFuzzTable);
        sink += int(manager.GetString("STRING_FUZZ_MISSING").size());
    }
    sink += FeedGameDefinitions();
    ActionFactory::m_Instance = nullptr;
    g_GameDataSink = int(sink & 0x7fffffff);
}

// ---- autonomy: the tables over the fuzzed file ----
// Every kind's table asked for every posture, a draw for a bare person in
// each posture, every group resolved and every table's called-over entry
// looked up. Importances are summed unsigned: damaged ones may be anywhere
// in the int range.
void FeedGameDataAutonomy()
{
    using namespace qf::app;
    static const char* const kTables[] = {"autonomy_adult", "autonomy_adult_player", "autonomy_toddler",
                                          "autonomy_toddler_player", "autonomy_infant", "autonomy_dog",
                                          "autonomy_cat", "autonomy_pool_cleaner", "autonomy_pee_cleaner",
                                          "autonomy_alien"};
    static const char* const kPostures[] = {"POSTURE_STANDING", "POSTURE_SITTING_CHAIR", "POSTURE_SITTING_BED",
                                            "POSTURE_SITTING_TOILET", "POSTURE_LYING_BED", "POSTURE_LYING_COUCH",
                                            "POSTURE_RELAXING", "POSTURE_SHOWER", ""};
    constexpr size_t kResolvedGroups = 4;
    unsigned sink = 0;
    const AutonomyData& data = AutonomyData::GetInstance();
    const test::FakeObjectType pet(Symbol("OBJECT_ABSTRACT_PET"), nullptr);
    qf::Ref<ZebObject> person = new ZebObject(nullptr, nullptr);
    for (const char* table : kTables) {
        for (const char* posture : kPostures) {
            const std::vector<AutonomyData::ActionGroup> groups = data.GetActionGroupsForPosture(table, Symbol(posture));
            for (size_t index = 0; index < groups.size(); ++index) {
                const AutonomyData::ActionGroup& group = groups[index];
                sink += unsigned(group.m_Importance) + unsigned(int(group.m_ObjectRequired));
                // Each resolution reads the file again: a few are enough.
                if (index >= kResolvedGroups)
                    continue;
                Symbol action;
                Symbol arg1;
                data.GetSpecificActionFromGroup(group.m_GroupId, action, arg1);
                sink += unsigned(int(action)) + unsigned(int(arg1));
            }
            person->m_Posture = Symbol(posture);
            sink += unsigned(Autonomy().DoAutonomyAction(person.get(), table));
        }
        sink += unsigned(int(data.GetActionWithRequiredObject(table, &pet)));
    }
    person->m_ActionQueue.clear();
    g_GameDataSink = int(sink & 0x7fffffffu);
}

// The buildable-lot data over the fuzzed file: loaded (a second load is
// ignored), every lot and cost row read, and the lookups against a save
// whose counts walk past both ends of the lists.
void FeedGameDataBuildableLots()
{
    using namespace qf::app;
    unsigned sink = 0;
    BuildableLotData lots;
    lots.ApplyDatabaseUpdate(qf::CString(kGameDataFuzzTable));
    lots.ApplyDatabaseUpdate(qf::CString(kGameDataFuzzTable));
    auto saveGame = std::make_shared<TestSaveGame>();
    TestAppEngine engine;
    engine.SetSaveGame(saveGame);
    for (int type = -1; type <= kLotTypeNone; ++type) {
        const int count = lots.GetLotCount(type);
        for (int index = 0; index <= count; ++index) {
            if (const BuildableLot* lot = lots.GetLotByIndex(type, unsigned(index))) {
                sink += unsigned(lot->GetUnlockLevel()) + unsigned(lot->GetRequirementCount(kReqTypeZebcoins));
                sink += unsigned(lot->m_Revenue.m_Zebcoins) + unsigned(int(lot->m_BuildingId));
            }
        }
    }
    for (int n = -1; n <= lots.GetHouseCostRowCount(); ++n) {
        if (const HouseCost* row = lots.GetHouseCosts(n))
            for (const auto& [house, cost] : row->GetHouseCosts())
                sink += unsigned(int(house)) + (cost ? unsigned(cost->m_ZebcoinCost) : 0u);
        saveGame->SetHouseCount(n);
        saveGame->SetControllableZebCount(n + 3);
        sink += unsigned(lots.GetCurrentNPCRequirements() != nullptr) + unsigned(lots.GetCurrentZebRequirements() != nullptr);
    }
    for (int level = -1; level < 12; ++level) {
        sink += unsigned(lots.GetTotalZebsUnlockedAtLevel(level)) + unsigned(lots.IsNPCLotUnlockedAtLevel(level));
        sink += unsigned(lots.GetNextLevelNPCLotUnlocked(level, level + 1));
        sink += unsigned(BuildableLotData::GetLifestylePointsRequiredToAddZebOrBuilding(level * 3));
    }
    const test::FakeObjectType workplace(Symbol(OBJECT_ABSTRACT_WORKPLACE), nullptr, 0, 0.0f);
    sink += unsigned(lots.GetBuildableLot(&workplace, 0, 0) != nullptr) + unsigned(lots.GetBuildableLot(nullptr, -1, 7) != nullptr);
    sink += unsigned(lots.GetDescription(Symbol("OBJECT_MM_SALON")).m_Thumbnail.size());
    sink += unsigned(lots.GetMoveZebCost().m_Zebcoins) + unsigned(lots.GetMoveZebGroupCost().m_Zebcoins);
    sink += unsigned(lots.GetAddBabyPriceLP()) + unsigned(lots.GetPlayerRevenue().m_IntervalSeconds);
    g_GameDataSink = int(sink & 0x7fffffff);
}

// ---- postures: the posture table over the fuzzed file, asked for the
// idle of every shipped posture and the step between every pair of them,
// for nobody and for a bare person on either side, male or not ----
unsigned FeedGameDataPostures()
{
    using namespace qf::app;
    static const char* const kPostureFuzzPostures[] = {
        "POSTURE_STANDING",   "POSTURE_SITTING_CHAIR", "POSTURE_SITTING_BED", "POSTURE_SITTING_TOILET",
        "POSTURE_LYING_BED",  "POSTURE_LYING_COUCH",   "POSTURE_RELAXING",    "POSTURE_SHOWER"};
    unsigned sink = 0;
    PostureData postures;
    postures.AddDatabase(kGameDataFuzzTable);
    qf::Ref<ZebObject> person = new ZebObject(nullptr, nullptr);
    for (const char* current : kPostureFuzzPostures) {
        sink += unsigned(int(postures.GetIdleAnimForPosture(Symbol(current), PostureData::Female)));
        for (const char* target : kPostureFuzzPostures) {
            for (int variant = 0; variant < 4; ++variant) {
                person->SetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide, (variant & 1) != 0);
                PostureData::PostureTransition step;
                const ZebObject* who = variant < 2 ? nullptr : person.get();
                if (postures.ChangePosture(step, Symbol(current), Symbol(target), who, (variant & 1) != 0, who))
                    sink += unsigned(int(step.m_EndPosture)) + unsigned(int(step.m_Anim)) +
                            unsigned(int(step.m_AnimSynced)) + unsigned(int(step.m_PostureEvent));
            }
        }
    }
    return sink;
}

// ---- sound: the audio tables over the fuzzed file, read twice over one
// instance (the second read keeps the first entries), then every
// vocalisation that the idle chat, the styles and the game's own ids name,
// picked for every age, gender and voice index at and past both ends ----
unsigned FeedGameDataAudio()
{
    using namespace qf::app;
    unsigned sink = 0;
    // The music table goes to a manager of this call, so that the game's
    // does not grow run after run.
    sound::RecordingMusicManager music;
    AudioData audio;
    audio.AddDatabase("/published/data/audio.sb");
    audio.AddDatabase("/published/data/audio.sb");
    std::vector<Symbol> ids = audio.GetIdleChatThemes();
    for (const char* action : {"ACTION_CONVERSATION", "ACTION_CONVERSATION_BENICE", "ACTION_LAUGH", ""})
        ids.push_back(audio.GetConversationStyleForAction(Symbol(action)));
    for (const char* id : {"SOUND_ZEBBISH_CONVO", "SOUND_ZEBBISH_SWITCHTO", "SOUND_ZEBBISH_SAD", ""})
        ids.push_back(Symbol(id));
    ids.push_back(audio.GetRandomIdleChat());
    const test::FakeObjectType petType(Symbol("OBJECT_ABSTRACT_PET"), nullptr);
    const test::FakePlacedObject pet(&petType);
    for (const Symbol& id : ids) {
        const Vocalisation* vocalisation = audio.GetVocalisation(id);
        if (!vocalisation)
            continue;
        sink += unsigned(vocalisation->m_StartTime) + unsigned(vocalisation->m_Frequency);
        for (const Symbol& age : {MAZDescription::AgeAdult, MAZDescription::AgeToddler, MAZDescription::AgeTween})
            for (Vocalisation::Gender gender : {Vocalisation::Neither, Vocalisation::Male, Vocalisation::Female})
                for (int index : {-2147483647 - 1, -1, 0, 1, 3, 2147483647}) {
                    sink += unsigned(int(vocalisation->GetVocalisation(age, gender, index)));
                    const Vocalisation::Speaker speaker{&pet, gender, age, index};
                    sink += unsigned(int(vocalisation->GetVocalisation(&speaker)));
                }
    }
    return sink + unsigned(audio.GetNumZebVoices());
}

// ---- sound: the ambient table over the fuzzed file, loaded twice into one
// manager, asked at every edge of the day, and updated over a scene that
// moves between the three places through the day and the population's
// edges, with frames long enough for repeats to come due ----
unsigned FeedGameDataAmbient()
{
    using namespace qf::app;
    struct FuzzAmbience final : sound::AmbientSoundManager {};
    unsigned sink = 0;
    FuzzAmbience ambience;
    ambience.Load("/published/data/ambient_sounds.sb");
    ambience.Load("/published/data/ambient_sounds.sb");
    const char* const places[] = {"TOWN", "LAKE", "HOME", ""};
    for (int minute : {-1, 0, 1, 719, 1439, 1440})
        for (int population : {-2147483647 - 1, 0, 15, 2147483647})
            for (const char* place : places)
                sink += unsigned(ambience.FindMatchingSounds(minute, population, Symbol(place)).size());
    TestAppEngine engine;
    RecordingSceneGame scene;
    engine.SetSceneGame(&scene);
    for (const char* house : {"TOWN", "LAKE", "HOUSE_FUZZ", "TOWN"}) {
        scene.m_HouseID = Symbol(house);
        for (int minute : {0, 300, 1439}) {
            scene.m_GameTime = minute;
            for (int population : {0, 2147483647}) {
                scene.m_TownmapZebCount = population;
                ambience.Update(qf::Timestep(60000));
                sink += unsigned(ambience.GetTimers().size()) + unsigned(ambience.GetLoops().size());
            }
        }
    }
    return sink;
}

// ---- character creation: the appearance table over the fuzzed file, with
// every filter bit combination at three levels on every item and outfit,
// the part lists' rules (listed, price look, id) with and without the item
// owned, the outfit list's order and ids, and the worn-outfit match with
// each outfit worn and with the first items worn ----
unsigned FeedGameDataMAZ()
{
    using namespace qf::app;
    unsigned sink = 0;
    MAZModelFactory factory;
    factory.AddDatabases();
    // The lists are built by an update; the fuzzed file is also the price
    // modifications.
    factory.ApplyDatabaseUpdate("/published/data/maz_adult_female.sb");
    std::vector<Symbol> baseModels = {Symbol("adult_female"), Symbol("toddler_male"), Symbol("infant")};
    for (const std::shared_ptr<qf::serialization::Database>& database : factory.GetDatabases()) {
        const qf::serialization::Array parts = database->GetRoot().GetArray("parts");
        for (int index = 0; index < parts.Size() && index < 16; ++index) {
            const Symbol baseModel = parts.GetObject(index).Get<Symbol>("basemodel", Symbol());
            if (std::find(baseModels.begin(), baseModels.end(), baseModel) == baseModels.end())
                baseModels.push_back(baseModel);
        }
    }
    const MAZItemHelpers::TriggerQuery everyOther = [](const Symbol& event) { return int(event) % 2 == 0; };
    const MAZItemHelpers::ClothingQuery holds = [](const Symbol&, const Symbol& part, const Symbol&) {
        return int(part) % 3 == 0;
    };
    const Symbol shop(SHOP_MAZ);
    const MAZWidget::ItemFilter fromShop = [shop](const MAZItem& item) { return MAZWidget::IsFromShop(item, shop); };
    for (const Symbol& baseModel : baseModels) {
        Symbol worn[4];
        Symbol wornColor[4];
        for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
            const vnstl::vector<MAZItem>* items = factory.GetItems(baseModel, *type);
            if (items == nullptr)
                continue;
            for (const MAZItem& item : *items) {
                for (int filter = 0; filter < 32; ++filter)
                    for (int level : {-1, 0, 3, 2147483647}) {
                        sink += unsigned(MAZItemHelpers::MatchesFlags(item, filter, level, everyOther));
                        sink += unsigned(MAZItemHelpers::MatchesFlags(*type, item, holds, level, filter, everyOther));
                    }
                sink += unsigned(MAZWidget::IsListed(item, everyOther, fromShop)) +
                        unsigned(MAZWidget::IsListed(item, nullptr, nullptr));
                sink += unsigned(MAZWidget::GetItemLook(item, true)) + unsigned(MAZWidget::GetItemLook(item, false));
                sink += unsigned(std::strlen(MAZWidget::CreateButtonID(item.m_Name, item.m_Color).c_str()));
            }
            for (size_t slot = 0; slot < 4; ++slot) {
                if (MAZWidget::kOutfitSlots[slot] == type && !items->empty()) {
                    worn[slot] = items->front().m_Name;
                    wornColor[slot] = items->front().m_Color;
                }
            }
        }
        vnstl::vector<MAZDescription> outfits;
        factory.GetOutfits(baseModel, outfits, shop, MAZDescription::Default, everyOther);
        std::stable_sort(outfits.begin(), outfits.end(), [](const MAZDescription& a, const MAZDescription& b) {
            return a.m_ListIndex < b.m_ListIndex;
        });
        if (const vnstl::vector<MAZDescription>* all = factory.GetOutfits(baseModel)) {
            for (const MAZDescription& outfit : *all)
                for (int filter = 0; filter < 32; ++filter)
                    sink += unsigned(MAZItemHelpers::MatchesFlags(outfit, filter, everyOther));
        }
        bool complete = false;
        sink += unsigned(MAZWidget::MatchOutfit(outfits, worn, wornColor, complete) != nullptr) + unsigned(complete);
        for (size_t index = 0; index < outfits.size() && index < 16; ++index) {
            const MAZDescription& outfit = outfits[index];
            sink += unsigned(("maz_" + std::string(baseModel.c_str()) + "_outfits_" +
                              std::to_string(outfit.m_ListIndex))
                                 .size());
            Symbol outfitWorn[4];
            Symbol outfitColor[4];
            for (size_t slot = 0; slot < 4; ++slot) {
                outfitWorn[slot] = outfit.GetPart(*MAZWidget::kOutfitSlots[slot]);
                outfitColor[slot] = outfit.GetPartColor(*MAZWidget::kOutfitSlots[slot]);
            }
            const MAZDescription* match = MAZWidget::MatchOutfit(outfits, outfitWorn, outfitColor, complete);
            // An outfit worn whole is matched by itself or an earlier outfit
            // scoring at least as much, never by none.
            if (!outfitWorn[0].IsEmpty() || !outfitWorn[1].IsEmpty() || !outfitWorn[2].IsEmpty() ||
                !outfitWorn[3].IsEmpty()) {
                if (match == nullptr || match > &outfit)
                    std::abort();
            }
            sink += unsigned(complete);
        }
    }
    return sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const GameDataFolders folders;
    using namespace qf::app;

    {
        qf::MemoryInputStream stream(data, uint32_t(size));
        qf::serialization::Database database(stream);
        Tweaks::LoadFromRoot(database.GetRoot());
        DataUpdater::Versions versions;
        versions.ReadFrom(database.GetRoot());
        g_GameDataSink = versions.m_StreamVersion ^ versions.m_Version ^ Tweaks::GAME_TIME_RATIO;
    }

    folders.RemoveOverride();
    if (!folders.WriteDownloaded(data, size))
        return 0;
    const qf::CString downloaded = DataUpdater::GetUpdatePath(kGameDataFuzzSet);
    {
        UpdatableDatabase dataSet(kGameDataFuzzSet);
        dataSet.m_KeepPreviousDatabases = true;
        int changes = 0;
        dataSet.SetChangedHandler([&changes](const UpdatableDatabase& changed) {
            changes += changed.IsValid() ? 1 : 0;
            changed.GetRoot().Get<int>("version");
        });
        dataSet.ApplyDatabaseUpdate(downloaded);
        const qf::serialization::Enum awards = dataSet.GetEnum("AwardType");
        // Summed unsigned: damaged versions may be anywhere in the int range.
        g_GameDataSink = int(uint32_t(changes) + uint32_t(awards.GetValue("AWARD_NONE")) +
                             uint32_t(DataUpdater::GetLatestVersionsFor(kGameDataFuzzSet).m_Version));
    }

    Tweaks::GetUpdatable()->ApplyDatabaseUpdate(downloaded);
    // The override is written from the fuzzed source and read back at start-up.
    if (Tweaks::Save(downloaded))
        Tweaks::Load();

    if (folders.WriteTable(data, size)) {
        FeedGameDataTables();
        FeedGameDataBuildableLots();
        // ---- autonomy ----
        FeedGameDataAutonomy();
    }
    if (folders.WriteTable(data, size))
        g_GameDataSink = int(FeedGameDataCareers() & 0x7fffffffu);
    // ---- postures ----
    if (folders.WriteTable(data, size))
        g_GameDataSink = int(FeedGameDataPostures() & 0x7fffffffu);
    // ---- sound ----
    if (folders.WriteTable(data, size))
        g_GameDataSink = int(FeedGameDataAudio() & 0x7fffffffu);
    if (folders.WriteTable(data, size))
        g_GameDataSink = int(FeedGameDataAmbient() & 0x7fffffffu);
    // ---- character creation ----
    if (folders.WriteTable(data, size))
        g_GameDataSink = int(FeedGameDataMAZ() & 0x7fffffffu);
    return 0;
}
