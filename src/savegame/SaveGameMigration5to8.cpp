// The migration steps that bring a save of layout version 5 up to version 9:
// the party boat and per-lot-type building indices, extended action queues,
// the salon and event appearance, the school and the moved social login,
// and free-form career data.
#include "savegame/SaveGameMigration.h"

#include "savegame/SaveGame.h"

#include "qf/SealedText.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The appearance symbols that the event data keeps, in the order copied.
constexpr std::array<const char*, 17> kMigration5to8AppearanceKeys = {
    "age",   "sex",        "leftEye", "rightEye", "skin",      "hair", "hairColor", "head",   "headColor",
    "torso", "torsoColor", "legs",    "legsColor", "feet",     "feetColor", "fx",   "fxColor",
};

// Lot types 0 (house lot) to 3 (social building) are numbered; 4 is none.
constexpr int kMigration5to8NumberedLotTypes = 4;

// Copies the fields the extended action record names from `from` into `to`,
// each read with its default, then fills "extra".
void Migration5to8CopyAction(serialization::Database& database, const serialization::Object& from,
                             serialization::Object to)
{
    serialization::Object extra = database.CreateObject();
    to.Set("extra", extra);
    to.Set("actionID", from.Get<Symbol>("actionID", Symbol()));
    // A missing phase index reads as -1, whereas the integer fields below read as 0.
    to.Set<int32_t>("phase_index", from.Get<int32_t>("phase_index", -1));
    to.Set("phaseID", from.Get<Symbol>("phaseID", Symbol()));
    to.Set("obj_type", from.Get<Symbol>("obj_type", Symbol()));
    for (const char* key : {"obj_x", "obj_z", "obj_id", "arg2", "arg3"})
        to.Set<int32_t>(key, from.Get<int32_t>(key, 0));
    const Symbol arg4 = from.Get<Symbol>("arg4", Symbol());
    to.Set("arg4", arg4);
    to.Set("non_critical", from.Get<bool>("non_critical", false));
    to.Set("cancelled", from.Get<bool>("cancelled", false));
    // The old record has no value for "arg5", so it starts empty. "arg6" takes the integer value
    // of the symbol in "arg4", which is also kept as a symbol.
    extra.Set("arg5", Symbol());
    extra.Set<int32_t>("arg6", int(arg4));
}

} // namespace

