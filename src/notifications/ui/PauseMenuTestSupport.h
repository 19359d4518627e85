// Test support for the pause menu and its pages: their layouts written in
// code (pages with a 0.2 s clip in and out, the option widgets), a game
// application that makes them with the pages' widget classes and records
// what the pages ask of it, message boxes that keep their answers, a web view
// that records its address, and the settings on a temporary folder.
#pragma once

#include "TestAppEngine.h"
#include "TestStringTable.h"
#include "TestSupport.h"
#include "game/IGameApplication.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/AppSettings.h"
#include "notifications/ui/MainMenuAboutWidget.h"
#include "notifications/ui/MainMenuOptions.h"
#include "notifications/ui/MainMenuTutorialWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/OptionList.h"
#include "notifications/ui/OptionSlider.h"
#include "notifications/ui/UsageSharingWidget.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IWebView.h"
#include "qf/VFS.h"
#include "qf/locale/Locale.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

// The database written to a new folder, which is then mounted at a point of
// its own: a test before may have emptied the file system, and a folder is
// read as it was when it was mounted.
inline CString SaveInAFolderOfItsOwn(serialization::Database& database, const std::string& name)
{
    static int s_Count = 0;
    const std::string folder = zt::MakeTempDir("pause-menu-data");
    zt::WriteFile(folder + "/" + name, scene2d_new::layouts::LayoutTestImage(database));
    const std::string point = "/pausemenutest" + std::to_string(++s_Count);
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), point.c_str());
    return CString((point + "/" + name).c_str());
}

// The pages' layouts and the option widgets', and their texts, registered
// anew each time: other tests of the process load layouts and tables of their
// own in place of these.
inline void RegisterPauseMenuTestLayouts()
{
    // The string helper made first: its making starts the layouts afresh.
    StringHelper::GetInstance();
    {
        scene2d_new::layouts::LayoutTestLayouts db;
        const auto shown = [&db](serialization::Object parent, const char* id, const serialization::Object& content) {
            serialization::Object entity = db.AddEntity(parent, id, content);
            entity.Set("visible", true);
            return entity;
        };
        const auto button = [&](serialization::Object parent, const char* id) {
            shown(parent, id, db.MakeSubLayout("test_pause_button"));
        };
        serialization::Object plainButton = db.AddLayout("test_pause_button");
        plainButton.Set("widget_class", "UIButton");
        db.AddClip(plainButton, "ACTIVE", 20.0f, 0, 1);

        serialization::Object bar = db.AddLayout("test_pause_fill");
        bar.Set("widget_class", "ProgressBar");
        db.AddClip(bar, "PROGRESS", 20.0f, 0, 10);

        serialization::Object slider = db.AddLayout("test_option_slider");
        slider.Set("widget_class", "OptionSlider");
        slider.Set("default_size", db.MakeSize(200, 20));
        shown(slider, "FILL", db.MakeSubLayout("test_pause_fill"));
        button(slider, "BTN_MINUS");
        button(slider, "BTN_PLUS");

        serialization::Object list = db.AddLayout("test_option_list");
        list.Set("widget_class", "OptionList");
        list.Set("default_size", db.MakeSize(200, 20));
        shown(list, "TEXT", db.MakeText("", ""));
        button(list, "BTN_DOWN");
        button(list, "BTN_UP");

        serialization::Object content = db.AddLayout("test_page_content");
        content.Set("widget_class", "Auto");
        shown(content, "SCROLL_CHILD", db.MakeText("", "STRING_TEST_PAGE_TEXT"));

        // A page comes in and goes out over 0.2 s each.
        const auto page = [&](const char* name, const char* widgetClass) {
            serialization::Object layout = db.AddLayout(name);
            layout.Set("widget_class", widgetClass);
            db.AddClip(layout, "TRANSITION_IN", 20.0f, 0, 4);
            db.AddClip(layout, "TRANSITION_OUT", 20.0f, 5, 9);
            return layout;
        };
        for (const char* name : {"menu_pause_options", "test_options_without_language"}) {
            serialization::Object options = page(name, "MainMenuOptions");
            shown(options, "OPT_SFX", db.MakeSubLayout("test_option_slider"));
            shown(options, "OPT_MUSIC", db.MakeSubLayout("test_option_slider"));
            if (std::string(name) == "menu_pause_options")
                shown(options, "OPT_LANGUAGE", db.MakeSubLayout("test_option_list"));
            shown(options, "OPT_TUTORIALS", db.MakeSubLayout("test_option_list"));
            shown(options, "OPT_AUTO_SAVE", db.MakeSubLayout("test_option_list"));
            button(options, "BTN_RESET");
            button(options, "BTN_BACK");
        }
        serialization::Object root = page("menu_pause_main", "Auto");
        for (const char* name : {"BTN_CLOUDSAVE", "BTN_RESUME", "BTN_OPTIONS", "BTN_HELP", "INFO", "BTN_LOGIN"})
            button(root, name);
        shown(root, "MG", db.MakeText("", ""));
        serialization::Object info = page("menu_fe_info", "Auto");
        for (const char* name : {"ABOUT", "HELP", "EULA", "PRIVACYPOLICY", "TERMSOFSERVICE", "USAGESHARING",
                                 "RESTOREPURCHASES", "BTN_BACK"})
            button(info, name);
        for (const auto& [name, widgetClass] : {std::pair{"menu_fe_about", "MainMenuAbout"},
                                                std::pair{"menu_fe_tutorial", "MainMenuTutorial"}}) {
            serialization::Object text = page(name, widgetClass);
            button(text, "BTN_BACK");
            button(text, "BTN_RETURN");
            shown(text, "CONTENT", db.MakeSubLayout("test_page_content"));
        }
        serialization::Object usage = page("menu_fe_usage_sharing", "UsageSharing");
        for (const char* name : {"BTN_BACK", "USAGESHARING_ENABLE", "USAGESHARING_DISABLE"})
            button(usage, name);
        for (const char* name : {"TEXT_ENABLED", "TEXT_DISABLED", "TEXT_UNKNOWN"})
            shown(usage, name, db.MakeText("", ""));
        serialization::Object store = page("store_mtx_purchasecurrency", "MenuMTXCurrency");
        button(store, "BTN_BACK");
        serialization::Object cloud = page("menu_cloudsave", "Auto");
        button(cloud, "BTN_BACK");
        button(cloud, "BTN_RESUME");
        db.AddLayout("element_pause_background").Set("widget_class", "Auto");

        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            SaveInAFolderOfItsOwn(db.GetDatabase(), "pause_menu_layouts.sb"), false);
        LoadTestStringTable({{"STRING_OFF", "Off"},
                             {"STRING_ON", "On"},
                             {"STRING_TEST_PAGE_TEXT", "Page. "},
                             {"STRING_ABOUT_TEXT2", "Version {0}."},
                             {"STRING_HELP_INTRODUCTION_TEXT", "One. "},
                             {"STRING_HELP_INTRODUCTION_TEXT_2", "Two. "},
                             {"STRING_HELP_INTRODUCTION_TEXT_3", "Three."},
                             {"STRING_HELP_INTRODUCTION_TEXT_5", "Never shown."},
                             {"STRING_ABOUT_URL0", "https://127.0.0.1/legal/eula.html"},
                             {"STRING_ABOUT_URL1", "file:///etc/passwd"},
                             {"STRING_ABOUT_URL2", "http://127.0.0.1/legal/terms.html"}},
                            "pause_menu_strings.sb", &SaveInAFolderOfItsOwn);
    }
}

