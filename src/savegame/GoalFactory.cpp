// Reading the goal databases, checking goals against the other definitions,
// and the goal lists by set, version and fresh order.
#include "savegame/GoalFactory.h"

#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/RelationshipData.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionFactory.h"
#include "definitions/IObjectFactory.h"
#include "game/Random.h"
#include "goals/Collectibles.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "symbols/UpdatableDatabase.h"
#include "ui/StringHelper.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <unordered_set>
#include <utility>

namespace qf::app {

// Goals and goal sets are read from one database per bucket, checked against the other game tables
// and handed out as lists of ids. AddDatabase reads a database at once and again whenever it
// reports a change; both go through UpdateDatabase, which reads the sets first and then passes
// each goal to AddGoal, DeserializeGoal and ValidateFocusItems. All buckets share one map of goals
// and one of sets, so an id means the same goal everywhere. The object types, actions, careers,
// relationship states, house templates and collections have to be loaded earlier, because a goal
// that names an unknown one is refused.
GoalFactory* GoalFactory::m_Instance = nullptr;

namespace {

// Pairs a flag's name in the databases with the program's bit for it, so stored flags can be
// translated by name.
struct GoalFactoryNamedValue {
    const char* m_Name;
    int32_t m_Value;
};

// Each entry carries its own bit, so the order here is free, but the spelling has to match the
// names in the stored "GoalFlags" enum.
constexpr GoalFactoryNamedValue kGoalFactoryFlags[] = {
    { "OnceOnly", GoalFactory::OnceOnly },
    { "Tutorial", GoalFactory::Tutorial },
    { "PetStoreRequired", GoalFactory::PetStoreRequired },
    { "HasDog", GoalFactory::HasDog },
    { "MultiZeb", GoalFactory::MultiZeb },
    { "Employed", GoalFactory::Employed },
    { "ParkRequired", GoalFactory::ParkRequired },
    { "CaryardRequired", GoalFactory::CaryardRequired },
    { "HobbyShopRequired", GoalFactory::HobbyShopRequired },
    { "SupermarketRequired", GoalFactory::SupermarketRequired },
    { "CommunityCenterRequired", GoalFactory::CommunityCenterRequired },
    { "Unemployed", GoalFactory::Unemployed },
    { "Repeatable", GoalFactory::Repeatable },
    { "Disabled", GoalFactory::Disabled },
    { "HasCat", GoalFactory::HasCat },
    { "HasToddler", GoalFactory::HasToddler },
    { "HasTween", GoalFactory::HasTween },
    { "HasInfant", GoalFactory::HasInfant },
    { "SwimmingCenterRequired", GoalFactory::SwimmingCenterRequired },
    { "SchoolRequired", GoalFactory::SchoolRequired },
    { "CompetitionCenterRequired", GoalFactory::CompetitionCenterRequired },
};

// The position in this list is the value: the constructor numbers the names from 0, so
// "BuyHouseQuality" is 0 and "DoAction" is 5. DeserializeGoal casts that number to GoalType, so
// the order has to follow that enum, and a name put in the middle shifts all those after it.
constexpr const char* kGoalFactoryTypeNames[] = {
    "BuyHouseQuality",
    "BuyObject",
    "BuyObjectStarRating",
    "BuildBuilding",
    "UseNeighbours",
    "DoAction",
    "DoActionNeighbours",
    "MaxMotive",
    "UseObject",
    "BetterObject",
    "GainSkill",
    "GrowSeed",
    "Bake",
    "GetJob",
    "ZebsInPark",
    "ZebsInHouse",
    "ZebsPlatinumMood",
    "TownValue",
    "ZebCount",
    "ChangeRoom",
    "ChangePool",
    "Photo",
    "PlaceObject",
    "Zebcoins",
    "MetascoreLevel",
    "ZebWithRelationships",
    "CareerOrHobbyLevel",
    "SellObject",
    "SellObjectStarRating",
    "CollectSpecificCollectible",
    "VisitBuilding",
    "ChangeFloor",
    "SendHome",
    "CompleteCollection",
    "AddFloor",
    "AddRoomUpstairs",
    "RelationshipWithSpecificNPC",
    "CompleteMinigame",
    "FirstXCollectibles",
    "CallOrSendZebElsewhere",
};

log::LogBuffer s_GoalValidationLog("GoalValidation", nullptr, true, false);

bool GoalFactoryIsKnownObjectType(const Symbol& id)
{
    // Without a registered object factory no type counts as known, so goals that name an object
    // fail when they are read too early.
    const IObjectFactory* objects = GetRegisteredObjectFactory();
    return objects && objects->GetObjectType(id) != nullptr;
}

bool GoalFactoryIsKnownAction(const Symbol& id)
{
    return ActionFactory::m_Instance && ActionFactory::m_Instance->GetAction(id) != nullptr;
}

// The number of levels of the career (or, with `orHobby`, the career or
// hobby) of that id; -1 when there is none.
int32_t GoalFactoryCareerLevelCount(const Symbol& id, bool orHobby)
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    // The wider search through careers and hobbies is used for goals about either; the watcher
    // checks accept careers only.
    const Career* career = !careers ? nullptr : orHobby ? careers->GetCareerOrHobby(id) : careers->GetCareer(id);
    return career ? career->GetLevelCount() : -1;
}

bool GoalFactoryIsKnownCareer(const Symbol& id)
{
    // A career with no levels still counts as known, since only a missing one gives -1.
    return GoalFactoryCareerLevelCount(id, false) >= 0;
}

bool GoalFactoryIsKnownText(const Symbol& id)
{
    // The text is fetched into a local and dropped; only whether it exists matters here.
    String text;
    return StringHelper::GetInstance().GetStringIfExists(id, text);
}

bool GoalFactoryHasCollection(const Symbol& hobby)
{
    const Collectibles* collections = Collectibles::GetInstance();
    return collections && collections->GetCollection(hobby).IsValid();
}

bool GoalFactoryWatcherTypeIs(const Symbol& type, std::initializer_list<const Symbol*> types)
{
    // The list holds addresses of symbol constants, but the symbols themselves are compared, so an
    // equal symbol stored elsewhere matches too.
    return std::any_of(types.begin(), types.end(), [&](const Symbol* candidate) { return type == *candidate; });
}

// The chain from `start` along the next sets reaches `target`.
bool GoalFactoryChainReaches(const GoalSet* start, const GoalSet* target)
{
    std::unordered_set<const GoalSet*> visited;
    // The insert fails on a set already seen, which ends the walk even if the chain is a ring. A
    // start equal to the target counts as reached, and a null start reaches nothing.
    for (const GoalSet* set = start; set && visited.insert(set).second; set = set->m_NextSet) {
        if (set == target)
            return true;
    }
    return false;
}

} // namespace

