// The application's life cycle, mounts and device tier.
#include "app/Application.h"

#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"
#include "app/AppTimeLayer.h"
#include "app/BurstlyEarnings.h"
#include "app/DialogBuilders.h"
#include "app/DisplayMessageThread.h"
#include "app/LoadingTaskManager.h"
#include "app/PrismAssetLoader.h"
#include "app/ProcessEnd.h"
#include "app/SceneGame.h"
#include "data/ConstructionCoinsEvent.h"
#include "ui/world/AtmosphereLayer.h"
#include "buildmode/live/BuildModeScreens.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "facebook/Facebook.h"
#include "game/Alarm.h"
#include "game/Time.h"
#include "gamecenter/GameCenter.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "maz/ui/MAZLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpManager.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "ui/dialogs/StandardMessageBoxes.h"
#include "store/BurstlyAdData.h"
#include "store/ui/BurstlyAdNotices.h"
#include "ui/dialogs/UICommon.h"
#include "store/CurrencyValue.h"
#include "store/Fiksu.h"
#include "burstly/IBurstlyCurrency.h"
#include "symbols/DataUpdater.h"
#include "twitter/Twitter.h"
#include "world/live/PortraitManager.h"
#include "zorb/LogTelemetry.h"
#include "zorb/ServerSettings.h"
#include "zorb/Tickers.h"
#include "zorb/ZORBDelegate.h"
#include "qf/Future.h"
#include "world/model/MAZModelAssembly.h"
#include "qf/IFileSystem.h"
#include "qf/IThread.h"
#include "qf/IViewM3G.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "platform/linux/PlatformImpl.h"
#include "qf/System.h"
#include "qf/VFS.h"
#include "qf/debug/DebugHUDLayer.h"
#include "qf/debug/DebugMenu.h"
#include "qf/layer/LayerStack.h"
#include "qf/locale/Locale.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/BackgroundLayer.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/TexturePack.h"
#include "qf/sound/SoundManager.h"
#include "network/live/LiveOnlineManager.h"
#include "ruckus/RuckusSession.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "people/live/ZebObject.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The interface texture packs the start-up loads, in load order; the last
// is loaded after the glyphs of the common pack are handed on.
constexpr const char* kApplicationLoadingPack = "/published/texturepacks_ui/ui_bg_loading.m3g";
constexpr const char* kApplicationCommonPack = "/published/texturepacks_ui/common.m3g";
constexpr const char* kApplicationAlphaMaskPack = "/published/texturepacks_ui/alphamask.m3g";
constexpr const char* kApplicationDebugArgumentsPath = "/published/arguments.ini";
constexpr const char* kApplicationLocalizedPack = "/published/texturepacks_ui/localized/ui_localized.m3g";
// Below this many MiB free the game cannot save safely, so it does not go on.
constexpr uint32_t kApplicationMinimumFreeMiB = 4;
// The status the process ends with when it cannot go on.
constexpr int kApplicationEndStatus = 1;
// The notification layer shows the director's dialogs of this flag.
constexpr uint16_t kApplicationNotificationFlags = 4;
// The debug arguments' key that overrides the HTTP back-end's base.
constexpr const char* kApplicationBaseUrlArgument = "nimboxbaseurl";
// The SDK's server environment of the live servers.
constexpr int kApplicationLiveServerEnvironment = 3;
// Telemetry of a start from the social network's app, with its two texts.
constexpr int32_t kApplicationFacebookStartEvent = 10011;
constexpr int32_t kApplicationTelemetryTextKey = 15;
// The platform SDK's events the game acts on.
constexpr int32_t kApplicationEventServerUnavailable = 57;
constexpr int32_t kApplicationEventUpdateRecommended = 60;
constexpr int32_t kApplicationEventUpdateRequired = 61;

// Whether the game scene plays on a lot and a tap would reach it: nothing is
// loading, fading (the fade keeps every tap until it has settled uncovered),
// changing game mode or waiting for the back-end's time (whose waiting screen
// takes every touch).
bool ApplicationLotTakesTaps(AppEngine* engine, const AppTimeLayer* timeLayer, const FadeLayer* fade)
{
    if (fade && (!fade->IsSettled() || fade->IsFadedOut()))
        return false;
    SceneGame* scene = engine ? engine->GetGameScene() : nullptr;
    const GameLayer* gameLayer = GameLayer::GetInstance();
    return scene && scene->GetState() == SceneGame::kStatePlaying && scene->IsHouseMode() && scene->GetZebWorld() &&
           scene->GetPendingState() == 0 && !engine->HasPendingSceneChange() && gameLayer &&
           !gameLayer->IsChangingGameMode() && !Time::m_Time.IsWaitingForServer() &&
           !(timeLayer && timeLayer->IsVisible());
}

