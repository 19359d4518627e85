// The application's game data loading: LoadGame with its loading screen, the
// swap that shows it, and the two parts of the game definitions that the
// loading task builds.
#include "app/Application.h"

#include "savegame/GameDefinitions.h"
#include "toolkit/HUDTutorial.h"
#include "savegame/SaveGame.h"
#include "data/DigReward.h"
#include "data/MealFactory.h"
#include "data/SeedFactory.h"
#include "data/SponsorshipData.h"
#include "data/TownValueRewardData.h"
#include "app/ApplicationLoadingHost.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"
#include "app/StartupDatabase.h"
#include "goals/live/Competitions.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/UnlockData.h"
#include "goals/live/WhatsNew.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PostureData.h"
#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/sound/SoundManager.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/UIShopFactory.h"
#include "ui/dialogs/UICommon.h"
#include "symbols/DataUpdater.h"

#include <iterator>
#include <memory>

namespace qf::app {

namespace {

// The databases each part of the definitions reads, after the appearance
// databases: by path, then by the name of an updatable data set.
constexpr const char* kLoadingMealsPath = "/published/data/meals.sb";
constexpr const char* kLoadingPhaseTimingsPath = "/published/data/phase_timings.sb";
constexpr const char* kLoadingPosturesPath = "/published/data/postures.sb";
constexpr const char* kLoadingWhatsNewPath = "/published/data/whats_new.sb";
constexpr const char* kLoadingUnlockDataName = "unlock_data";
constexpr const char* kLoadingSeedsPath = "/published/data/seeds.sb";
constexpr const char* kLoadingShopInterfacePath = "/published/data/shop_ui.sb";
constexpr const char* kLoadingTownValueRewardsPath = "/published/data/townvalue_rewards.sb";
constexpr const char* kLoadingFirstPartFiles[] = {
    kLoadingPhaseTimingsPath,
    "/published/data/relationships.sb",
    "/published/data/surfaces.sb",
    "/published/data/chat_selection.sb",
};
constexpr const char* kLoadingFirstPartDataSets[] = { "maz_modifications", "actions" };
constexpr const char* kLoadingSecondPartFiles[] = {
    "/published/data/traits.sb", kLoadingMealsPath,          "/published/data/buffs.sb",
    kLoadingTownValueRewardsPath, kLoadingSeedsPath,         "/published/data/audio.sb",
    kLoadingPosturesPath,          kLoadingShopInterfacePath, kLoadingWhatsNewPath,
};
constexpr const char* kLoadingSecondPartDataSets[] = { "houses",  "goals",  "achievements", "parallel_goals",
                                                       "motives", "buildable_lots" };
// The sound output of the game: no flags, 32 voices.
constexpr int kLoadingSoundChannels = 32;

template <size_t FileCount, size_t DataSetCount>
void CheckLoadingDatabases(const char* const (&files)[FileCount], const char* const (&dataSets)[DataSetCount])
{
    for (const char* file : files)
        CheckStartupDatabase(file);
    for (const char* dataSet : dataSets)
        CheckStartupDatabase(DataUpdater::GetLatestFileFor(dataSet));
}

CString LoadingAppearancePath(const char* name)
{
    return CString("/published/data/") + name + ".sb";
}

// ---- The HUD's tutorial gating ----
// Whether the help layer's guide widget shows the guide: the HUD tutorial
// lies below the help screens and asks through this.
bool ApplicationHelpGuideShown(const Symbol& guide)
{
    const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
    const HelpGuideWidget* widget = help ? help->GetGuideWidget() : nullptr;
    return widget != nullptr && widget->HasGuide(guide);
}

// The target of the last guide of the id that the guide widget shows.
bool ApplicationHelpGuideTarget(const Symbol& guide, Symbol& target)
{
    const std::shared_ptr<HelpLayer> help = GameLayer::GetHelpLayer();
    const HelpGuideWidget* widget = help ? help->GetGuideWidget() : nullptr;
    if (widget == nullptr)
        return false;
    bool found = false;
    for (const HelpGuideWidget::GuideWidget& shown : widget->GetGuides())
        if (shown.m_GuideID == guide) {
            target = shown.m_Target;
            found = true;
        }
    return found;
}

} // namespace

void Application::InstallLoadingHost()
{
    if (m_LoadingHost != nullptr || m_AppEngine == nullptr)
        return;
    ApplicationLoadingHost::ApplicationLinks links;
    links.m_Init = [this] { Init(); };
    links.m_InitSingletonData = [this] { InitSingletonData(); };
    links.m_ClearObjectCache = [this] { ClearObjectCache(); };
    links.m_GetFadeLayer = [this] { return m_FadeLayer; };
    links.m_ClearLoadingLayer = [this](LoadingScreenLayer* screen) { ClearLoadingLayer(screen); };
    links.m_IsDestroying = [this] { return IsDestroyed(); };
    links.m_SetMainThreadSleepTime = [this](float seconds) { SetMainThreadSleepTime(seconds); };
    m_LoadingHost = std::make_shared<ApplicationLoadingHost>(m_AppEngine, std::move(links));
    LoadingTaskManager::SetHost(m_LoadingHost);
}

void Application::EndLoading()
{
    if (m_LoadingHost == nullptr) {
        return;
    }
    // The loading thread's waits end and it reaches nothing more of this
    // application; what it has begun (a part of the definitions) runs to its
    // end, which is waited for, as it uses this object's members.
    m_LoadingHost->Withdraw();
    LoadingTaskManager::WaitForTasks();
    if (LoadingTaskManager::GetHost() == m_LoadingHost) {
        LoadingTaskManager::SetHost(nullptr);
    }
}

bool Application::LoadGame(bool resetData, bool useDownloadedSave)
{
    // Nothing loads for an application that is going.
    if (m_LoadingHost != nullptr && m_LoadingHost->IsWithdrawn()) {
        return false;
    }
    // Two loading threads would build the same definitions at once.
    if (m_LoadingLayer != nullptr && m_LoadingLayer->IsLoading()) {
        log::error.GetStream() << "Game load refused: the previous loading task has not finished\n";
        return false;
    }
    uint16_t mask = LoadingTaskManager::kOrdinaryLoad;
    if (resetData) {
        mask = LoadingTaskManager::kResetLoad;
    } else if (useDownloadedSave) {
        mask = LoadingTaskManager::kDownloadedSaveLoad;
        if (VFS* vfs = VFS::GetVFS())
            vfs->OpenOutputStream(SaveGame::GetDownloadedSaveGameConfirmPath());
    }
    if (resetData || useDownloadedSave)
        ResetCrashCount();
    InstallLoadingHost();
    auto task = std::make_shared<GameLoadingTask>(mask);
    auto screen = std::make_shared<LoadingScreenLayer>(task);
    m_GameLayer = std::make_shared<GameLayer>();
    PlaceLayersOverGameLayer();
    screen->SetNextLayer(m_GameLayer);
    SetLoadingLayer(screen);
    return true;
}

void Application::SetLoadingLayer(const std::shared_ptr<LoadingScreenLayer>& screen)
{
    m_LoadingLayer = screen;
    if (m_FadeLayer != nullptr && m_FadeLayer->GetFadeState() == FadeLayer::FadeState::Settled &&
        !m_FadeLayer->IsFadedOut())
        m_FadeLayer->FadeOut();
}

void Application::ClearLoadingLayer(LoadingScreenLayer* screen)
{
    if (m_LoadingLayer.get() == screen)
        m_LoadingLayer.reset();
}

bool Application::IsLoadingTaskStarted() const
{
    return m_LoadingLayer != nullptr && m_LoadingLayer->IsStarted();
}

void Application::ShowPendingLoadingLayer()
{
    LayerStack* layers = GetLayerStack();
    if (layers == nullptr || m_LoadingLayer == nullptr || m_LoadingLayer->GetStack() != nullptr)
        return;
    if (IsFadingOut())
        return;
    layers->Clear();
    layers->Push(m_LoadingLayer);
    if (m_FadeLayer != nullptr)
        layers->Push(m_FadeLayer);
}

void Application::Init()
{
    for (const char* const* name = MAZModelFactory::kDatabaseNames; *name; ++name)
        CheckStartupDatabase(LoadingAppearancePath(*name));
    CheckLoadingDatabases(kLoadingFirstPartFiles, kLoadingFirstPartDataSets);
    // The factory the ticks update is filled once, before it is published.
    if (GetTickedMAZModelFactory() == nullptr && !m_ModelFactory.HasDatabases()) {
        for (const char* const* name = MAZModelFactory::kDatabaseNames; *name; ++name)
            m_ModelFactory.AddDatabase(LoadingAppearancePath(*name));
        m_ModelFactory.ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(MAZModelFactory::kModificationsName));
    }
    qf::sound::SoundManager::GetSoundManager()->Initialize(0, kLoadingSoundChannels);
    // A new phase-timing table replaces the last, and the definitions'
    // lengths come from it from now on.
    delete PhaseTimingData::m_Instance;
    PhaseTimingData::m_Instance = new PhaseTimingData;
    PhaseTimingData::m_Instance->AddDatabase(kLoadingPhaseTimingsPath);
    InstallActionLength();
    CreateGameDefinitionsFirstPart();
    PublishMAZModelFactory();
}