bool GoalFactory::BucketOrder::operator()(const Symbol& a, const Symbol& b) const
{
    // Compares the texts, so the order of the buckets is alphabetical by bytes and does not depend
    // on how symbols are numbered.
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

// Fills only the two name layouts; no database is read here and m_Instance is left for the creator
// to set.
GoalFactory::GoalFactory()
{
    for (const GoalFactoryNamedValue& flag : kGoalFactoryFlags)
        m_FlagLayout.AddBit(flag.m_Name, flag.m_Value);
    int value = 0;
    for (const char* name : kGoalFactoryTypeNames)
        m_GoalTypeLayout.Add(name, value++);
}

GoalFactory::~GoalFactory()
{
    // Another factory may already be registered when this one goes, as when a test puts the
    // earlier instance back before deleting its own; that pointer has to survive.
    if (m_Instance == this)
        m_Instance = nullptr;
    // The goals hold handles into the databases: they go first.
    m_Goals.clear();
    // The handlers capture this factory, and the databases are held by shared pointers that could
    // outlast it, so the handlers are taken off first.
    for (auto& [bucket, database] : m_Databases)
        database->SetChangedHandler(nullptr);
    for (const std::shared_ptr<UpdatableDatabase>& database : m_ReplacedDatabases)
        database->SetChangedHandler(nullptr);
}

log::LogBuffer& GoalFactory::GetValidationLog()
{
    return s_GoalValidationLog;
}

// Reads the database straight away, then subscribes to its changes. Within a first read, ids
// already known from any bucket keep their earlier definition; a later change overwrites them.
void GoalFactory::AddDatabase(const Symbol& bucket, const CString& name)
{
    auto database = std::make_shared<UpdatableDatabase>(name);
    // A bucket registered again keeps its earlier database alive: goals read
    // from it still hold handles into it.
    std::shared_ptr<UpdatableDatabase>& registered = m_Databases[bucket];
    if (registered)
        m_ReplacedDatabases.push_back(registered);
    registered = database;
    UpdateDatabase(bucket, *database, true);
    // A goal that a changed file no longer lists is not read again and keeps its m_Extra from the
    // earlier contents, so those contents have to stay alive.
    database->m_KeepPreviousDatabases = true;
    // The bucket is captured by value because the parameter is a reference that may be gone when a
    // change arrives.
    database->SetChangedHandler([this, bucket](const UpdatableDatabase& changed) {
        UpdateDatabase(bucket, changed, false);
    });
}

GoalFactory::SerializationContext GoalFactory::BindContext(const UpdatableDatabase& database, bool replace) const
{
    // Each database brings its own enums, so the layouts are bound anew for each read and stored
    // numbers are matched to the program's values by name. The index and the entry are blanks that
    // UpdateDatabase fills for each goal.
    return SerializationContext{ replace, 0, serialization::Object(),
                                 serialization::BoundEnumLayout(m_FlagLayout, database.GetEnum("GoalFlags")),
                                 serialization::BoundEnumLayout(m_GoalTypeLayout, database.GetEnum("GoalType")) };
}

// Nothing is removed here: goals and sets that are absent from the new contents stay as they were.
void GoalFactory::UpdateDatabase(const Symbol& bucket, const UpdatableDatabase& database, bool initial)
{
    SerializationContext context = BindContext(database, !initial);
    const serialization::Object root = database.GetRoot();
    // Sets come first, because AddGoal looks up each goal's set by id and leaves the goal without
    // one when it is not found.
    AddGoalSets(root.GetArray("goalsets"), context);
    const serialization::Array goals = root.GetArray("goals");
    const int count = goals.Size();
    for (int index = 0; index < count; ++index) {
        // The index is the position within this file, so goals from two buckets can have the same
        // one.
        context.m_Index = index;
        context.m_Entry = goals.GetObject(index);
        AddGoal(bucket, context);
    }
}

bool GoalFactory::LinkNextSet(GoalSet& set, const Symbol& nextId)
{
    const auto found = m_Sets.find(nextId);
    // False means only that the next set is not known yet, so the caller can try again later. A
    // link refused because of a loop returns true, as trying again would not help.
    if (found == m_Sets.end())
        return false;
    GoalSet* next = found->second.get();
    // A set that leads back here would make every walk along the chain
    // endless: the link that would close the loop is not made.
    if (!GoalFactoryChainReaches(next, &set))
        set.m_NextSet = next;
    return true;
}

// Reads the sets in file order and links each to its successor. A successor that stands later in
// the file is not in the map yet, so such links wait in a list until all sets have been read.
void GoalFactory::AddGoalSets(const serialization::Array& sets, SerializationContext& context)
{
    vnstl::vector<std::pair<GoalSet*, Symbol>> pending;
    const int count = sets.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = sets.GetObject(index);
        const Symbol id = entry.Get<Symbol>("setid", Symbol());
        GoalSet* set = nullptr;
        const auto found = m_Sets.find(id);
        if (found != m_Sets.end()) {
            // On a first load the first definition of a set wins, as for
            // goals; the sets after it are still read.
            if (!context.m_Replace)
                continue;
            // The known set is refilled in place, so the pointers that goals and other sets hold
            // to it stay good and its goal count is kept.
            set = found->second.get();
        } else {
            // Each set has its own allocation, so its address does not move when the map grows.
            auto created = std::make_unique<GoalSet>();
            created->m_ID = id;
            set = created.get();
            m_Sets.emplace(id, std::move(created));
        }
        set->m_LayoutNew = entry.Get<CString>("layout_new", CString());
        set->m_LayoutComplete = entry.Get<CString>("layout_complete", CString());
        set->m_LayoutIconName = entry.Get<CString>("layout_icon_name", CString());
        set->m_TexturePack = entry.Get<CString>("texture_pack", CString());
        set->m_BonusTrigger = entry.Get<Symbol>("bonus_trigger", Symbol());
        set->m_BonusZebcoins = entry.Get<int32_t>("bonus_zebcoins", 0);
        set->m_BonusXP = entry.Get<int32_t>("bonus_xp", 0);
        set->m_EventInfoTrigger = entry.Get<Symbol>("event_info_trigger", Symbol());
        set->m_SequenceTrigger = entry.Get<Symbol>("sequence_trigger", Symbol());
        set->m_DisplaySequenceCount = entry.Get<bool>("display_sequence_count", true);
        const Symbol nextId = entry.Get<Symbol>("sequence_next", Symbol());
        if (nextId != Symbol()) {
            // Cleared first, so that a successor that is refused or never found does not leave the
            // old link behind.
            set->m_NextSet = nullptr;
            if (!LinkNextSet(*set, nextId))
                pending.emplace_back(set, nextId);
        }
    }
    // With A naming B and B naming A in a new file, A waits because B is unknown, B links to A at
    // once, and here A's link is refused because the chain from B already reaches A. A successor
    // still unknown now leaves the link null.
    for (const auto& [set, nextId] : pending)
        LinkNextSet(*set, nextId);
}