// Where each place the host asks for stands on the game's view: a Zeb by its
// id, else the first placed object of a type; a little above its base, where
// a finger picks it.
void ApplicationPublishPlaces(AppEngine* engine)
{
    const std::vector<std::string> names = RunStates::GetAskedPlaces();
    if (names.empty())
        return;
    SceneGame* scene = engine ? engine->GetGameScene() : nullptr;
    const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
    for (const std::string& name : names) {
        // "TYPE#N" names the N-th placed object of a type, so that a script
        // can tell a bought object from the one the lot already had.
        const size_t hash = name.find('#');
        const int nth = hash == std::string::npos ? 1 : std::atoi(name.c_str() + hash + 1);
        const Symbol symbol(name.substr(0, hash).c_str());
        ZebObject* person = scene && hash == std::string::npos ? scene->GetZeb(symbol) : nullptr;
        MapObject* object = person;
        const bool zeb = object != nullptr;
        if (!object && scene && nth == 1)
            object = scene->FindFirstObjectOfType(symbol);
        if (!object && scene && nth > 1) {
            std::vector<MapObject*> ofType;
            scene->FindObjectsByType(symbol, ofType);
            if (size_t(nth) <= ofType.size())
                object = ofType[size_t(nth) - 1];
        }
        // Free as the player's taps see it: a Zeb active and not busy, so
        // that its taps on objects get their menus; an object with room for
        // one more user, so that a tap on it gets its menu rather than its
        // user's progress.
        RunStates::SetIdle(name, zeb ? person->IsActive() && !person->IsBusy()
                                     : object != nullptr &&
                                           (object->GetFirstOccupant() == nullptr || object->CanOccupy()));
        if (!object || !world || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0) {
            RunStates::SetPlace(name, false, 0.0f, 0.0f);
            continue;
        }
        const Vectormath::Aos::Point3 screen =
            world->CoordWorldToScreen(object->GetPos() + Vectormath::Aos::Vector3(0.0f, zeb ? 24.0f : 12.0f, 0.0f));
        const float x = screen.getX() / float(world->GetViewportWidth());
        const float y = screen.getY() / float(world->GetViewportHeight());
        RunStates::SetPlace(name, x > 0.0f && x < 1.0f && y > 0.0f && y < 1.0f, x, y);
    }
}

} // namespace

std::atomic<IGameApplication*> Application::s_Live { nullptr };

Application::Application()
{
    // The process ends without releasing the engine: nothing is saved at
    // shutdown, so the time is spared.
    System::SkipShutdown();
    System::SkipStaticShutdown();
    s_Live.store(this, std::memory_order_release);
    RegisterApplication(this);
    fiksu::Init();
    zorb::Init();
    zorb::AddDelegate(this);
    // The social network's live environment goes with the SDK's live servers.
    facebook::Init(zorb::GetServerEnvironment() == kApplicationLiveServerEnvironment ? facebook::kEnvironmentLive
                                                                                      : facebook::kEnvironmentStaging);
    twitter::Init();
    gamecenter::Init(false);
}

Application::~Application()
{
    // The SDK would call a listener that is gone.
    zorb::RemoveDelegate(this);
    IGameApplication* self = this;
    s_Live.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    DeregisterApplication(this);
    INotificationDirector::Deregister(m_NotificationDirector.get());
    IHelpManager::Deregister(m_HelpManager.get());
    HelpManager::SetCharacterHighlight(nullptr);
    IMessageBoxes::Deregister(m_MessageBoxes.get());
    // The ticks call into this class: they end before its members go.
    if (!IsDestroyed())
        OnDestroyThreadUnsafe();
    m_TickedModelFactory.store(nullptr);
    // The loading thread calls the loading host up to its last statement,
    // after it reported the load complete: the host goes only once the
    // thread is done, its waits ended.
    EndLoading();
    ReleaseTime();
    // The host first and the game layer second, as the layers below them
    // reach them.
    m_AppEngine.reset();
    m_GameLayer.reset();
}

