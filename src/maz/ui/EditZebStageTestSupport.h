// Test support for the edit-Zeb shops over the published content: an
// application with the published appearance databases, scenes and layouts,
// the fade and notification layers and a count of the game's reloads, and a
// fixture that opens a shop in a layer stack over the published save
// template's household.
#pragma once

#include "maz/ui/MAZSalonLayer.h"

#include "RecordingPortraitManager.h"
#include "RecordingTelemetry.h"
#include "TestAppEngine.h"
#include "game/IGameApplication.h"
#include "maz/MAZEditor_New.h"
#include "maz/MAZModelFactory.h"
#include "maz/ui/MAZWidgetSalon.h"
#include "maz/ui/MAZWidgetSelectZeb.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationLayer.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "symbols/UpdatableDatabase.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "store/ui/ZebSelectList.h"
#include "toolkit/PointerBlockLayer.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/Model.h"
#include "worldview/ui/Portrait.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app::test {

class ShopApplication final : public IGameApplication {
public:
    ShopApplication()
        : m_Layouts({ { "MAZWidgetSelectZeb", &UILayoutFactory::CreateWidgetOfType<MAZWidgetSelectZeb> },
                      { "MAZWidgetSalon", &UILayoutFactory::CreateWidgetOfType<MAZWidgetSalon> },
                      { "ZebSelectList", &UILayoutFactory::CreateWidgetOfType<ZebSelectList> },
                      { "Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait> },
                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "MenuMTXCurrency", &UILayoutFactory::CreateWidgetOfType<MenuMTXCurrencyWidget> },
                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                      { "ScrollH", &UILayoutFactory::ScrollerWidgetFactory },
                      { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory } })
        , m_Factory(&m_Cache)
        , m_Fade(std::make_shared<FadeLayer>())
        , m_Notifications(std::make_shared<NotificationLayer>(nullptr, 4))
    {
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
        MAZModelAssembly::Install(m_Factory);
        RegisterApplication(this);
    }
    ~ShopApplication() { DeregisterApplication(this); }

    bool LoadGame(bool resetData, bool useDownloadedSave) override
    {
        EXPECT_FALSE(resetData);
        EXPECT_FALSE(useDownloadedSave);
        ++m_Loads;
        return true;
    }
    MAZModelFactory* GetMAZModelFactory() override { return &m_Factory; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return const_cast<qf::m3g::ObjectCache*>(&m_Cache); }
    UILayoutFactory* GetLayoutFactory() override { return &m_Layouts; }
    const std::shared_ptr<FadeLayer>& GetFadeLayer() const override { return m_Fade; }
    const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const override { return m_Notifications; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }

    UILayoutFactory m_Layouts;
    qf::m3g::ObjectCache m_Cache;
    MAZModelFactory m_Factory;
    std::shared_ptr<FadeLayer> m_Fade;
    std::shared_ptr<NotificationLayer> m_Notifications;
    int m_Loads = 0;
};

class EditZebShopFixture : public testing::Test {
protected:
    static constexpr const char* kBareSelectLayout = "edit_zeb_test_select_bare";

    static void SetUpTestSuite()
    {
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    }
    static void TearDownTestSuite() { VFS::GetVFS()->Clear(); }

    // Layouts written in code, each registered once while a test runs: a
    // bare shop widget where the content has none of its own yet, and a
    // selection without its list; the bare shop widget draws nothing over the
    // stage.
    static void RegisterTestLayouts()
    {
        scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
        if (cache->GetLayoutData(CString("maz_salon")) && cache->GetLayoutData(CString(kBareSelectLayout)))
            return;
        scene2d_new::layouts::LayoutTestLayouts db;
        if (!cache->GetLayoutData(CString("maz_salon"))) {
            serialization::Object layout = db.AddLayout("maz_salon");
            layout.Set("widget_class", "MAZWidgetSalon");
            db.AddClip(layout, "TRANSITION_IN", 30.0f, 0, 4);
            db.AddClip(layout, "TRANSITION_OUT", 30.0f, 5, 9);
            db.AddEntity(layout, "FACE", db.MakeFillRect()).Set("visible", false);
        }
        serialization::Object bare = db.AddLayout(kBareSelectLayout);
        bare.Set("widget_class", "MAZWidgetSelectZeb");
        db.AddEntity(bare, "FACE", db.MakeFillRect()).Set("visible", true);
        // The folder of layouts written in code is mounted once per process;
        // a suite's clearing of the file namespace may have taken it away.
        const CString path = scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "edit_zeb_shop_test.sb");
        if (!VFS::GetVFS()->OpenInputStream(path))
            VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), scene2d_new::layouts::LayoutTestFolder(),
                                 "/layouttest");
        cache->LoadLayouts(path, false);
    }

    void SetUp() override
    {
        RegisterTestLayouts();
        // The household's Zebs are told apart by their published object types.
        m_PreviousObjects = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/published/data/objects.sb"));
        ObjectFactory::m_Instance = m_Objects.get();
        m_Stack.SetSize(480, 320);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Save->CacheBuildingUnlocks();
        m_Engine.SetSaveGame(m_Save);
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
    }
    void TearDown() override
    {
        m_Stack.Clear();
        m_Engine.SetSaveGame(nullptr);
        ObjectFactory::m_Instance = m_PreviousObjects;
    }

    // The household's Zeb of that id, given that age and sex.
    std::shared_ptr<ZebRecord> Zeb(const char* id, const Symbol& age, const Symbol& sex = MAZDescription::SexFemale)
    {
        std::shared_ptr<ZebRecord> zeb = m_Save->GetZebRecord(Symbol(id));
        if (!zeb)
            return zeb;
        MAZDescription record = zeb->GetMAZDescription(MAZDescription::Default);
        record.m_Age = age;
        record.m_Sex = sex;
        zeb->SetMAZDescription(record, MAZDescription::Default);
        return zeb;
    }

    // A shop in the stack, set up by its insertion.
    std::shared_ptr<MAZSalonLayer> Open(const char* shop)
    {
        auto salon = std::make_shared<MAZSalonLayer>(Symbol(shop), m_Save);
        m_Stack.InsertBelow(m_Application.m_Notifications, salon);
        return salon;
    }

    // Updates until `done` holds, at most `frames` times.
    template <class Done>
    bool UpdateUntil(Done done, int frames = 300)
    {
        for (int frame = 0; frame < frames && !done(); ++frame)
            m_Stack.OnUpdate(Timestep(16));
        return done();
    }

    static bool InputBlocked(const EditZebLayer& screen)
    {
        return screen.GetPointerBlockLayer() && screen.GetPointerBlockLayer()->IsVisible();
    }

    // Whether the stage stands where the background scene's locator is.
    static bool StageAt(const EditZebLayer& screen, const Symbol& locator)
    {
        ::m3g::Node* node = screen.GetLocator(locator);
        ::m3g::Group* stage = screen.GetStageGroup();
        if (!node || !stage)
            return false;
        const auto want = node->CalculateWorldTransform()->GetMatrix().getTranslation();
        const auto have = stage->CalculateWorldTransform()->GetMatrix().getTranslation();
        return want.getX() == have.getX() && want.getY() == have.getY() && want.getZ() == have.getZ();
    }

    ObjectFactory* m_PreviousObjects = nullptr;
    std::unique_ptr<ObjectFactory> m_Objects;
    zorb::RecordingTelemetry m_Telemetry;
    TestAppEngine m_Engine;
    RecordingPortraitManager m_Portraits;
    ShopApplication m_Application;
    LayerStack m_Stack;
    std::shared_ptr<SaveGame> m_Save;
};

} // namespace qf::app::test