// Adds a goal under a new id or, when replacing, reads a known one again. New goals must pass the
// checks to be entered.
void GoalFactory::AddGoal(const Symbol& bucket, SerializationContext& context)
{
    const Symbol id = context.m_Entry.Get<Symbol>("goalid", Symbol());
    if (id == Symbol())
        return;
    const auto found = m_Goals.find(id);
    if (found != m_Goals.end()) {
        // On a first read the earlier goal wins, even if it came from another bucket.
        if (!context.m_Replace)
            return;
        // A known goal is re-read in place, keeping its bucket and index; it
        // stays in the map even when its new fields fail the checks.
        Goal& goal = *found->second;
        // This has to run before the set lookup, because it replaces m_Extra, where the set's id
        // is found. If the new id matches no set, the goal stays in its old one.
        DeserializeGoal(goal, context);
        const auto set = m_Sets.find(goal.m_Extra.Get<Symbol>("goal_set", Symbol()));
        if (set != m_Sets.end() && set->second.get() != goal.m_GoalSet) {
            // Only a goal that moves to another set changes the counts: a
            // set counts the goals assigned to it, however often they are read.
            if (goal.m_GoalSet)
                --goal.m_GoalSet->m_GoalCount;
            goal.m_GoalSet = set->second.get();
            // The index is the count before the goal joined: a goal moving to a set of four gets
            // index 4, and the count becomes 5.
            goal.m_IndexInSet = goal.m_GoalSet->m_GoalCount++;
        }
        // The result is not used, as the goal stays either way; the call is made for its log
        // messages.
        ValidateFocusItems(goal);
        return;
    }
    auto goal = std::make_unique<Goal>();
    // The id has to be set before the fields are read, because DeserializeGoal copies it into the
    // watcher and the log messages name it.
    goal->m_ID = id;
    goal->m_Bucket = bucket;
    goal->m_Index = context.m_Index;
    DeserializeGoal(*goal, context);
    // A goal that fails its checks is never entered, so it is not counted
    // into its set either: otherwise every reload would count it again.
    if (!ValidateFocusItems(*goal))
        return;
    const auto set = m_Sets.find(goal->m_Extra.Get<Symbol>("goal_set", Symbol()));
    if (set != m_Sets.end()) {
        goal->m_GoalSet = set->second.get();
        goal->m_IndexInSet = goal->m_GoalSet->m_GoalCount++;
    }
    m_Goals.emplace(id, std::move(goal));
}