void Application::OnCreate()
{
    BaseApplication::OnCreate();
    InitCrashTest();
    m_Timer.SetMinimumTimestep(1);
    qf::InitFMODAllocator();
    PreInit();
    if (!m_Tier || !m_LayoutFactory) {
        // The start-up ended the process (or its hook stopped it).
        return;
    }
    CString baseUrl;
    if (m_DebugArguments.ProcessFile(kApplicationDebugArgumentsPath) &&
        m_DebugArguments.GetValueForKey(baseUrl, kApplicationBaseUrlArgument)) {
        // A file in the content must not be able to send the player's
        // traffic unencrypted to another machine.
        if (debug::DebugArguments::IsSafeServiceAddress(baseUrl)) {
            log::info.GetStream() << "Application: back-end base address overridden by the debug arguments: "
                                  << baseUrl.c_str() << "\n";
            GetHttpSession()->SetNimboxBaseURL(std::string(baseUrl.data(), baseUrl.size()));
        } else {
            log::error.GetStream() << "Application: the debug arguments' back-end address " << baseUrl.c_str()
                                   << " is refused: only https, or http to this machine\n";
        }
    }
    if (GetCrashCount() > 0) {
        // The previous run ended uncleanly: a half-written portrait may be
        // what ended it.
        PortraitManager::GetInstance()->DeleteAllPortraitFiles();
    }
    LayerStack* layers = GetLayerStack();
    if (layers)
        layers->Push(std::make_shared<BackgroundLayer>(Color::BLACK, "BackgroundLayer"));
    // The online actions (the goals' reports, the cloud save) run through
    // the live online manager, which the engine updates each frame; the
    // online action screens watch its actions.
    InstallOnlineScreens();
    m_AppEngine = std::make_shared<AppEngine>();
    InstallHostLinks();
    // The render framework's external images come from scene files, which
    // only the game can read.
    InstallPrismAssetLoader();
    // The build-mode screen follows the device tier's zoom levels.
    InstallBuildModeScreens([this] { return GetTier().UseIPadZoomLevels(); });
    // Every game layer shows its context menus in a context-menu layer.
    InstallContextMenuLayer();
    // The director builds the dialogs of the screens above it.
    InstallDialogBuilders();
    // The help's town-map guides bring the building they point at into view.
    HelpGuideWidget::SetTownMapCamera([](const Symbol& objectType) {
        Application* application = Application::Get();
        SceneGame* scene = application && application->GetAppEngine() ? application->GetAppEngine()->GetGameScene()
                                                                       : nullptr;
        if (!scene)
            return;
        SceneCameraDirector& camera = scene->GetCameraDirector();
        camera.SnapCameraPosition();
        camera.UpdateCamera(100);
        if (objectType != Symbol())
            if (MapObject* object = scene->FindRandomObjectByType(objectType))
                scene->SetCameraLookAt(object);
    });
    // Prices and rewards in the third currency follow the timed event, which
    // the trigger store and the clock decide.
    CurrencyValue::SetConstructionCoinsQuery(&IsConstructionCoinsEventRunning);
    // A strip at the top centre of the screen, taller on a tablet.
    Platform* platform = Platform::GetPlatform();
    const bool tablet = platform && platform->IsTargetDeviceiPad();
    debug::DebugMenu::SetActivationRegion(
        { float(GetWidth()) / 2 - 100, 0, 200, tablet ? 100.0f : 50.0f });
    if (layers)
        layers->PushOverlay(std::make_shared<debug::DebugHUDLayer>());
    m_FadeLayer = std::make_shared<FadeLayer>();
    m_AppTimeLayer = std::make_shared<AppTimeLayer>();
    // The news ticker's answers reach it on the game thread; its request is
    // made as the game's layers are built.
    zorb::SetTickerFutureQueue(&m_FutureQueue);
    LoadGame(false, false);
    // The first loading screen shows at once, without the fade-out the load
    // started.
    m_FadeLayer->SnapFadeIn();
    Time::m_Time.UpdateFromServerRequired();
    burstly::IBurstlyCurrency::Init();
    SceneGame::SetGameThreadQueue(&m_FutureQueue);
    burstly::IBurstlyCurrency::SetBalanceChangedCallback(&DistributeBurstlyEarnings);
    // The ad widgets and the offer wall show the dialogs' notices.
    BurstlyAdNotices::Install(&UICommon::ShowBurstlyLoadingNotification, &UICommon::OnBurstlyFullScreenShown,
                              &UICommon::OnBurstlyFullScreenHidden);
    // Ad zones banded by level read the loaded save's level.
    BurstlyAdData::SetLevelReader([](int& level) {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        if (!save)
            return false;
        level = save->GetMetascoreLevel();
        return true;
    });
    GetBurstlyInterstitial(Symbol("resume"));
    GetBurstlyInterstitial(Symbol("default"));
    // Nothing waits for the server's message: its future is let go.
    zorb::ShowMessage();
}

