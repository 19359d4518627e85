// The loading order of the definitions and data tables.
#include "savegame/GameDefinitions.h"

#include "savegame/BuffFactory.h"
#include "savegame/CareerFactory.h"
#include "savegame/DayData.h"
#include "savegame/LocationData.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "data/HouseTemplateData.h"
#include "data/MetascoreData.h"
#include "data/TownValueRewardData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/BuildableLotData.h"
#include "definitions/ChatSelectionData.h"
#include "game/IGameApplication.h"
#include "goals/Collectibles.h"
#include "savegame/GoalFactory.h"
#include "maz/MAZModelFactory.h"
#include "people/IZebObject.h"
#include "sound/AudioData.h"
#include "symbols/DataUpdater.h"
#include "ui/StringHelper.h"

namespace qf::app {

namespace {

int GameDefinitionsPlayerLevel()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetMetascoreLevel() : 0;
}

int GameDefinitionsLPCostForHours(unsigned hours)
{
    const MetascoreData* metascore = MetascoreData::GetInstance();
    return metascore ? metascore->GetLPCostForHours(hours) : 0;
}

bool GameDefinitionsIsHobby(const Symbol& id)
{
    const CareerFactory* careers = CareerFactory::GetInstance();
    return careers && careers->GetHobby(id);
}

// The live Zeb's record in the current save, found by the Zeb's id: whether
// it is at home and in platinum mood.
bool GameDefinitionsZebStanding(const IZebObject& zeb, ActionZebStanding& out)
{
    const ZebRecord* live = zeb.GetZebRecord();
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!live || !save)
        return false;
    const SaveGame::ZebRecordPointer record = save->GetZebRecord(live->GetID());
    if (!record)
        return false;
    out.m_AtHome = record->GetMapLocation() == record->GetHome();
    out.m_PlatinumMood = record->HasPlatinumMood();
    return true;
}

// The weekday table's text identifier of a day, for the string helper,
// which sits below the definitions.
Symbol GameDefinitionsDaySymbol(const char* key, int dayFlags)
{
    return DayData::m_Instance ? DayData::m_Instance->GetSymbolFromFlag(key, dayFlags) : Symbol();
}

} // namespace

void InstallDefinitionServices()
{
    StringHelper::InstallDaySymbolFunction(&GameDefinitionsDaySymbol);

    // What actions ask of the save game and the level table, which sit above
    // them.
    ActionServices services = GetActionServices();
    services.m_GetPlayerLevel = &GameDefinitionsPlayerLevel;
    services.m_GetLPCostForHours = &GameDefinitionsLPCostForHours;
    services.m_IsHobby = &GameDefinitionsIsHobby;
    services.m_GetZebStanding = &GameDefinitionsZebStanding;
    InstallActionServices(services);
}

void CreateGameDefinitions()
{
    CreateGameDefinitionsFirstPart();
    CreateGameDefinitionsSecondPart();
}

void CreateGameDefinitionsFirstPart()
{
    InstallDefinitionServices();

    // Start-up preparation: the loading screen shows the location's hints.
    if (!LocationData::m_Instance)
        LocationData::m_Instance = new LocationData(CString("/published/data/locations.sb"));

    // The application's initialisation: first the appearance databases of
    // the application's model factory. Object types list the actions of the
    // action factory, so it exists before them.
    if (IGameApplication* application = GetApplication()) {
        MAZModelFactory* appearance = application->GetMAZModelFactory();
        if (appearance && !appearance->HasDatabases()) {
            appearance->AddDatabases();
            appearance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(MAZModelFactory::kModificationsName));
        }
    }
    if (!ActionFactory::m_Instance) {
        ActionFactory::m_Instance = new ActionFactory;
        ActionFactory::m_Instance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(ActionFactory::kDataSetName));
    }
    if (!ObjectFactory::GetInstance()) {
        ObjectFactory* objects = new ObjectFactory;
        objects->ReloadObjects();
    }
    if (!RelationshipData::m_Instance)
        RelationshipData::m_Instance = new RelationshipData(CString("/published/data/relationships.sb"));
    if (!SurfaceData::GetSurfaceData()) {
        SurfaceData* surfaces = new SurfaceData;
        surfaces->AddDatabase(CString("/published/data/surfaces.sb"));
    }
    if (!ChatSelectionData::GetInstance())
        ChatSelectionData::AddDatabase(CString("/published/data/chat_selection.sb"));
}

void CreateGameDefinitionsSecondPart()
{
    // The data singletons.
    if (!CareerFactory::m_Instance)
        new CareerFactory;
    if (!HouseTemplateData::m_Instance) {
        HouseTemplateData::m_Instance = new HouseTemplateData;
        HouseTemplateData::m_Instance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(HouseTemplateData::kDataSetName));
    }
    if (!Collectibles::m_Instance)
        Collectibles::m_Instance = new Collectibles;
    // Goals are checked against the object types, actions, relationship
    // states, careers, house templates and collections loaded before them.
    if (!GoalFactory::m_Instance) {
        GoalFactory::m_Instance = new GoalFactory;
        GoalFactory::m_Instance->AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
        GoalFactory::m_Instance->AddDatabase(Symbol(GoalFactory::kAchievementBucket),
                                             CString(GoalFactory::kAchievementDataSet));
        GoalFactory::m_Instance->AddDatabase(Symbol(GoalFactory::kParallelBucket),
                                             CString(GoalFactory::kParallelDataSet));
    }
    if (!TraitData::m_Instance) {
        TraitData::m_Instance = new TraitData;
        TraitData::m_Instance->AddDatabase(CString("/published/data/traits.sb"));
    }
    if (!MotiveFactory::m_Instance) {
        MotiveFactory::m_Instance = new MotiveFactory;
        MotiveFactory::m_Instance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(MotiveFactory::kDataSetName));
    }
    if (!BuffFactory::m_Instance) {
        BuffFactory::m_Instance = new BuffFactory;
        BuffFactory::m_Instance->AddDatabase(CString("/published/data/buffs.sb"));
    }
    if (!DayData::m_Instance) {
        DayData::m_Instance = new DayData;
        DayData::m_Instance->LoadDays();
    }
    if (!MetascoreData::m_Instance) {
        MetascoreData::m_Instance = new MetascoreData;
        MetascoreData::m_Instance->LoadMetascoreData();
    }
    TownValueRewardData::GetInstance();
    if (!BuildableLotData::m_Instance) {
        BuildableLotData::m_Instance = new BuildableLotData;
        BuildableLotData::m_Instance->ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(BuildableLotData::kDataSetName));
    }
    // New Zebs draw their voice below the audio tables' count of voices.
    if (!AudioData::m_Instance) {
        AudioData::m_Instance = new AudioData;
        AudioData::m_Instance->AddDatabase("/published/data/audio.sb");
    }
}

} // namespace qf::app