// Overwrites every field that comes from the entry, with a default for each missing one. The id,
// bucket, index and set belong to AddGoal and are not touched.
void GoalFactory::DeserializeGoal(Goal& goal, const SerializationContext& context) const
{
    const serialization::Object& entry = context.m_Entry;
    goal.m_Flags = context.m_Flags.DeserializeBitField(entry.Get<int32_t>("requirement_flags", 0));
    goal.m_GoalType = GoalType(context.m_GoalTypes.Deserialize(entry.Get<int32_t>("goal_type", 0)));

    // Reset first, so a goal whose new entry has no watcher loses the old one and ends with an
    // empty watcher type.
    goal.m_Watcher = Watcher();
    const serialization::Object watcher = entry.GetObject("watcher");
    if (watcher.IsValid()) {
        goal.m_Watcher.m_GoalID = goal.m_ID;
        goal.m_Watcher.m_WatcherType = watcher.Get<Symbol>("watcher_type", Symbol());
        goal.m_Watcher.m_Count = watcher.Get<int32_t>("count", 0);
        goal.m_Watcher.m_CurrentCount = 0;
        goal.m_Watcher.m_Conditional = watcher.Get<Symbol>("conditional", Symbol());
        goal.m_Watcher.m_Name = watcher.Get<Symbol>("name", Symbol());
    }

    goal.m_Priority = entry.Get<int32_t>("priority", 0);
    goal.m_UnlockLevel = entry.Get<int32_t>("unlock_level", 0);
    goal.m_Timer = entry.Get<int32_t>("timer", 0);
    goal.m_Name = entry.Get<Symbol>("name", Symbol());
    goal.m_Description = entry.Get<Symbol>("description", Symbol());
    // A goal read again carries the lists of its new entry only.
    const auto readSymbols = [&entry](const char* key, vnstl::vector<Symbol>& out) {
        out.clear();
        const serialization::Array symbols = entry.GetArray(key);
        const int count = symbols.Size();
        for (int index = 0; index < count; ++index)
            out.push_back(symbols.Get<Symbol>(index, Symbol()));
    };
    readSymbols("prereqs", goal.m_PrereqGoals);
    readSymbols("prereqTraits", goal.m_PrereqTraits);
    goal.m_LifestyleReward = entry.Get<int32_t>("lifestyleReward", 0);
    goal.m_ZebcoinReward = entry.Get<int32_t>("zebcoinReward", 0);
    goal.m_XPReward = entry.Get<int32_t>("xpReward", 0);
    goal.m_ThirdCurrencyReward = entry.Get<int32_t>("thirdCurrencyReward", 0);
    goal.m_IconPath = entry.Get<CString>("icon_path", CString());
    goal.m_HelpEventStart = entry.Get<Symbol>("help_event_start", Symbol());
    goal.m_HelpEventFinish = entry.Get<Symbol>("help_event_finish", Symbol());
    goal.m_FocusObject = entry.Get<Symbol>("focus_object_req", Symbol());
    goal.m_FocusAction = entry.Get<Symbol>("focus_action_req", Symbol());
    goal.m_FocusRelationship = entry.Get<Symbol>("focus_relationship_req", Symbol());
    // This is a handle into the database rather than a set of copied values. The set's id and the
    // focus fields are read through it later, which is why the databases have to outlive the
    // goals.
    goal.m_Extra = entry.GetObject("extra");
}

