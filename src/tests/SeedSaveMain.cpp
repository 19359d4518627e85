// The seeding program: writes the published new game into a documents
// folder's "savegames" with an existence state, over the game's definitions
// as the game makes a new game, so that a run on that root starts where a
// test (or tools/exit-repeat's lot runs) wants it: on the lot ("GameRunning";
// "GameRunningQuiet" with the tutorial held off the lot; "GameRunningPastTutorial"
// with the tutorial's goals behind the player; "GameRunningTownOpen" quiet, with
// the town map's first two tutorial goals, the added Zeb and the first
// workplace, and the bed's done, so the HUD leads to the town map;
// "GameRunningTownHouse" the same past the tutorial, with a built house that
// nobody lives in
// yet; "GameRunningTownSalon" the town-open one with the salon built;
// "GameRunningTownShops" with the salon and the costume shop built;
// "GameRunningSocial" the quiet one logged in to the social network's dev
// account with the social-login fixture's friend cache, its friends
// leaderboard due for a background update) or on the first Zeb's creation
// screen ("MAZCreate").
//
// Usage: zebtown_seed_save PUBLISHED DOCUMENTS GameRunning|GameRunningQuiet|GameRunningPastTutorial|GameRunningTownOpen|GameRunningTownHouse|GameRunningTownSalon|GameRunningTownShops|GameRunningSocial|MAZCreate
// Exit status 0 once the save is written, 1 when it could not be, 2 on bad use.
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "goals/Goal.h"
#include "savegame/GameDefinitions.h"
#include "savegame/GoalFactory.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "network/OnlineFriend.h"
#include "network/OnlineFriendCache.h"
#include "social/LeaderboardKeeper.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct SeedState {
    const char* m_Name;
    qf::app::SaveGame::ExistenceState m_State;
    // Nothing of the tutorial comes over the lot on its own: the next goals
    // a day away, the failed walk's one-off explanation already seen.
    bool m_Quiet;
    // The tutorial's goals are behind the player: the first goal offered is
    // one of the town's or the family's, after the first timer.
    bool m_PastTutorial;
    // The town map's first tutorial goals are done: its buildings are open
    // to taps and none of those goals announces itself over the map.
    bool m_TownOpen;
    // The town's first house of another household stands built and empty,
    // as a finished construction leaves it before anyone moves in.
    bool m_EmptyHouse;
    // The town's salon stands built, so that its tap opens the shop.
    bool m_Salon = false;
    // Logged in to the social network with the social-login fixture.
    bool m_Social = false;
    // The town's costume shop stands built as well.
    bool m_CostumeShop = false;
};
constexpr SeedState kSeedStates[] = {
    { "GameRunning", qf::app::SaveGame::kGameRunning, false, false, false, false },
    { "GameRunningQuiet", qf::app::SaveGame::kGameRunning, true, false, false, false },
    { "GameRunningPastTutorial", qf::app::SaveGame::kGameRunning, false, true, false, false },
    { "GameRunningTownOpen", qf::app::SaveGame::kGameRunning, true, false, true, false },
    { "GameRunningTownHouse", qf::app::SaveGame::kGameRunning, true, true, true, true },
    { "GameRunningTownSalon", qf::app::SaveGame::kGameRunning, true, false, true, false, true },
    { "GameRunningTownShops", qf::app::SaveGame::kGameRunning, true, false, true, false, true, false, true },
    { "GameRunningSocial", qf::app::SaveGame::kGameRunning, true, false, false, false, false, true },
    { "MAZCreate", qf::app::SaveGame::kMAZCreate, false, false, false, false },
};
constexpr int32_t kSeedQuietGoalTimer = 24 * 3600 * 1000;

// Takes the tutorial's goals out of the main goals still to come, as
// finishing them does.
void PassTheTutorial(qf::app::SaveGame& save)
{
    const qf::app::GoalFactory* goals = qf::app::GoalFactory::GetInstance();
    if (!goals)
        return;
    qf::app::SimpleGoalList& main = save.GetGoalList().GetMainGoalList();
    qf::app::GoalIdList order;
    main.GetGoalOrderList(order);
    qf::app::GoalIdList rest;
    for (const qf::app::Symbol& id : order) {
        const qf::app::Goal* goal = goals->GetGoal(id);
        if (!goal || !goal->HasFlags(qf::app::GoalFactory::Tutorial))
            rest.push_back(id);
    }
    main.SaveGoalOrderList(rest);
    // Nothing of the failed walk's one-off explanation comes over the lot.
    save.DisableTutorial(qf::app::Symbol("STRING_ACTIONFAIL_WALKTO"));
    // The interaction tutorial has popped the info panel up once, which
    // leaves the panel on the HUD from then on.
    save.DisableTutorial(qf::app::Symbol("GOAL_TUTE_INTERACTWITHZEB"));
    save.GetGoalList().GetParallelGoalList().SetNextGoalTimer(kSeedQuietGoalTimer);
}