void Application::InstallHostLinks()
{
    AppEngine::HostLinks links;
    links.m_GetSaveGameList = [this] {
        const std::vector<std::shared_ptr<SaveGame>>& saves = GetSaveGameList();
        return std::vector<std::shared_ptr<ISaveGame>>(saves.begin(), saves.end());
    };
    links.m_CreateSaveGame = [this]() -> std::shared_ptr<ISaveGame> { return CreateSaveGame(); };
    links.m_RereadSaveGameList = [this] { ResetSaveGameList(); };
    links.m_IsLoadingTaskStarted = [this] { return IsLoadingTaskStarted(); };
    links.m_GetStartupAlarmData = [](Alarm::AlarmData& alarm) { return Alarm::GetStartupAlarmData(alarm); };
    // The character editor's load goes through the application's loading
    // screen and fade.
    links.m_GetLoadingLayer = [this] { return m_LoadingLayer; };
    links.m_SetLoadingLayer = [this](const std::shared_ptr<LoadingScreenLayer>& screen) { SetLoadingLayer(screen); };
    links.m_GetFadeLayer = [this] { return m_FadeLayer; };
    m_AppEngine->SetHostLinks(std::move(links));
}

bool Application::IsFadingOut() const
{
    return m_FadeLayer && m_FadeLayer->IsFadedOut() && m_FadeLayer->GetFadeState() != FadeLayer::FadeState::Settled;
}

void Application::PlaceLayersOverGameLayer()
{
    if (!m_GameLayer)
        return;
    GameLayer::ApplicationLinks links;
    links.m_FadeOut = [this] {
        if (m_FadeLayer)
            m_FadeLayer->FadeOut();
    };
    links.m_FadeIn = [this] {
        if (m_FadeLayer)
            m_FadeLayer->FadeIn();
    };
    links.m_IsFadeSettled = [this] {
        return !m_FadeLayer || m_FadeLayer->GetFadeState() == FadeLayer::FadeState::Settled;
    };
    links.m_GetNotificationLayer = [this]() -> std::shared_ptr<Layer> { return m_NotificationLayer; };
    links.m_GetAppTimeLayer = [this]() -> std::shared_ptr<Layer> { return m_AppTimeLayer; };
    links.m_GetAtmosphereLayer = [this]() -> std::shared_ptr<Layer> {
        const SceneGame* scene = m_AppEngine ? m_AppEngine->GetGameScene() : nullptr;
        return scene ? scene->GetAtmosphereLayer() : nullptr;
    };
    links.m_HasGameScene = [this] { return m_AppEngine && m_AppEngine->GetGameScene(); };
    links.m_GetGameMinutes = [this] {
        const SceneGame* scene = m_AppEngine ? m_AppEngine->GetGameScene() : nullptr;
        return scene ? float(scene->GetGameTime()) : 0.0f;
    };
    links.m_GetScreenSize = [this] { return std::pair<int32_t, int32_t>(GetWidth(), GetHeight()); };
    m_GameLayer->SetApplicationLinks(std::move(links));
}