// Null for an unknown id. Changes are read into the same object, so a pointer from here stays good
// across them until the factory is destroyed.
const Goal* GoalFactory::GetGoal(const Symbol& id) const
{
    const auto found = m_Goals.find(id);
    return found == m_Goals.end() ? nullptr : found->second.get();
}

bool GoalFactory::SortByIndex(const Symbol& a, const Symbol& b) const
{
    const Goal* first = GetGoal(a);
    const Goal* second = GetGoal(b);
    // Unknown ids sort after known ones, and two unknown ids are equal, which keeps this a valid
    // order for std::sort.
    if (!first || !second)
        return first != nullptr;
    return first->m_Index < second->m_Index;
}

// An empty bucket stands for all buckets. An unknown set returns early and leaves the vector as it
// was.
void GoalFactory::GetGoalListFromSet(const Symbol& bucket, const Symbol& setId, vnstl::vector<Symbol>& out) const
{
    const auto set = m_Sets.find(setId);
    if (set == m_Sets.end())
        return;
    for (const auto& [id, goal] : m_Goals) {
        if ((bucket == Symbol() || goal->m_Bucket == bucket) && goal->m_GoalSet == set->second.get())
            out.push_back(id);
    }
    // The sort covers the whole vector, including ids the caller had put in it before.
    std::sort(out.begin(), out.end(), [this](const Symbol& a, const Symbol& b) { return SortByIndex(a, b); });
}

// Unlike the other version list, this one is not sorted; the ids are appended in the map's order.
void GoalFactory::GetGoalListBeforeVersion(const Symbol& bucket, int32_t version, vnstl::vector<Symbol>& out) const
{
    for (const auto& [id, goal] : m_Goals) {
        if ((bucket == Symbol() || goal->m_Bucket == bucket) && goal->GetVersion() < version)
            out.push_back(id);
    }
}

void GoalFactory::GetGoalListWithVersion(const Symbol& bucket, int32_t version, vnstl::vector<Symbol>& out) const
{
    for (const auto& [id, goal] : m_Goals) {
        if ((bucket == Symbol() || goal->m_Bucket == bucket) && goal->GetVersion() == version)
            out.push_back(id);
    }
    std::sort(out.begin(), out.end(), [this](const Symbol& a, const Symbol& b) { return SortByIndex(a, b); });
}