void Application::InitSingletonData()
{
    CheckLoadingDatabases(kLoadingSecondPartFiles, kLoadingSecondPartDataSets);
    CreateGameDefinitionsSecondPart();
    // The shared definitions only make the town-value reward table.
    TownValueRewardData::GetInstance()->LoadDatabase(kLoadingTownValueRewardsPath);
    // The tables no other definition reads, so their place after the shared
    // ones changes nothing. The inventory packs open on their first use.
    if (MealFactory::m_Instance == nullptr) {
        MealFactory::m_Instance = new MealFactory;
        MealFactory::m_Instance->AddDatabase(kLoadingMealsPath);
    }
    if (SeedFactory::m_Instance == nullptr) {
        SeedFactory::m_Instance = new SeedFactory;
        SeedFactory::m_Instance->AddDatabase(kLoadingSeedsPath);
    }
    PostureData::GetInstance()->Reset();
    PostureData::GetInstance()->AddDatabase(kLoadingPosturesPath);
    if (SponsorshipData::m_Instance == nullptr) {
        SponsorshipData::m_Instance = new SponsorshipData;
        SponsorshipData::m_Instance->LoadSponsorshipData();
    }
    if (UIShopFactory::GetInstance() == nullptr)
        new UIShopFactory(kLoadingShopInterfacePath);
    // The shop items draw motive icons and stars as the dialogs do.
    ShopBrowseListItem::SetMotiveIconFunction(&UICommon::SetMotiveIconAndRating);
    delete WhatsNew::GetInstance();
    new WhatsNew(kLoadingWhatsNewPath);
    if (HUDTutorial::GetInstance() == nullptr)
        new HUDTutorial;
    HUDTutorial::InstallHelpGuideShown(&ApplicationHelpGuideShown);
    HUDTutorial::InstallHelpGuideTarget(&ApplicationHelpGuideTarget);
    if (DigReward::m_Instance == nullptr)
        DigReward::m_Instance = new DigReward;
    if (Competitions::GetInstance() == nullptr)
        new Competitions;
    // The live events register themselves for the screens below them.
    TimedEventData::Get();
    if (LevelUpMtxOffers::GetInstance() == nullptr)
        new LevelUpMtxOffers;
    UnlockData::InitialiseInstance(kLoadingUnlockDataName);
}

} // namespace qf::app
