// The application's life cycle, mounts and device tier.
#include "app/Application.h"

#include "GameDefinitions.h"
#include "ObjectFactory.h"
#include "SaveGame.h"
#include "ZebRecord.h"
#include "app/DisplayMessageThread.h"
#include "gamecenter/GameCenter.h"
#include "twitter/Twitter.h"
#include "app/ProcessEnd.h"
#include "game/Time.h"
#include "qf/Future.h"
#include "qf/IFileSystem.h"
#include "qf/IViewM3G.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/Platform.h"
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
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"

#include <memory>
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
// The platform SDK's events the game acts on.
constexpr int32_t kApplicationEventServerUnavailable = 57;
constexpr int32_t kApplicationEventUpdateRecommended = 60;
constexpr int32_t kApplicationEventUpdateRequired = 61;

} // namespace

Application::Application()
{
    // The process ends without releasing the engine: nothing is saved at
    // shutdown, so the time is spared.
    System::SkipShutdown();
    System::SkipStaticShutdown();
    RegisterApplication(this);
    // The social modules start with the application.
    twitter::Init();
    gamecenter::Init(false);
}

Application::~Application()
{
    DeregisterApplication(this);
    // The ticks call into this class: they end before its members go.
    if (!IsDestroyed())
        OnDestroyThreadUnsafe();
    m_TickedModelFactory.store(nullptr);
    // The host first, as the layers below it reach it.
    m_AppEngine.reset();
}

Application* Application::Get()
{
    return dynamic_cast<Application*>(qf::app::GetApplication());
}

void Application::OnCreate()
{
    BaseApplication::OnCreate();
    InitCrashTest();
    m_Timer.SetMinimumTimestep(1);
    PreInit();
    if (!m_Tier || !m_LayoutFactory) {
        // The start-up ended the process (or its hook stopped it).
        return;
    }
    m_DebugArguments.ProcessFile(kApplicationDebugArgumentsPath);
    LayerStack* layers = GetLayerStack();
    if (layers)
        layers->Push(std::make_shared<BackgroundLayer>(Color::BLACK, "BackgroundLayer"));
    m_AppEngine = std::make_shared<AppEngine>();
    // A strip at the top centre of the screen, taller on a tablet.
    Platform* platform = Platform::GetPlatform();
    const bool tablet = platform && platform->IsTargetDeviceiPad();
    debug::DebugMenu::SetActivationRegion(
        { float(GetWidth()) / 2 - 100, 0, 200, tablet ? 100.0f : 50.0f });
    if (layers)
        layers->PushOverlay(std::make_shared<debug::DebugHUDLayer>());
    CreateDataTables();
    OpenSaveGame();
    PublishMAZModelFactory();
    // Nothing more to load.
    ResetCrashCount();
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
    m_TickedModelFactory.store(&m_ModelFactory, std::memory_order_release);
}

void Application::CreateDataTables()
{
    CreateGameDefinitions();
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

void Application::OpenSaveGame()
{
    SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
    std::shared_ptr<SaveGame> saveGame;
    if (!saves.empty()) {
        saveGame = saves.front();
        log::info.GetStream() << "Save game loaded: slot " << saveGame->GetSlot() << ", version "
                              << saveGame->GetSavegameVersion() << "\n";
    } else {
        saveGame = std::make_shared<SaveGame>();
        if (!saveGame->IsLoaded()) {
            log::error.GetStream() << "No save game: the new-game template did not load\n";
            return;
        }
        log::info.GetStream() << "New game created in slot " << saveGame->GetSlot() << "\n";
    }
    m_AppEngine->SetSaveGame(saveGame);
}

void Application::OnUpdate()
{
    M3GApplication::OnUpdate();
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
}

void Application::OnActivate()
{
    M3GApplication::OnActivate();
    Platform* platform = Platform::GetPlatform();
    if (platform && platform->GetDeviceFreeSpace() <= kApplicationMinimumFreeMiB) {
        EndWithMessage("STRING_LOWMEMORYSAVE");
        return;
    }
    m_GameplayStartTime = Time::m_Time.NowUTC();
    m_Activated = true;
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
    if (m_AppEngine && m_AppEngine->GetSaveGame() && m_AppEngine->CanSaveNow())
        m_AppEngine->DoSave();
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
    EndLoading();
    // The run-loop thread has ended: this thread is the game's last.
    if (m_AppEngine && m_AppEngine->GetSaveGame())
        m_AppEngine->DoSave();
    M3GApplication::OnDestroy();
}

void Application::ClearObjectCache()
{
    if (m_ObjectCache)
        m_ObjectCache->ClearObjects();
}

void Application::ResetMetascoreGameplayStartTime()
{
    m_GameplayStartTime = Time::m_Time.NowUTC();
}

void Application::OnLocalNotificationReceived(const CString& name)
{
    log::info.GetStream() << "Local notification received: " << name << "\n";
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

} // namespace qf::app