void Application::PreInit()
{
    m_ObjectCache = std::make_unique<qf::m3g::ObjectCache>();
    ::m3g::Loader::SetDefaultObjectCache(m_ObjectCache.get());
    SetupVFSMounts();
    GetTier();
    if (!m_Tier->IsSupported()) {
        EndWithMessage("STRING_NOT_SUPPORTED");
        return;
    }
    Tweaks::Load();

    using scene2d_new::layouts::LayoutCache;
    if (LayoutCache* cache = LayoutCache::GetLayoutCache()) {
        cache->LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
        cache->LoadLayouts("/published/layouts/layouts.sb", false);
        cache->LoadTexturePack(kApplicationLoadingPack);
        cache->LoadTexturePack(kApplicationCommonPack);
        if (const auto common = cache->FindTexturePack(kApplicationCommonPack)) {
            if (auto glyphs = common->GetImage("__glyphs", TexturePack::kImageWarningsQuiet))
                SpriteGraphics::GetSpriteGraphics().AddGlyphTextureImage(glyphs);
        }
        cache->LoadTexturePack(kApplicationAlphaMaskPack);
        // A pack that did not load is not held: each required one is looked
        // for, and every missing one is named before the process ends.
        bool packsValid = true;
        for (const char* path :
             { kApplicationLocalizedPack, kApplicationLoadingPack, kApplicationCommonPack, kApplicationAlphaMaskPack }) {
            const auto pack = cache->FindTexturePack(path);
            if (!pack || !pack->IsValid()) {
                log::error.GetStream() << "Interface texture pack did not load: " << path << "\n";
                packsValid = false;
            }
        }
        if (!packsValid) {
            EndProcess(kApplicationEndStatus);
            return;
        }
    }
    m_LayoutFactory = std::make_unique<UILayoutFactory>();
    m_NotificationDirector = std::make_shared<NotificationDirector>();
    m_NotificationLayer = std::make_shared<NotificationLayer>(m_NotificationDirector, kApplicationNotificationFlags);
    m_HelpManager = std::make_unique<HelpManager>();
    // The help's highlights of the character editor reach it only while it
    // is on screen.
    HelpManager::SetCharacterHighlight([](const CString& entity, bool visible) {
        if (MAZLayer::s_Singeton)
            MAZLayer::s_Singeton->SetHelpHighlightVisibility(entity, visible);
    });
    m_MessageBoxes = std::make_unique<StandardMessageBoxes>();
    INotificationDirector::Register(m_NotificationDirector.get());
    IHelpManager::Register(m_HelpManager.get());
    IMessageBoxes::Register(m_MessageBoxes.get());
}

Tier& Application::GetTier()
{
    if (!m_Tier)
        m_Tier = std::make_unique<Tier>();
    return *m_Tier;
}

void Application::SetupVFSMounts()
{
    Platform* platform = Platform::GetPlatform();
    VFS* vfs = VFS::GetVFS();
    if (!platform || !vfs)
        return;
    vfs->Clear();
    CreateInitialMounts();

    const std::shared_ptr<IFileSystem> files = Platform::GetFileSystem();
    const CString resources = platform->GetResourcePath();
    const CString documents = platform->GetDocumentPath();
    vfs->Mount(files, Path::Join(resources, "published"), "/published");
    vfs->Mount(files, Path::Join(resources, "published/textures_loose"), "/published/textures");
    for (const CString& folder : GetTier().GetFolders()) {
        const CString tierFolder = Path::Join(resources, "published_" + folder);
        vfs->Mount(files, tierFolder, "/published");
        vfs->Mount(files, Path::Join(tierFolder, "textures_loose"), "/published/textures");
    }
    vfs->Mount(files, Path::Join(resources, "published/textures_uncompressed"), "/published/textures");
    for (const char* folder : { "settings", "savegames", "houses", "maz", "portraits", "updates" })
        vfs->Mount(files, Path::Join(documents, folder), Path::Join("/", folder));

    // The string helper makes the saved (or default) locale current; the
    // last two mounts read it, so it must exist before them.
    if (!Locale::GetLocale())
        StringHelper::GetInstance();
    if (const Locale* locale = Locale::GetLocale()) {
        vfs->Mount(files, Path::Join(resources, Path::Join("/published/strings", locale->GetStringFolder())),
                   "/published");
        // The file system's own view of the locale's folder: not owned, as
        // the file system lives for the whole process. A folder that is not
        // there would make the mount point stand for itself, and every look
        // below it would never end, so then the mount is left out.
        const CString localized = Path::Join("/published/texturepacks_ui/localized", locale->GetId());
        IFileSystem::FileInfo info;
        if (vfs->GetFileInfo(localized, info) && info.m_IsDirectory) {
            const std::shared_ptr<IFileSystem> self(std::shared_ptr<IFileSystem>(), vfs);
            vfs->Mount(self, localized, "/published/texturepacks_ui/localized");
        } else {
            log::error.GetStream() << "No localised interface folder " << localized << "\n";
        }
    } else {
        log::error.GetStream() << "No current locale: the localised folders are not mounted\n";
    }

    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    if (auto* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache())
        cache->ReloadTexturePack(kApplicationLocalizedPack);
}