// Takes the town map's first two tutorial goals out of the main goals still
// to come, as finishing them does, and has the party boat's one-off box on
// the town map already seen. The bed's goal, which the tutorial has done
// before the Zeb is added, goes with them: the HUD's town button stays off
// while the Zeb is added but the bed is not bought, so without it
// the town map opened to the game's own calls but never to a finger on the
// HUD, and scripted runs from this save never reached the town.
void OpenTheTown(qf::app::SaveGame& save)
{
    qf::app::SimpleGoalList& main = save.GetGoalList().GetMainGoalList();
    qf::app::GoalIdList order;
    main.GetGoalOrderList(order);
    qf::app::GoalIdList rest;
    for (const qf::app::Symbol& id : order)
        if (id != qf::app::Symbol("GOAL_TUTE_ADD_ZEB") && id != qf::app::Symbol("GOAL_TUTE_BUILD_WORK") &&
            id != qf::app::Symbol("GOAL_TUTE_BUY_BED"))
            rest.push_back(id);
    main.SaveGoalOrderList(rest);
    save.DisableTutorial(qf::app::Symbol("TUTE_PARTYBOAT_TOWNMAP"));
}

// The town's first house lot of another household with its house built and
// nobody in it: the house's record for the building, under the id the town
// gives that building's house, and the building unlocked on the first row of
// the house costs, as a finished construction leaves them.
bool BuildAnEmptyHouse(qf::app::SaveGame& save)
{
    const qf::app::Symbol building("OBJECT_MM_BRC_NPC_HOUSE_01");
    const qf::app::Symbol house("HOUSE_BRC_NPC_HOUSE_01");
    qf::serialization::Database& database = save.GetDatabase();
    const qf::serialization::Struct house2 = database.GetStruct("House2");
    if (!house2.IsValid() || !save.GetBuildings().FindBuildingEntry(building).IsValid())
        return false;
    qf::serialization::Object record = database.CreateObject(house2);
    save.SetupNewHouseRecord(record, house, building);
    save.ModifyOrCreateHouseRecord(house, record);
    save.SetBuildingActive(building, 0, 0);
    save.GetBuildings().CacheBuildingUnlocks();
    return save.GetHouseRecord(house) != nullptr && save.IsBuildingUnlocked(building);
}

// A town building built, as a finished construction leaves it.
bool BuildTownBuilding(qf::app::SaveGame& save, const char* type)
{
    const qf::app::Symbol building(type);
    if (!save.GetBuildings().FindBuildingEntry(building).IsValid())
        return false;
    save.SetBuildingActive(building, 0, 0);
    save.GetBuildings().CacheBuildingUnlocks();
    return save.IsBuildingUnlocked(building);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The social-login fixture's "login_data" and friend cache as the save keeps
// them, and the friends leaderboard's background update switched on, as an
// earlier update leaves it: its next update is due at once.
bool LogInToTheSocialNetwork(qf::app::SaveGame& save)
{
    rapidjson::Document login;
    rapidjson::Document cache;
    const std::string loginText = ReadWholeFile(ZT_SOCIAL_LOGIN_FIXTURE "/login_data.json");
    const std::string cacheText = ReadWholeFile(ZT_SOCIAL_LOGIN_FIXTURE "/online_friend_cache.json");
    login.Parse(loginText.c_str(), loginText.size());
    cache.Parse(cacheText.c_str(), cacheText.size());
    if (!login.IsObject() || !cache.IsObject() || !login.HasMember("facebook") || !cache.HasMember("facebook_ids") ||
        !cache.HasMember("gamecenter_ids"))
        return false;
    qf::serialization::Object data = save.GetCloud().GetLoginData();
    data.Set("enabled", login["enabled"].GetBool());
    const rapidjson::Value& facebook = login["facebook"];
    qf::serialization::Object session = data.GetOrCreateObject("facebook");
    session.Set("enabled", facebook["enabled"].GetBool());
    session.Set("logged_in", facebook["logged_in"].GetBool());
    session.Set("user_id", facebook["user_id"].GetInt64());
    session.Set("display_name", qf::StringFromCString(qf::CString(facebook["display_name"].GetString())));
    qf::serialization::Object extra = session.GetOrCreateObject("extra");
    extra.Set("accessToken", qf::StringFromCString(qf::CString(facebook["extra"]["accessToken"].GetString())));
    extra.Set("expirationDate", facebook["extra"]["expirationDate"].GetDouble());

    const qf::Ref<qf::app::OnlineFriendCache>& friends = save.GetOnlineFriendCache();
    if (!friends)
        return false;
    for (const rapidjson::Value& element : cache["facebook_ids"].GetArray()) {
        qf::Ref<qf::facebook::FacebookUser> user(new qf::facebook::FacebookUser());
        user->m_Id = element["fb_id"].GetInt64();
        const int32_t member = element["qtlcc_id"].GetInt();
        friends->GetOrCreateFriend(member)->SetFBUser(user);
        friends->UpdateFriend(member, 0);
    }
    for (const rapidjson::Value& element : cache["gamecenter_ids"].GetArray()) {
        const int32_t member = element["qtlcc_id"].GetInt();
        friends->GetOrCreateFriend(member)->SetGameCenterPlayer(qf::Ref<qf::gamecenter::Player>(new qf::gamecenter::Player(
            qf::StringFromCString(qf::CString(element["player_id"].GetString())), qf::String())));
        friends->UpdateFriend(member, 0);
    }
    // An update without friends ranks the player alone and switches the
    // background updates on; the next one is due once the game runs.
    const qf::Ref<qf::app::LeaderboardKeeper>& keeper = save.GetLeaderboardKeeper();
    if (!keeper)
        return false;
    keeper->Update();
    return keeper->IsBackgroundUpdateEnabled();
}

} // namespace

