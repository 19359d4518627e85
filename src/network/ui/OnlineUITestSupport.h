// For tests of the online action screens: an application with the published
// layouts, a notification director and its layer, the live online manager
// with the screens installed, and an action that stays where the test puts
// it.
#pragma once

#include "TestSupport.h"
#include "game/IGameApplication.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginHelperBase.h"
#include "network/ui/OnlineUIHelper.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "savegame/SaveGame.h"
#include "tests/TestAppEngine.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/Scrollable.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"
#include "ui/StringHelper.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

// Supplies what the screens ask of the application: the layout factory, the director and the
// screen size. It registers itself for its lifetime, so only one should exist at a time.
class OnlineUIApplication final : public IGameApplication {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;

    // Maps the type names used in the layouts to the widgets built for them.
    OnlineUIApplication()
        : m_Factory({ { "Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget> },
                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                      { "ScrollH", &UILayoutFactory::ScrollerWidgetFactory } })
    {
        RegisterApplication(this);
    }
    ~OnlineUIApplication() { DeregisterApplication(this); }
    // The registration refers to this object's address, so a copy would not be the registered
    // application.
    OnlineUIApplication(const OnlineUIApplication&) = delete;
    OnlineUIApplication& operator=(const OnlineUIApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    int GetWidth() const override { return kWidth; }
    int GetHeight() const override { return kHeight; }

    UILayoutFactory m_Factory;
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
};

// Stays in the state the test sets through the manager.
class ProbeAction final : public OnlineAction {
public:
    explicit ProbeAction(OnlineAction_Type type, OnlineAction_LoginType login = OnlineAction_LoginType_Facebook)
        : OnlineAction(type, login)
    {
    }
    // Only counts, so the action never ends by itself; a test moves it on with the manager's
    // Finish or HaltWithError.
    void Run() override { ++m_Runs; }
    void Retry() override { ++m_Retries; }
    int m_Runs = 0;
    int m_Retries = 0;
};

// An account whose state the test sets; its switch is the save's session
// flag, as for the real ones.
class FakeLoginHelper final : public LoginHelperBase {
public:
    explicit FakeLoginHelper(const AccountType& account) : LoginHelperBase(account) {}
    // This and the other requests drop their continuation, so a login started through the fake
    // never completes. Tests set m_LoggedIn instead.
    void Login(OnlineAction*, Continuation) override {}
    void LoginAndGetFriends(OnlineAction*, Continuation) override {}
    void Logout(OnlineAction*, Continuation) override {}
    void AuthenticateRequest(OnlineAction*, nimbox::AuthenticateMemberRequest&) override {}
    bool IsSupported() override { return m_Supported; }
    bool IsLoggedIn() override { return m_LoggedIn; }
    std::wstring GetDisplayName() override { return m_Name; }
    void UpdateSession() override
    {
        // Counts the call and clears the error, so one set with SetLastError lasts only until the
        // next session update.
        ++m_SessionUpdates;
        SetError(LoginHelper_Error_None);
    }
    void OpenOutsideURL() override { ++m_Opens; }
    bool IsAutoLoginStarted() override { return m_AutoLoginStarted; }
    void OnDisabled() override {}
    void SetLastError(LoginHelper_Error error) { SetError(error); }

    bool m_Supported = true;
    bool m_LoggedIn = false;
    bool m_AutoLoginStarted = false;
    std::wstring m_Name = L"Robin";
    int m_SessionUpdates = 0;
    int m_Opens = 0;
};

// The published layouts and texts, the manager with the screens and a
// notification layer on a stack.
class OnlineUIWorld {
public:
    // The order matters: the mounts come first because the save file, the texts and the layouts
    // are all reached through them, and the screens and the layer follow once their content is
    // loaded.
    OnlineUIWorld()
    {
        // A directory of its own for each world keeps its saves apart from those of other tests.
        const std::string root = zt::MakeTempDir("online-ui");
        std::filesystem::create_directories(root + "/savegames");
        std::filesystem::create_directories(root + "/tmp");
        VFS* vfs = VFS::GetVFS();
        // The file system is shared by the whole process, so the mounts of an earlier world have
        // to go before the new ones are made.
        vfs->Clear();
        auto posix = std::make_shared<PosixFileSystem>();
        vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
        vfs->Mount(posix, CString((root + "/savegames").c_str()), "/savegames");
        vfs->Mount(posix, CString((root + "/tmp").c_str()), "/tmp");
        // Reopened only now that /savegames leads to the new directory.
        SaveGame::ReopenSafeSaveFile();
        // The accounts' session data lives in the running save.
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        // The string helper is shared as well and has to read its texts again from the new mounts.
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // Kept under its own type next to the manager's interface reference, so tests can ask it
        // for the notice on record.
        m_Helper = new OnlineUIHelper();
        m_Manager.SetUIHelper(Ref<IOnlineUIHelper>(m_Helper.get()));
        m_Stack.SetSize(OnlineUIApplication::kWidth, OnlineUIApplication::kHeight);
        m_Layer = std::make_shared<NotificationLayer>(m_Application.m_Director, NOTIFICATION_FLAG_APP_LAYER);
        m_Stack.Push(m_Layer);
    }
    // Undoes the links while all members are still alive: the layer leaves the stack, the manager
    // lets go of the screens, and the engine gives up the save.
    ~OnlineUIWorld()
    {
        m_Stack.Remove(m_Layer);
        m_Manager.SetUIHelper(nullptr);
        m_Engine.SetSaveGame(nullptr);
    }

    // One frame of the game: the manager (and so the screens), the queue's
    // time, the layers.
    void Frame(int milliseconds)
    {
        const Timestep step(milliseconds);
        // Runs before the layers, so a notice queued by the screens in this frame can already be
        // displayed at its end. Tests count on that when they look for a notice after a single
        // frame.
        m_Manager.OnUpdate(step);
        m_Application.m_Director->UpdateGameTime(milliseconds);
        m_Stack.OnUpdate(step);
    }
    void Frames(int count, int milliseconds)
    {
        for (int i = 0; i < count; ++i)
            Frame(milliseconds);
    }
    // What the director shows now, null when nothing is up. A notice that waits in the queue is
    // found only through the helper's GetDisplayedNotification.
    NotificationWidget* Displayed() const { return m_Application.m_Director->GetDisplayedNotification().get(); }

    // Declared first, so it is built before the members below and destroyed after them; the
    // screens and the layer use its director and factory.
    OnlineUIApplication m_Application;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    LiveOnlineManager m_Manager;
    Ref<OnlineUIHelper> m_Helper;
    LayerStack m_Stack;
    std::shared_ptr<NotificationLayer> m_Layer;
};

} // namespace qf::app::test