void Application::EndWithMessage(const char* stringId)
{
    if (Platform* platform = Platform::GetPlatform()) {
        const StringHelper& strings = StringHelper::GetInstance();
        platform->ShowMessage(strings.GetLocalizedString(Symbol(stringId)),
                              { strings.GetLocalizedString(Symbol("STRING_OKAY")) });
    }
    log::error.GetStream() << "The game cannot go on (" << stringId << "): ending\n";
    EndProcess(kApplicationEndStatus);
}

void Application::PublishMAZModelFactory()
{
    // People are assembled from the mesh groups of the appearance databases.
    MAZModelAssembly::Install(m_ModelFactory);
    m_TickedModelFactory.store(&m_ModelFactory, std::memory_order_release);
}

int Application::GetWidth() const
{
    return GetView() ? GetView()->GetWidth() : 0;
}

int Application::GetHeight() const
{
    return GetView() ? GetView()->GetHeight() : 0;
}

ObjectFactory* Application::GetObjectFactory()
{
    return ObjectFactory::GetInstance();
}

void Application::OnUpdate()
{
    M3GApplication::OnUpdate();
    bool sceneChangePending = false;
    if (m_AppEngine) {
        // A scene change waits until a fade-out has settled on black.
        if (!IsFadingOut())
            m_AppEngine->CheckChangeScene();
        sceneChangePending = m_AppEngine->HasPendingSceneChange();
    }
    if (!sceneChangePending)
        ShowPendingLoadingLayer();
    if (m_LocaleRefreshPending) {
        // A new language: the cached scene objects and every layer's texts
        // and localised pictures are made again, once.
        ClearObjectCache();
        if (LayerStack* layers = GetLayerStack()) {
            using namespace scene2d_new::layouts;
            layers->OnEvent(LocalizeLayoutEvent(&StringHelper::GetInstance()));
            std::vector<std::shared_ptr<TexturePack>> packs;
            if (const LayoutCache* cache = LayoutCache::GetLayoutCache()) {
                for (const LayoutCache::TexturePackEntry& entry : cache->GetTexturePacks())
                    packs.push_back(entry.second);
            }
            layers->OnEvent(TexturePackChangedLayoutEvent(std::move(packs), true));
        }
        m_LocaleRefreshPending = false;
    }
    if (MAZModelFactory* factory = GetTickedMAZModelFactory())
        factory->OnUpdate();
    // The host's scripted input and --until wait for this.
    RunStates::Set(RunStates::kLotPlaying, ApplicationLotTakesTaps(m_AppEngine.get(), m_AppTimeLayer.get(), m_FadeLayer.get()));
    ApplicationPublishPlaces(m_AppEngine.get());
}

void Application::OnActivate()
{
    M3GApplication::OnActivate();
    if (qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager()) {
        sounds->SetMute(false);
        sounds->ResumeMusic();
    }
    Platform::SetScreenDimEnabled(true);
    Time::m_Time.CheckSnapshot();
    Time::m_Time.SetLoadPending(true);
    Platform* platform = Platform::GetPlatform();
    if (platform && platform->GetDeviceFreeSpace() <= kApplicationMinimumFreeMiB) {
        EndWithMessage("STRING_LOWMEMORYSAVE");
        return;
    }
    m_GameplayStartTime = Time::m_Time.NowLocal();
    m_Activated = true;
    burstly::IBurstlyCurrency::UpdateBalance();
    Alarm::OnActivate();
    if (facebook::StartedFromFacebook()) {
        const String context = facebook::GetStartupContext();
        const String extra = facebook::GetStartupContextExtra();
        zorb::LogTelemetry(kApplicationFacebookStartEvent, kApplicationTelemetryTextKey,
                           std::wstring(context.data(), context.size()), kApplicationTelemetryTextKey,
                           std::wstring(extra.data(), extra.size()));
    }
    ResumeFetchMTXStoreItems();
}

bool Application::HasAppBeenActivated()
{
    const bool activated = m_Activated;
    m_Activated = false;
    return activated;
}