// Appends the bucket's tutorial goals in file order, followed by its other goals shuffled. An
// empty bucket is no wildcard here, as the bucket has to match exactly.
void GoalFactory::ConstructGoalList(const Symbol& bucket, vnstl::vector<Symbol>& out) const
{
    // What the vector held before stays in front, untouched.
    const size_t start = out.size();
    size_t tutorials = 0;
    for (const auto& [id, goal] : m_Goals) {
        if (goal->m_Bucket != bucket)
            continue;
        if (goal->HasFlags(Tutorial)) {
            // Inserting at the start pushes earlier tutorials and the other goals back, so the
            // tutorials stay together in front but in reverse map order until the final sort.
            out.insert(out.begin() + std::ptrdiff_t(start), id);
            ++tutorials;
        } else {
            out.push_back(id);
        }
    }
    // Each element swaps with a uniformly drawn one at or before it: a
    // uniform permutation of the other goals.
    const size_t first = start + tutorials;
    // With two ids there before and three tutorials, the shuffle begins at position 5. The loop
    // does nothing when there are fewer than two other goals.
    for (size_t j = 1; first + j < out.size(); ++j) {
        const size_t k = size_t(Random::GetInt(0, int(j) + 1));
        std::swap(out[first + j], out[first + k]);
    }
    std::sort(out.begin() + std::ptrdiff_t(start), out.begin() + std::ptrdiff_t(first),
              [this](const Symbol& a, const Symbol& b) { return SortByIndex(a, b); });
}

// An empty id means that nothing is required and passes. The flag is only ever lowered, so one
// variable can run through several checks and keep an earlier failure.
void ValidateObjectID(const char* kind, const Symbol& id, const Goal& goal, bool& valid, std::ostream& log)
{
    if (id == Symbol() || GoalFactoryIsKnownObjectType(id))
        return;
    valid = false;
    // The placeholders are numbered by argument, so the kind is printed first although it is
    // passed last.
    log << Format(CString("The {2} {0} on goal {1} doesn't exist"), id, goal.GetID(), kind).c_str() << '\n';
}

void ValidateActionID(const char* kind, const Symbol& id, const Goal& goal, bool& valid, std::ostream& log)
{
    if (id == Symbol() || GoalFactoryIsKnownAction(id))
        return;
    valid = false;
    log << Format(CString("The {2} {0} on goal {1} doesn't exist"), id, goal.GetID(), kind).c_str() << '\n';
}

// Goes on after a bad element, so the log names each one with its position. Empty elements and an
// empty array pass.
void ValidateFocusArray(const char* kind, const serialization::Array& array, bool (*predicate)(const Symbol&),
                        const Goal& goal, bool& valid, std::ostream& log)
{
    const int count = array.Size();
    for (int index = 0; index < count; ++index) {
        const Symbol element = array.Get<Symbol>(index, Symbol());
        if (element == Symbol() || predicate(element))
            continue;
        valid = false;
        log << Format(CString("{0} {1} ({2}) on goal {3} doesn't exist"), kind, index, element, goal.GetID()).c_str()
            << '\n';
    }
}

bool IsValidHouseTemplate(const Symbol& id)
{
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    // With no template table loaded, every id is invalid.
    return templates && templates->HasHouseWithID(id);
}

bool IsValidRelationshipState(const Symbol& id)
{
    const RelationshipData* relationships = RelationshipData::m_Instance;
    // A state has no lookup of its own here; it counts as existing when the table gives a
    // description for it.
    return relationships && relationships->GetDescription(id) != Symbol();
}