// What the pages ask of the application, in order, and a layout factory that
// knows the pages' and widgets' classes.
class PauseMenuTestApplication final : public IGameApplication {
public:
    PauseMenuTestApplication()
        : m_Factory({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                     {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
                     {"OptionSlider", &UILayoutFactory::CreateWidgetOfType<OptionSlider>},
                     {"OptionList", &UILayoutFactory::CreateWidgetOfType<OptionList>},
                     {"MainMenuOptions", &UILayoutFactory::CreateWidgetOfType<MainMenuOptions>},
                     {"MainMenuAbout", &UILayoutFactory::CreateWidgetOfType<MainMenuAboutWidget>},
                     {"MainMenuTutorial", &UILayoutFactory::CreateWidgetOfType<MainMenuTutorialWidget>},
                     {"UsageSharing", &UILayoutFactory::CreateWidgetOfType<UsageSharingWidget>},
                     {"MenuMTXCurrency", &UILayoutFactory::CreateWidgetOfType<MenuMTXCurrencyWidget>},
                     {"Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget>}})
    {
        RegisterApplication(this);
    }
    ~PauseMenuTestApplication() { DeregisterApplication(this); }
    PauseMenuTestApplication(const PauseMenuTestApplication&) = delete;
    PauseMenuTestApplication& operator=(const PauseMenuTestApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    const std::shared_ptr<FadeLayer>& GetFadeLayer() const override { return m_Fade; }
    bool LoadGame(bool resetData, bool useDownloadedSave) override
    {
        m_Calls.push_back(std::string("load ") + (resetData ? "new" : "saved") +
                          (useDownloadedSave ? " downloaded" : ""));
        return true;
    }
    void SetLocaleRefreshPending() override { m_Calls.push_back("relocalise"); }
    void RestoreMTXPurchases() override { m_Calls.push_back("restore"); }
    void FetchMTXStoreItems() override { m_Calls.push_back("fetch catalogue"); }
    void ShowAccountManager() override { m_Calls.push_back("accounts"); }
    std::shared_ptr<CloudsaveMenu> CreateCloudsaveMenu(MenuPageCallback pageChanged, MenuButtonCallback back,
                                                       MenuButtonCallback resume) override
    {
        m_Calls.push_back("cloud save");
        m_CloudBack = std::move(back);
        m_CloudResume = std::move(resume);
        if (m_CloudPage && pageChanged)
            pageChanged(m_CloudPage);
        // The menu holds the controller without using it: a handle that
        // shares the owner's count shows how long it is held.
        return std::shared_ptr<CloudsaveMenu>(m_CloudOwner, nullptr);
    }

    std::vector<std::string> m_Calls;
    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();
    std::shared_ptr<FadeLayer> m_Fade;
    // What the cloud-save controller hands over, and its handlers.
    std::shared_ptr<MenuWidget> m_CloudPage;
    std::shared_ptr<int> m_CloudOwner = std::make_shared<int>(0);
    MenuButtonCallback m_CloudBack;
    MenuButtonCallback m_CloudResume;

private:
    UILayoutFactory m_Factory;
};

// Yes/no questions whose answers the test gives.
class AnsweringMessageBoxes final : public IMessageBoxes {
public:
    AnsweringMessageBoxes() { Register(this); }
    ~AnsweringMessageBoxes() { Deregister(this); }
    AnsweringMessageBoxes(const AnsweringMessageBoxes&) = delete;
    AnsweringMessageBoxes& operator=(const AnsweringMessageBoxes&) = delete;

    void ShowMessage(const Symbol&, const Symbol&, const Symbol&) override {}
    void ShowMessageText(const Symbol&, const String&, const Symbol&) override {}
    void ShowMessageAtPriority(const Symbol&, const Symbol&, const Symbol&, int32_t) override {}
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override {}
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override {}
    void ShowYesNo(const Symbol& title, const Symbol& body, Handler yes, Handler no, const Symbol&,
                   const Symbol&) override
    {
        m_Titles.push_back(std::string(title.c_str()));
        m_Bodies.push_back(std::string(body.c_str()));
        m_Yes = std::move(yes);
        m_No = std::move(no);
    }
    void ShowAddHouseError(int32_t, Handler) override {}

    // Answers the latest question.
    void Answer(bool yes)
    {
        Handler handler = yes ? std::move(m_Yes) : std::move(m_No);
        m_Yes = nullptr;
        m_No = nullptr;
        if (handler)
            handler(nullptr, 0);
    }

    std::vector<std::string> m_Titles;
    std::vector<std::string> m_Bodies;

private:
    Handler m_Yes;
    Handler m_No;
};

// A web view that keeps its address and is done when the test says so.
class RecordingWebView final : public IWebView {
public:
    void SetURL(const String& url) override { m_URL = url; }
    void SetFile(const CString&) override {}
    bool IsDone() override { return m_Done; }
    ViewHandle GetViewHandle() override { return {}; }
    void SetSize(int, int) override {}
    int GetWidth() override { return 480; }
    int GetHeight() override { return 320; }
    int GetScreenID() override { return 0; }
    void ClearInput() override {}
    IEventListener* GetListener() override { return nullptr; }

    String m_URL;
    bool m_Done = false;

    // Every view made while the factory is installed, oldest first.
    static std::vector<std::shared_ptr<RecordingWebView>>& Made()
    {
        static std::vector<std::shared_ptr<RecordingWebView>> s_Made;
        return s_Made;
    }
    static std::shared_ptr<IWebView> Create()
    {
        Made().push_back(std::make_shared<RecordingWebView>());
        return Made().back();
    }
};

// The settings over a temporary "/var" and the shipped template, and the
// game engine that hands them out.
class PauseMenuSettings {
public:
    PauseMenuSettings()
    {
        // One folder each for the process, mounted again (a mount of the same
        // file system and folder changes nothing) and emptied of the player's
        // file, so that no earlier folder takes the settings' writes.
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        static const std::string s_Var = zt::MakeTempDir("pause-var");
        static const std::string s_Published = [] {
            const std::string published = zt::MakeTempDir("pause-published");
            std::filesystem::create_directories(published + "/data");
            std::filesystem::copy_file(std::string(ZT_PUBLISHED_CONTENT_DIR) + "/data/settings.sb",
                                       published + "/data/settings.sb");
            return published;
        }();
        std::filesystem::remove(s_Var + "/settings.sb");
        VFS::GetVFS()->Mount(s_Files, s_Var.c_str(), "/var");
        VFS::GetVFS()->Mount(s_Files, s_Published.c_str(), "/published");
        m_Settings = std::make_unique<AppSettings>();
        m_Engine.SetSettings(m_Settings.get());
    }

    AppSettings& Get() { return *m_Settings; }
    TestAppEngine& Engine() { return m_Engine; }

private:
    std::unique_ptr<AppSettings> m_Settings;
    TestAppEngine m_Engine;
};

// Two locales, English current, as the locale database gives them.
inline void UseTwoLocales()
{
    serialization::Database database;
    serialization::Array locales = database.GetRoot().GetOrCreateArray(
        "locales", serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
    const char* const records[2][3] = {{"en_US", "en", "English"}, {"fr_FR", "fr", "Français"}};
    for (int i = 0; i < 2; ++i) {
        serialization::Object record = locales.GetOrCreateObject(i);
        record.Set("localeid", records[i][0]);
        record.Set("zorb", records[i][1]);
        record.Set("description", StringFromCString(records[i][2]));
    }
    const std::string folder = zt::MakeTempDir("pause-locales");
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), "/pauselocales");
    database.Save(CString("/pauselocales/locales.sb"));
    Locale::Init("/pauselocales/locales.sb");
    Locale::SetLocaleNonPersistent(Locale::GetLocale("en_US"));
}

} // namespace qf::app::test