void Application::OnDeactivate()
{
    M3GApplication::OnDeactivate();
    if (qf::sound::SoundManager* sounds = qf::sound::SoundManager::GetSoundManager()) {
        sounds->SetMute(true);
        sounds->PauseMusic();
    }
    if (m_GameLayer && m_AppEngine) {
        // The scene's build mode and pointer state hear of the suspension
        // once the scene has them.
        const auto saveGame = std::dynamic_pointer_cast<SaveGame>(m_AppEngine->GetSaveGame());
        if (saveGame)
            saveGame->AccumulateGameplayTime(Time::m_Time.NowLocal() - m_GameplayStartTime);
    }
    // While a load is pending the save may not be the one the player comes
    // back to.
    if (!Time::m_Time.IsLoadPending())
        Alarm::OnDeactivate();
    Time::m_Time.TakeSnapshot();
    if (m_GameLayer && m_AppEngine)
        m_AppEngine->SaveNowIfSafe();
}

void Application::OnDeactivateThreadUnsafe()
{
    M3GApplication::OnDeactivateThreadUnsafe();
}

void Application::OnSuspend()
{
    M3GApplication::OnSuspend();
    DumpViewHierarchy();
}

void Application::OnResume()
{
    M3GApplication::OnResume();
}

void Application::OnDestroy()
{
    // The loading thread stops reaching this application before anything
    // it could reach goes.
    EndLoading();
    // The currency service calls nothing after its shutdown, so the queue
    // it hands earnings to may go after it.
    burstly::IBurstlyCurrency::Shutdown();
    SceneGame::SetGameThreadQueue(nullptr);
    zorb::SetTickerFutureQueue(nullptr);
    m_Interstitials.HideAndDestroyAll();
    M3GApplication::OnDestroy();
    zorb::Shutdown();
    // The process ends after this without destroying the application: the
    // back-end's transfer threads end here, before the libraries' own exit
    // clean-up pulls their per-thread state away from under them.
    if (m_BackendSessions)
        m_BackendSessions->Shutdown();
}

void Application::ClearObjectCache()
{
    if (m_ObjectCache)
        m_ObjectCache->ClearObjects();
}

void Application::ResetMetascoreGameplayStartTime()
{
    m_GameplayStartTime = Time::m_Time.NowLocal();
}

void Application::OnLocalNotificationReceived(const CString& name)
{
    log::info.GetStream() << "Local notification received: " << name << "\n";
    Alarm::AlarmReceived(name);
}

void Application::OnOpenURL(const String& url)
{
    if (Platform* platform = Platform::GetPlatform())
        platform->SetLaunchURL(url);
}

void Application::OnZORBVeloraUIWillAppear()
{
    DumpViewHierarchy();
}

void Application::OnZORBVeloraUIWillDisappear()
{
    DumpViewHierarchy();
}

void Application::OnZORBEvent(int32_t event, int32_t /*result*/, void* /*data*/)
{
    if (event != kApplicationEventServerUnavailable && event != kApplicationEventUpdateRecommended &&
        event != kApplicationEventUpdateRequired)
        return;
    // This is the SDK's thread: the game's state is touched only on the
    // run-loop thread, when its future queue is flushed.
    Ref<EmptyFuture> future(new EmptyFuture);
    future->SetCallback([this, event](EmptyFuture*) { HandleZORBEvent(event); });
    future->SetFutureFinished(&m_FutureQueue);
}

void Application::HandleZORBEvent(int32_t event)
{
    const StringHelper& strings = StringHelper::GetInstance();
    String message;
    std::vector<String> buttons;
    if (event == kApplicationEventUpdateRequired) {
        // No button: the player cannot go on with this version.
        message = strings.GetLocalizedString(Symbol("STRING_UPDATE_REQUIRED"));
    } else if (event == kApplicationEventUpdateRecommended) {
        message = strings.GetLocalizedString(Symbol("STRING_UPDATE_AVAILABLE"));
        buttons.push_back(strings.GetLocalizedString(Symbol("STRING_OKAY")));
    }
    if (!message.empty())
        DisplayMessageThread::Start(std::move(message), std::move(buttons));
}

std::shared_ptr<void> Application::BeginAlarmTransaction()
{
    return Alarm::BeginAlarmTransaction();
}

void Application::CreateEventAlarm(const CString& id, const Symbol& messageId, const Symbol& sceneId, int seconds)
{
    Alarm::CreateEventAlarm(id, messageId, sceneId, seconds);
}

void Application::CancelAlarm(const CString& id)
{
    Alarm::CancelAlarm(id);
}

void Application::CancelAllOutstandingAlarms()
{
    Alarm::CancelAllOutstandingAlarms();
}

} // namespace qf::app