// Runs through all the checks without stopping at the first failure, so one read logs as many
// problems as it can. The meaning of the watcher's conditional depends on the watcher's type, so
// each check first tests that type.
bool ValidateFocusItems(const Goal& goal, std::ostream& log)
{
    bool valid = true;
    const Symbol& goalId = goal.GetID();
    const Watcher& watcher = goal.m_Watcher;
    const Symbol& type = watcher.m_WatcherType;
    const Symbol& conditional = watcher.m_Conditional;

    ValidateObjectID("focus object", goal.m_FocusObject, goal, valid, log);
    ValidateActionID("focus action", goal.m_FocusAction, goal, valid, log);
    if (goal.m_Description != Symbol() && !GoalFactoryIsKnownText(goal.m_Description)) {
        valid = false;
        log << Format(CString("The description {0} on goal {1} doesn't exist"), goal.m_Description, goalId).c_str()
            << '\n';
    }
    if (GoalFactoryWatcherTypeIs(type, { &SYMBOL_WATCHERTYPE_BUYOBJECT, &SYMBOL_WATCHERTYPE_ZEBATWORK,
                                         &SYMBOL_WATCHERTYPE_CONSTRUCTBUILDING, &SYMBOL_WATCHERTYPE_ZEBSOFTYPE }))
        ValidateObjectID("watcher conditional object", conditional, goal, valid, log);
    // These types read the conditional as a career, and an empty one passes; hobbies are not
    // accepted.
    if (GoalFactoryWatcherTypeIs(type, { &SYMBOL_WATCHERTYPE_ZEBSHAVECAREERX, &SYMBOL_WATCHERTYPE_ZEBSHAVECAREERXHIGHEST,
                                         &SYMBOL_WATCHERTYPE_REACHEDCAREERXHIGHEST })
        && conditional != Symbol() && !GoalFactoryIsKnownCareer(conditional)) {
        valid = false;
        log << Format(CString("The watcher conditional career {0} on goal {1} doesn't exist"), conditional, goalId)
                   .c_str()
            << '\n';
    }
    if (type == SYMBOL_WATCHERTYPE_XZEBSDOINGACTION)
        ValidateActionID("watcher conditional action", conditional, goal, valid, log);
    if (type == SYMBOL_WATCHERTYPE_RELATIONSHIP && conditional != Symbol() && !IsValidRelationshipState(conditional)) {
        valid = false;
        log << Format(CString("The watcher conditional relationship {0} on goal {1} doesn't exist"), conditional,
                      goalId)
                   .c_str()
            << '\n';
    }
    // Here the conditional has to be the goal's own id, so an empty one fails too, unlike in the
    // checks around it.
    if (type == SYMBOL_WATCHERTYPE_MULTICOMPLETE && conditional != goalId) {
        valid = false;
        log << Format(CString("The watcher conditional goal id {0} on goal {1} is not set correctly."), conditional,
                      goalId)
                   .c_str()
            << '\n';
    }
    if (GoalFactoryWatcherTypeIs(type, { &SYMBOL_WATCHERTYPE_COLLECTIBLES, &SYMBOL_WATCHERTYPE_COLLECTIBLES_WITH_REPEATS })
        && conditional != Symbol() && !GoalFactoryHasCollection(conditional)) {
        valid = false;
        log << Format(CString("The watcher conditional collection for {0} on goal {1} doesn't exist"), conditional,
                      goalId)
                   .c_str()
            << '\n';
    }
    // A goal counted by its watcher has no goal type of its own.
    if (type != Symbol() && type != SYMBOL_WATCHERTYPE_MULTICOMPLETE && goal.m_GoalType != GoalTypeNone)
        valid = false;
    if (goal.m_GoalType == CareerOrHobbyLevel) {
        const int32_t levels =
            GoalFactoryCareerLevelCount(goal.m_Extra.Get<Symbol>("focus_symbol", Symbol()), true);
        // With ten levels, a focus level of 10 passes and 11 fails; a career or hobby that does
        // not exist gives -1 and fails. This rule lowers the flag without a log line.
        if (levels < 0 || goal.m_Extra.Get<int32_t>("focus_int", 0) > levels)
            valid = false;
    }
    if (goal.m_GoalType == ZebWithRelationships)
        ValidateFocusArray("focus relationship array", goal.m_Extra.GetArray("focus_array"), &IsValidRelationshipState,
                           goal, valid, log);
    // The same "focus_array" key holds relationship states for one goal type and house templates
    // for the other, so the goal type picks the lookup.
    if (goal.m_GoalType == BuyHouseQuality)
        ValidateFocusArray("focus object array", goal.m_Extra.GetArray("focus_array"), &IsValidHouseTemplate, goal,
                           valid, log);
    // A goal with a type specific to a Zeb is refused whatever the other checks say, and without a
    // message.
    if (goal.GetZebSpecificType() != Symbol())
        valid = false;
    return valid;
}

// The form AddGoal uses: the messages go to the shared log that GetValidationLog returns, while
// the other form lets the caller choose the stream.
bool ValidateFocusItems(const Goal& goal)
{
    return ValidateFocusItems(goal, s_GoalValidationLog.GetStream());
}

} // namespace qf::app