// The order inside the step counts. The home's index is settled before the indices are renumbered,
// and the goals of version 5 are added before the tutorial run is sorted, so that both take part.
void SaveGameMigration::UpgradeFromVersion5()
{
    if (!IsMigrationStepDue(5))
        return;
    serialization::Database& database = Database();
    serialization::Object root = Root();

    m_Save.AddTownmapBuilding(Symbol(OBJECT_MM_PARTYBOAT), true);

    serialization::Array buildings = root.GetArray("buildingunlocks");
    for (int i = 0; i < buildings.Size(); ++i) {
        serialization::Object entry = buildings.GetObject(i);
        // A missing "index" reads as 0 here and so does not match; only a stored -1 is turned into
        // 0.
        if (entry.Get<Symbol>("buildingid", Symbol()) != Symbol(OBJECT_MM_PLAYER_HOME) ||
            entry.Get<int32_t>("index", 0) != -1)
            continue;
        // With -1 left in place, the numbering below would pass the player's home over, since it
        // skips negative indices.
        entry.Set<int32_t>("index", 0);
        entry.GetOrCreateObject("extra").Set<int32_t>("index_house", 0);
    }

    // Each lot type's indices become consecutive from 0 in their old order.
    std::array<std::vector<std::pair<int, int32_t>>, kMigration5to8NumberedLotTypes> byLotType;
    // Gathers each entry's place in the array and its old index, by lot type. Entries with a
    // missing or negative index, or a lot type outside 0 to 3, keep what they have.
    for (int i = 0; i < buildings.Size(); ++i) {
        const serialization::Object entry = buildings.GetObject(i);
        const int32_t index = entry.Get<int32_t>("index", -1);
        if (index < 0)
            continue;
        const int lotType = int(SaveGame::GetLotTypeFromBuildingID(entry.Get<Symbol>("buildingid", Symbol())));
        if (lotType < 0 || lotType >= kMigration5to8NumberedLotTypes)
            continue;
        byLotType[size_t(lotType)].emplace_back(i, index);
    }
    for (int lotType = 0; lotType < kMigration5to8NumberedLotTypes; ++lotType) {
        std::vector<std::pair<int, int32_t>>& pairs = byLotType[size_t(lotType)];
        // Stable, so entries with equal indices keep their array order. Old indices 5, 2 and 2 at
        // places 0, 3 and 7 become 2, 0 and 1: gaps and duplicates both disappear.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        for (size_t n = 0; n < pairs.size(); ++n) {
            serialization::Object entry = buildings.GetObject(pairs[n].first);
            entry.Set<int32_t>("index", int32_t(n));
            entry.Set<int32_t>("lot_type", lotType);
        }
    }

    // Extended once, ahead of the loop, and used for every queue; when it is invalid the queues
    // become arrays of free-form objects.
    const serialization::Struct action2 = ExtendSaveStruct("ActionData");
    serialization::Array zebs = root.GetArray("zebs");
    for (int z = 0; z < zebs.Size(); ++z) {
        serialization::Object zeb = zebs.GetObject(z);
        // Done before the persistence check, so a Zeb without valid persistence gets its voice
        // repaired too, although its queue stays in the old form.
        m_Save.RepairPetVoice(zeb);
        serialization::Object persistence = zeb.GetObject("zeb_persistence");
        if (!persistence.IsValid() || !persistence.Get<bool>("valid", false))
            continue;
        const serialization::Array old = persistence.GetArray("action_queue");
        const int count = old.Size();
        serialization::Array queue =
            action2.IsValid() ? database.CreateArray(action2, count)
                              : database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
        for (int m = 0; m < count; ++m) {
            // An array of free-form objects may hold none at this place yet, so one is made on
            // demand; an array of the struct is read directly.
            serialization::Object element = action2.IsValid() ? queue.GetObject(m) : queue.GetOrCreateObject(m);
            Migration5to8CopyAction(database, old.GetObject(m), element);
        }
        persistence.Set("action_queue", queue);
    }

    serialization::Array watchers = root.GetObject("goal_data").GetArray("watcher_list");
    for (int i = 0; i < watchers.Size(); ++i) {
        serialization::Object watcher = watchers.GetObject(i);
        // Both conditions have to hold: a watcher of another type keeps the abstract business as
        // its conditional.
        if (watcher.Get<Symbol>("watcher_type", Symbol()) == Symbol(WATCHERTYPE_CONSTRUCTBUILDING) &&
            watcher.Get<Symbol>("conditional", Symbol()) == Symbol(OBJECT_ABSTRACT_BUSINESS))
            watcher.Set("conditional", Symbol(OBJECT_ABSTRACT_TOWN_BUILDING));
    }

    m_Save.SetCounter("house_build_count", 0);
    AddGoalsFromVersion(5);
    SortTuteGoalsByVersion();
    StoreMigrationStepVersion(5);
}

// Every Zeb gets the copied look, whether or not its persistence is valid. Step 11 later repairs
// this copy in "event_extra" and leaves the Zeb's own "maz_description" alone.
void SaveGameMigration::UpgradeFromVersion6()
{
    if (!IsMigrationStepDue(6))
        return;
    serialization::Database& database = Database();
    serialization::Object root = Root();

    m_Save.RemoveTrigger(Symbol("EVENT_TOMS_BAREFOOT_DAY"));
    AddGoalsFromVersion(6);
    m_Save.AddTownmapBuilding(Symbol(OBJECT_MM_SALON), true);

    serialization::Array zebs = root.GetArray("zebs");
    for (int z = 0; z < zebs.Size(); ++z) {
        serialization::Object zeb = zebs.GetObject(z);
        const serialization::Object look = zeb.GetObject("maz_description");
        serialization::Object copy = database.CreateObject();
        // A field the Zeb lacks is written as the empty symbol, so the copy has all seventeen
        // keys.
        for (const char* key : kMigration5to8AppearanceKeys)
            copy.Set(key, look.Get<Symbol>(key, Symbol()));
        zeb.GetOrCreateObject("event_extra").Set("maz_description", copy);
    }

    serialization::Object leaderboard = root.GetObject("leaderboard_keeper");
    if (leaderboard.IsValid())
        leaderboard.Set("background_update_enabled", true);

    // The start is midnight on the device: with a clock two hours ahead of UTC, 15 August 2012
    // becomes 22:00 UTC on the 14th. The -1 leaves the trigger without an end.
    AddPermanentTrigger("EVENT_UNLOCK_SALON_CONTENT_PACK_1", LocalDateToUTC(2012, 8, 15), -1);
    AddPermanentTrigger("EVENT_UNLOCK_SALON_CONTENT_PACK_2", LocalDateToUTC(2012, 8, 29), -1);
    StoreMigrationStepVersion(6);
}

