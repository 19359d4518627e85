// The stand-in game application.
#include "app/Application.h"

#include "GameDefinitions.h"
#include "ObjectFactory.h"
#include "SaveGame.h"
#include "ZebRecord.h"
#include "app/ClearLayer.h"
#include "game/Time.h"
#include "qf/IFileSystem.h"
#include "qf/IViewM3G.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/System.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "ui/StringHelper.h"

#include <memory>

namespace qf::app {

Application::Application()
{
    // The process ends without releasing the engine: nothing is saved at
    // shutdown, so the time is spared.
    System::SkipShutdown();
    System::SkipStaticShutdown();
    RegisterApplication(this);
}

Application::~Application()
{
    DeregisterApplication(this);
    // The ticks call into this class: they end before its members go.
    if (!IsDestroyed())
        OnDestroyThreadUnsafe();
}

void Application::OnCreate()
{
    BaseApplication::OnCreate();
    InitCrashTest();
    m_Timer.SetMinimumTimestep(1);
    MountGameFolders();
    m_LayoutFactory = std::make_unique<UILayoutFactory>();
    CreateDataTables();
    OpenSaveGame();
    if (LayerStack* layers = GetLayerStack())
        layers->Push(std::make_shared<ClearLayer>());
    // Nothing more to load.
    ResetCrashCount();
}

void Application::MountGameFolders()
{
    Platform* platform = Platform::GetPlatform();
    VFS* vfs = VFS::GetVFS();
    if (!platform || !vfs)
        return;
    const std::shared_ptr<IFileSystem> files = Platform::GetFileSystem();
    vfs->Mount(files, Path::Join(platform->GetResourcePath(), "published"), "/published");
    const CString documents = platform->GetDocumentPath();
    for (const char* folder : { "savegames", "updates" }) {
        // A missing folder is made by the first file written into it.
        vfs->Mount(files, Path::Join(documents, folder), Path::Join("/", folder));
    }
}

void Application::SetupVFSMounts()
{
    MountGameFolders();
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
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
    for (const SaveGame::ZebRecordPointer& zeb : saveGame->GetZebRecords())
        log::info.GetStream() << "Zeb record: " << zeb->GetID().c_str() << " (" << zeb->GetObjectType().c_str()
                              << ") at home " << zeb->GetHome().c_str() << "\n";
    m_AppEngine.SetSaveGame(saveGame);
}

void Application::OnDeactivate()
{
    M3GApplication::OnDeactivate();
    if (m_AppEngine.GetSaveGame() && m_AppEngine.CanSaveNow())
        m_AppEngine.DoSave();
}

void Application::OnDestroy()
{
    // The run-loop thread has ended: this thread is the game's last.
    if (m_AppEngine.GetSaveGame())
        m_AppEngine.DoSave();
    M3GApplication::OnDestroy();
}

void Application::ResetMetascoreGameplayStartTime()
{
    m_MetascoreGameplayStartTime = Time::m_Time.NowUTC();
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

} // namespace qf::app
