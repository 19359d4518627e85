// Test support for the character-creation screen over the published
// content: an application with the published appearance databases, scenes
// and layouts and the fade and notification layers, a recorder of the help
// events, and a fixture that opens the screen in a layer stack.
#pragma once

#include "maz/ui/MAZLayer.h"

#include "RecordingTelemetry.h"
#include "game/IGameApplication.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZPanelDNA.h"
#include "maz/ui/MAZPanelPersonality.h"
#include "maz/ui/MAZWidget.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/UIListItem.h"
#include "notifications/IHelpManager.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "savegame/TraitData.h"
#include "savegame/ZebRecord.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/MAZModelAssembly.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app::test {

// Records the help events the screen completes.
class HelpEvents final : public IHelpManager {
public:
    HelpEvents() { IHelpManager::Register(this); }
    ~HelpEvents() { IHelpManager::Deregister(this); }
    void NotifyCompleteEvent(const Symbol& event) override { m_Events.push_back(int(event)); }
    bool TryShowTutorialDialog(const Symbol&) override { return false; }
    void RemoveGameGuideEffect(const Symbol&) override {}
    bool Has(const SymbolConstant& event) const
    {
        for (int each : m_Events) {
            if (each == int(Symbol(event)))
                return true;
        }
        return false;
    }
    std::vector<int> m_Events;
};

// The game application as the screen reaches it: the published appearance
// databases and scenes, the published layouts, and the fade and
// notification layers.
class ScreenApplication final : public IGameApplication {
public:
    ScreenApplication()
        : m_Layouts({ { "MAZ", &UILayoutFactory::CreateWidgetOfType<MAZWidget> },
                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "TextInput", &UILayoutFactory::CreateWidgetOfType<TextInputWidget> },
                      { "MenuMTXCurrency", &UILayoutFactory::CreateWidgetOfType<MenuMTXCurrencyWidget> },
                      { "MAZPanel", &UILayoutFactory::CreateWidgetOfType<MAZPanel> },
                      { "MAZPanelDNA", &UILayoutFactory::CreateWidgetOfType<MAZPanelDNA> },
                      { "MAZPanelPersonality", &UILayoutFactory::CreateWidgetOfType<MAZPanelPersonality> },
                      { "MAZPanelTab", &UILayoutFactory::CreateWidgetOfType<MAZPanelTab> },
                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                      { "ScrollH", &UILayoutFactory::ScrollerWidgetFactory },
                      { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory } })
        , m_Factory(&m_Cache)
        , m_Fade(std::make_shared<FadeLayer>())
        , m_Notifications(std::make_shared<NotificationLayer>(nullptr, 4))
    {
        // As the application's start-up: the databases, their published
        // modifications, and the model side.
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        MAZModelAssembly::Install(m_Factory);
        // The personas the personality menu lists.
        m_Traits.AddDatabase("/published/data/traits.sb");
        TraitData::m_Instance = &m_Traits;
        RegisterApplication(this);
    }
    ~ScreenApplication() { DeregisterApplication(this); }

    // Each panel switch empties the object cache.
    void ClearObjectCache() override { ++m_ObjectCacheClears; }

    MAZModelFactory* GetMAZModelFactory() override { return &m_Factory; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return const_cast<qf::m3g::ObjectCache*>(&m_Cache); }
    UILayoutFactory* GetLayoutFactory() override { return &m_Layouts; }
    const std::shared_ptr<FadeLayer>& GetFadeLayer() const override { return m_Fade; }
    const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const override { return m_Notifications; }
    // None unless a test that answers message boxes puts one in.
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }

    UILayoutFactory m_Layouts;
    qf::m3g::ObjectCache m_Cache;
    MAZModelFactory m_Factory;
    std::shared_ptr<FadeLayer> m_Fade;
    std::shared_ptr<NotificationLayer> m_Notifications;
    TraitData m_Traits;
    int m_ObjectCacheClears = 0;
    std::shared_ptr<NotificationDirector> m_Director;
};

class MAZLayerScreenFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    }
    static void TearDownTestSuite() { VFS::GetVFS()->Clear(); }

    void SetUp() override
    {
        m_Stack.SetSize(480, 320);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        ASSERT_TRUE(m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED")));
    }

    // The new game's first Zeb (who has a home, and so a last name), of that
    // age and sex.
    std::shared_ptr<ZebRecord> MakeZeb(const Symbol& age, const Symbol& sex)
    {
        std::shared_ptr<ZebRecord> zeb = m_Save->GetZebRecord(Symbol("ZEB_PLAYER_CREATED"));
        if (!zeb)
            return zeb;
        MAZDescription record;
        record.m_Age = age;
        record.m_Sex = sex;
        zeb->SetMAZDescription(record, MAZDescription::Default);
        zeb->SetFirstName(String(L"Ada"));
        zeb->SetLastName(String(L"Lovell"));
        return zeb;
    }

    // A screen in the stack, set up by its insertion (the stack is the
    // application's: the fade and notification layers are in it already).
    std::shared_ptr<MAZLayer> Open(int mode, const Symbol& age = MAZDescription::AgeAdult,
                                   const Symbol& sex = MAZDescription::SexFemale)
    {
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
        auto screen = std::make_shared<MAZLayer>(m_Save, MakeZeb(age, sex), mode);
        screen->SetTelemetryContext(String(L"a shop with a very long context label"));
        m_Stack.InsertBelow(m_Application.m_Notifications, screen);
        return screen;
    }

    // Updates until no widget switch is in progress, at most `frames` times.
    static bool SettleSwitch(LayerStack& stack, MAZLayer& screen, int frames = 200)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (screen.GetCurrentWidget() == screen.GetPreviousWidget())
                return true;
            stack.OnUpdate(Timestep(16));
        }
        return screen.GetCurrentWidget() == screen.GetPreviousWidget();
    }

    HelpEvents m_Help;
    zorb::RecordingTelemetry m_Telemetry;
    ScreenApplication m_Application;
    LayerStack m_Stack;
    std::shared_ptr<SaveGame> m_Save;
};

} // namespace qf::app::test