int main(int argc, char** argv)
{
    const SeedState* state = nullptr;
    for (const SeedState& known : kSeedStates)
        if (argc == 4 && std::string(argv[3]) == known.m_Name)
            state = &known;
    if (!state) {
        std::fprintf(stderr, "usage: zebtown_seed_save PUBLISHED DOCUMENTS "
                             "GameRunning|GameRunningQuiet|GameRunningPastTutorial|GameRunningTownOpen|"
                             "GameRunningTownHouse|GameRunningTownSalon|GameRunningTownShops|GameRunningSocial|"
                             "MAZCreate\n");
        return 2;
    }
    const std::string documents = argv[2];
    const std::string savegames = documents + "/savegames";
    const std::string scratch = documents + "/seed-tmp";
    std::error_code error;
    std::filesystem::create_directories(savegames, error);
    std::filesystem::create_directories(scratch, error);
    qf::VFS* vfs = qf::VFS::GetVFS();
    auto posix = std::make_shared<qf::PosixFileSystem>();
    vfs->Mount(posix, qf::CString(argv[1]), "/published");
    vfs->Mount(posix, qf::CString(savegames.c_str()), "/savegames");
    vfs->Mount(posix, qf::CString(scratch.c_str()), "/tmp");
    bool made = qf::app::SaveGame::ReopenSafeSaveFile();
    if (made) {
        // As the game makes a new game: over its definitions, which give the
        // new game its goals' order.
        qf::app::CreateGameDefinitions();
        qf::app::SaveGame save;
        save.SetExistence(state->m_State);
        if (state->m_Quiet && save.IsLoaded()) {
            save.GetGoalList().GetMainGoalList().SetNextGoalTimer(kSeedQuietGoalTimer);
            save.GetGoalList().GetParallelGoalList().SetNextGoalTimer(kSeedQuietGoalTimer);
            save.DisableTutorial(qf::app::Symbol("STRING_ACTIONFAIL_WALKTO"));
        }
        if (state->m_PastTutorial && save.IsLoaded())
            PassTheTutorial(save);
        if (state->m_TownOpen && save.IsLoaded())
            OpenTheTown(save);
        made = save.IsLoaded() && (!state->m_EmptyHouse || BuildAnEmptyHouse(save)) &&
               (!state->m_Salon || BuildTownBuilding(save, "OBJECT_MM_SALON")) &&
               (!state->m_CostumeShop || BuildTownBuilding(save, "OBJECT_MM_COSTUMESTORE")) &&
               (!state->m_Social || LogInToTheSocialNetwork(save)) &&
               save.GetExistence() == state->m_State && save.Save();
    }
    std::filesystem::remove_all(scratch, error);
    if (!made) {
        std::fprintf(stderr, "zebtown_seed_save: no save was written into %s\n", savegames.c_str());
        return 1;
    }
    return 0;
}