void SaveGameMigration::UpgradeFromVersion7()
{
    if (!IsMigrationStepDue(7))
        return;
    serialization::Object root = Root();

    AddGoalsFromVersion(7);
    if (root.HasField("visit_keeper"))
        root.Unset("visit_keeper");
    m_Save.AddTownmapBuilding(Symbol(OBJECT_MM_SCHOOL), false);
    m_Save.AddTownmapBuilding(Symbol(OBJECT_MM_COMMUNITYCENTER), false);

    // The whole move hangs on the old record being there, and each field is carried over only when
    // present, so a default is not mistaken for a saved value. Either a user id or a token marks
    // the account as logged in.
    if (root.HasField("facebook_data")) {
        const serialization::Object social = root.GetObject("facebook_data");
        serialization::Object login = root.GetOrCreateObject("login_data");
        if (social.HasField("facebook_enabled"))
            login.Set("enabled", social.Get<bool>("facebook_enabled", false));
        serialization::Object account = login.GetOrCreateObject("facebook");
        if (social.HasField("saved_user_id")) {
            account.Set("logged_in", true);
            account.Set<int64_t>("user_id", social.Get<int64_t>("saved_user_id", 0));
            if (social.HasField("saved_user_name"))
                account.Set("display_name", social.Get<CString>("saved_user_name", CString()));
        }
        if (social.HasField("accessToken")) {
            account.Set("logged_in", true);
            serialization::Object extra = account.GetOrCreateObject("extra");
            // The token is a secret and the save is uploaded: it is kept only
            // sealed, and without a way to seal it the login is asked again.
            if (const std::optional<CString> sealed = SealedText::Seal(social.Get<CString>("accessToken", CString())))
                extra.Set("accessToken", *sealed);
            // The expiry date belongs to the token, so it is moved only when the old record has
            // one.
            if (social.HasField("expirationDate"))
                extra.Set("expirationDate", social.Get<double>("expirationDate", 0.0));
        }
        // Comes last because the fields above are read from this record; removing it also takes
        // the unsealed token out of the root.
        root.Unset("facebook_data");
    }

    // Three triggers share this end. The timer and the dialog run from 4 to 16 October, twelve
    // days; the message starts a day later, which leaves it eleven.
    const int64_t schoolStart = LocalDateToUTC(2012, 10, 4);
    const int64_t schoolEnd = LocalDateToUTC(2012, 10, 16);
    AddPermanentTrigger("EVENT_UNLOCK_TOP_SCHOOL_TIMER", schoolStart, schoolEnd);
    using Trigger = SaveGame::TriggerData;
    m_Save.AddTrigger(
        Trigger(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_DIALOG), Symbol(), Trigger::kOneShot, schoolStart, schoolEnd));
    m_Save.AddTrigger(Trigger(Symbol(EVENT_UNLOCK_TOP_SCHOOL_TIMER_MSG), Symbol(), Trigger::kOneShot,
                              LocalDateToUTC(2012, 10, 5), schoolEnd));

    serialization::Array zebs = root.GetArray("zebs");
    for (int z = 0; z < zebs.Size(); ++z)
        zebs.GetObject(z).GetArray("watcher_list").Resize(0);

    // Makes sure the achievement record exists before the later steps, 8, 11 and 12, append theirs
    // through AddAchievementsFromVersion.
    AddAchievements();
    StoreMigrationStepVersion(7);
}

// Only the six fields read below survive; anything else in the structured record is dropped with
// it. The free-form object can take further fields, and step 11 writes "current_hobby" into it.
void SaveGameMigration::UpgradeFromVersion8()
{
    if (!IsMigrationStepDue(8))
        return;
    serialization::Database& database = Database();

    AddGoalsFromVersion(8);
    AddAchievementsFromVersion(8);

    serialization::Array zebs = Root().GetArray("zebs");
    for (int z = 0; z < zebs.Size(); ++z) {
        serialization::Object zeb = zebs.GetObject(z);
        const serialization::Object career = zeb.GetObject("career_extra");
        // A struct index below 0 marks an object that is already free-form; it is left alone, so
        // its fields beyond the six are not lost.
        if (!career.IsValid() || career.GetStructIndex() < 0)
            continue;
        serialization::Object loose = database.CreateObject();
        loose.Set("career_requested", career.Get<Symbol>("career_requested", Symbol()));
        loose.Set("start_day", career.Get<Symbol>("start_day", Symbol()));
        loose.Set<int32_t>("abs_work_start_time", career.Get<int32_t>("abs_work_start_time", 0));
        loose.Set<int32_t>("days_worked", career.Get<int32_t>("days_worked", 0));
        loose.Set("at_work", career.Get<bool>("at_work", false));
        loose.Set("workplace", career.Get<Symbol>("workplace", Symbol()));
        zeb.Set("career_extra", loose);
    }

    m_Save.RemoveTrigger(Symbol(EVENT_CHRISTMAS_ITEMS_UNLOCKED));
    StoreMigrationStepVersion(8);
}

} // namespace qf::app
