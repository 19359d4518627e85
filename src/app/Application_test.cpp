// The game application's start-up and life cycle: the device tier, the mount
// table by tier and locale, ending the process when the game cannot go on,
// activation, the platform SDK's events and the model factory's hand-over to
// the ticks. Each test that makes the platform object runs in a process of
// its own, as the platform reads its settings once.
#include "app/Application.h"
#include "app/ProcessEnd.h"
#include "app/Tier.h"

#include "NullPlatformDelegate.h"
#include "TestProcess.h"
#include "gamecenter/GameCenter.h"
#include "twitter/Twitter.h"
#include "TestSupport.h"
#include "qf/IFileSystem.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/Event.h"
#include "qf/layer/Layer.h"
#include "qf/layer/LayerStack.h"
#include "qf/locale/Locale.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::CString;
using qf::String;

// The platform's message boxes, as the player would have seen them.
struct ShownMessage {
    String m_Message;
    std::vector<String> m_Buttons;
};
// Guards s_Shown. Boxes are shown from message threads while the test thread polls the list, so
// RecordMessageBox and ShownMessages both take this lock.
std::mutex s_ShownMutex;
std::vector<ShownMessage> s_Shown;

// Stands in for the player. It notes the text and the buttons and answers 0 at once, also for a
// box that has no buttons, so nothing waits for a tap.
int32_t RecordMessageBox(const String& message, const std::vector<String>& buttons)
{
    std::lock_guard<std::mutex> hold(s_ShownMutex);
    s_Shown.push_back({ message, buttons });
    return 0;
}

// Returns a copy made under the lock, so a test can index it freely while another box is being
// added. A copy does not grow: to see a later box the test has to call this again.
std::vector<ShownMessage> ShownMessages()
{
    std::lock_guard<std::mutex> hold(s_ShownMutex);
    return s_Shown;
}

// Message boxes reach the recorder instead of the log.
void RecordMessageBoxes()
{
    qf::PlatformSettings::Get().m_Headless = false;
    qf::PlatformSettings::Get().m_ShowMessageBox = &RecordMessageBox;
}

// The statuses the process was asked to end with, in order. Just the child processes append to it,
// so each test case starts with an empty list and can compare the whole of it.
std::vector<int> s_EndStatuses;

// Returns to its caller instead of ending the process, so the code after the request to end still
// gets its turn. That is why tests using this hook also check that the later steps of a start-up
// or an activation did not happen.
void RecordEnd(int status)
{
    s_EndStatuses.push_back(status);
}

// Makes the parent folders first, as an output stream does not create them. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before the caller
// goes on to make the platform.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Reads a file through the mount table, so the text returned tells which mounted folder won. A
// path that cannot be opened gives "(none)", which differs from the empty string of an empty file.
std::string ReadVirtual(const CString& path)
{
    std::unique_ptr<qf::IInputStream> in = qf::VFS::GetVFS()->OpenInputStream(path);
    if (!in)
        return "(none)";
    // One read of at most 64 bytes is enough here: the longest text the mount test writes,
    // "published-loose", has 15. The resize below cuts the unused zero bytes off, and turns a
    // failed read with a negative count into an empty string.
    std::string text(64, '\0');
    const int read = in->Read(text.data(), int(text.size()));
    text.resize(size_t(read > 0 ? read : 0));
    return text;
}

// Polls `condition` until it holds; false after half a minute.
template <class Condition>
bool WaitUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // waiting. It runs again on every turn, which lets callers pump the main-thread queue inside
    // it.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The application as the tests drive it: its game-thread queue is flushed
// by the test, as the run loop would at its next tick.
class ApplicationUnderTest : public qf::app::Application {
public:
    void FlushGameThreadQueue() { m_FutureQueue.Flush(); }
};

// One model identifier per device type, 0 to 14.
const char* const kDeviceModels[] = {
    "iPhone1,1", "iPod1,1", "iPhone1,2", "iPod2,1", "iPhone2,1", "iPod3,1", "iPad1,1", "iPad2,5",
    "iPhone3,1", "iPhone4,1", "iPhone5,2", "iPod4,1", "iPod5,1", "iPad3,1", "iPad3,4",
};

// Each row's type serves twice: as the index of its model in kDeviceModels and as the type the
// platform must report for that model. A row added here needs its model at the same index there.
TEST(Tier, EachDeviceTypeChoosesItsFoldersAndLimits)
{
    struct Case {
        int m_Type;
        // Compared in order as well as content, since a later folder overlays an earlier one. The
        // tall phones list "iphone" before "iphone5", and the mount test below shows "iphone5"
        // winning for a file that both hold.
        std::vector<CString> m_Folders;
        bool m_Supported;
        int m_MaxZebs;
        bool m_PoolShader;
        bool m_TextureSoftLimit;
        bool m_IPadZoom;
    };
    const std::vector<CString> phone { "iphone" };
    const std::vector<CString> tall { "iphone", "iphone5" };
    // Empty on purpose: tablets overlay nothing and read the plain published folder, as the
    // iPad3,4 case of the mount test confirms.
    const std::vector<CString> tablet;
    // The limits do not follow from one another, so each has its own column. Type 8 has both the
    // pool shader and the soft limit, type 7 has the shader without the limit, and type 11 has the
    // limit without the shader although it loads 10 Zebs like the other two.
    const Case cases[] = {
        { 0, phone, false, 6, false, true, false },   { 1, phone, false, 6, false, true, false },
        { 2, phone, false, 6, false, true, false },   { 3, phone, false, 6, false, true, false },
        { 4, phone, true, 6, false, true, false },    { 5, phone, true, 6, false, true, false },
        { 6, tablet, true, 10, false, true, true },   { 7, tablet, true, 10, true, false, true },
        { 8, phone, true, 10, true, true, false },    { 9, phone, true, 10, true, false, false },
        { 10, tall, true, 10, true, false, false },   { 11, phone, true, 10, false, true, false },
        { 12, tall, true, 10, true, false, false },   { 13, tablet, true, 10, true, false, true },
        { 14, tablet, true, 10, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kDeviceModels[c.m_Type]);
        zt::RunInChildProcess([&] {
            qf::PlatformSettings::Get().m_ModelIdentifier = kDeviceModels[c.m_Type];
            // Checked before the tier is made. The tier takes no argument and follows the
            // platform's device, so a model mapped to the wrong type would make all the
            // expectations below speak of another device.
            ASSERT_EQ(int(qf::Platform::GetPlatform()->GetTargetDeviceType()), c.m_Type);
            const qf::app::Tier tier;
            EXPECT_EQ(tier.GetFolders(), c.m_Folders);
            EXPECT_EQ(tier.IsSupported(), c.m_Supported);
            EXPECT_EQ(tier.GetMaxZebsLoaded(), c.m_MaxZebs);
            EXPECT_EQ(tier.UsePoolShader(), c.m_PoolShader);
            EXPECT_EQ(tier.UsesTextureSoftLimit(), c.m_TextureSoftLimit);
            EXPECT_EQ(tier.UseIPadZoomLevels(), c.m_IPadZoom);
        });
    }
}

// Another game application, registered in the live one's place.
class OtherGameApplication final : public qf::app::IGameApplication {
public:
    // No factory is needed: the registration test cares about which object is registered and asks
    // nothing of it.
    qf::app::MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
};

TEST(ApplicationRegistration, TheLiveClassFollowsEveryRegistrationAndEndsWithItsApplication)
{
    zt::RunInChildProcess([] {
        using qf::app::Application;
        EXPECT_EQ(Application::Get(), nullptr);
        // An array of unsigned char from plain new is aligned for default-aligned types. Placing
        // an Application in it is valid as long as the class asks for no stricter alignment, so a
        // stricter member would stop the build here.
        static_assert(alignof(Application) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        // The storage is owned as bytes, so releasing it frees memory and runs no Application
        // destructor. This lets the test destroy the application by hand and build another object
        // in the same place while the memory stays valid.
        const std::unique_ptr<unsigned char[]> place(new unsigned char[sizeof(Application)]);
        Application* application = new (place.get()) Application();
        EXPECT_EQ(Application::Get(), application);

        OtherGameApplication other;
        // Registering replaces the current entry without a deregistration first. Get must then
        // give null rather than the Application that is still alive but no longer registered.
        qf::app::RegisterApplication(&other);
        EXPECT_EQ(Application::Get(), nullptr);
        qf::app::RegisterApplication(application);
        EXPECT_EQ(Application::Get(), application);
        qf::app::DeregisterApplication(application);
        EXPECT_EQ(Application::Get(), nullptr);
        // Registered once more so that the destructor below meets a live registration. Without
        // this line the null after it would come from the deregistration above and prove nothing
        // about destruction.
        qf::app::RegisterApplication(application);

        // Another application made where the gone one's registered part was
        // is not taken for it.
        unsigned char* const registeredPart =
            reinterpret_cast<unsigned char*>(static_cast<qf::app::IGameApplication*>(application));
        application->~Application();
        EXPECT_EQ(Application::Get(), nullptr);
        auto* successor = new (registeredPart) OtherGameApplication();
        qf::app::RegisterApplication(successor);
        // Confirms that the successor is registered at the very address the old application used.
        // Only then does the null from Get on the next line show that an equal address is not
        // enough to be taken for the live Application.
        EXPECT_EQ(qf::app::GetApplication(), static_cast<void*>(registeredPart));
        EXPECT_EQ(Application::Get(), nullptr);
        // Deregistered before it is destroyed, so the registry does not keep a pointer to a dead
        // object. The destructor is called by hand because the object was placed in storage that
        // the byte array owns.
        qf::app::DeregisterApplication(successor);
        successor->~OtherGameApplication();
    });
}

TEST(ApplicationMounts, LaterMountsOverlayByTierAndLocaleFromAFirstStartWithoutALocale)
{
    struct Case {
        const char* m_Model;
        // The copy read of a file in published and both tier folders.
        const char* m_Common;
        // Of a file in published, the "iphone5" folder and the strings.
        const char* m_Strings;
        // Of a loose texture in published and the "iphone" folder.
        const char* m_Loose;
    };
    const Case cases[] = {
        { "iPad3,4", "published", "strings", "published-loose" },
        { "iPhone3,1", "iphone", "strings", "iphone-loose" },
        { "iPhone5,2", "iphone5", "strings", "iphone-loose" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Model);
        zt::RunInChildProcess([&] {
            const std::filesystem::path resources = zt::MakeTempDir("resources");
            // The same name is written to three folders, each copy holding its folder's name. An
            // iPhone5,2 mounts published, then "iphone", then "iphone5", and so reads "iphone5";
            // an iPhone3,1 stops at "iphone".
            WriteFile(resources / "published/common.txt", "published");
            WriteFile(resources / "published_iphone/common.txt", "iphone");
            WriteFile(resources / "published_iphone5/common.txt", "iphone5");
            WriteFile(resources / "published/strings.txt", "published");
            WriteFile(resources / "published_iphone5/strings.txt", "iphone5");
            // Without a locale table the built-in locale is made current:
            // its strings folder "ENG_US", its identifier "default".
            WriteFile(resources / "published/strings/ENG_US/strings.txt", "strings");
            // There is no such file in the "iphone5" folder, so an iPhone5,2 falls back to the
            // "iphone" copy. This shows that a tall phone keeps the general phone overlay beneath
            // its own.
            WriteFile(resources / "published/textures_loose/loose.txt", "published-loose");
            WriteFile(resources / "published_iphone/textures_loose/loose.txt", "iphone-loose");
            // Loose and uncompressed textures are both seen under "/published/textures". With one
            // name in both folders, the uncompressed copy must win on every tier.
            WriteFile(resources / "published/textures_loose/texture.txt", "loose");
            WriteFile(resources / "published/textures_uncompressed/texture.txt", "uncompressed");
            // The locale's identifier is part of the real path but not of the virtual one, so game
            // code can ask for "localized/pack.txt" whatever the language.
            WriteFile(resources / "published/texturepacks_ui/localized/default/pack.txt", "localised");
            qf::PlatformSettings::Get().m_ResourcePath = resources.string().c_str();
            qf::PlatformSettings::Get().m_ModelIdentifier = c.m_Model;
            qf::Platform::GetPlatform();
            // Proves the starting point of the test: no locale is current until SetupVFSMounts
            // runs, so the strings and localised packs found below depend on that call making the
            // built-in one current.
            ASSERT_EQ(qf::Locale::GetLocale(), nullptr);

            qf::app::Application application;
            application.SetupVFSMounts();
            EXPECT_EQ(ReadVirtual("/published/common.txt"), c.m_Common);
            EXPECT_EQ(ReadVirtual("/published/strings.txt"), c.m_Strings);
            EXPECT_EQ(ReadVirtual("/published/textures/loose.txt"), c.m_Loose);
            EXPECT_EQ(ReadVirtual("/published/textures/texture.txt"), "uncompressed");
            EXPECT_EQ(ReadVirtual("/published/texturepacks_ui/localized/pack.txt"), "localised");

            // The writable folders are the documents' own.
            std::unique_ptr<qf::IOutputStream> out = qf::VFS::GetVFS()->OpenOutputStream("/settings/probe");
            ASSERT_NE(out, nullptr);
            // Destroys the stream, and with it closes the file, before the folder on disk is
            // looked at.
            out.reset();
            const std::filesystem::path documents = qf::Platform::GetPlatform()->GetDocumentPath().c_str();
            EXPECT_TRUE(std::filesystem::exists(documents / "settings/probe"));
        });
    }
}

// The platform reads the published content of this build.
void UsePublishedContent()
{
    qf::PlatformSettings::Get().m_ResourcePath =
        std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
}

// Looks a text up as the game does, so the expectations follow the published strings instead of
// repeating their wording.
String Localized(const char* id)
{
    return qf::app::StringHelper::GetInstance().GetLocalizedString(qf::Symbol(id));
}

TEST(ApplicationLifeCycle, ActivationWithFourMiBFreeEndsWithoutGoingOnAndFiveGoesOn)
{
    struct Case {
        int64_t m_FreeMiB;
        bool m_Ends;
    };
    // The cases sit on both sides of the limit: 4 MiB free ends the game and 5 lets it go on. The
    // 0 checks that a full disk counts as a real value and is not taken for an override that was
    // never set.
    for (const Case c : { Case { 4, true }, Case { 5, false }, Case { 0, true } }) {
        SCOPED_TRACE(c.m_FreeMiB);
        zt::RunInChildProcess([&] {
            UsePublishedContent();
            RecordMessageBoxes();
            qf::app::SetProcessEndHook(&RecordEnd);
            qf::Platform::GetPlatform();
            qf::app::Application application;
            application.SetupVFSMounts();
            // The flag starts set; reading it clears it.
            EXPECT_TRUE(application.HasAppBeenActivated());
            // Also prepares the checks below. With the flag now clear, a set flag after OnActivate
            // can only come from that activation.
            EXPECT_FALSE(application.HasAppBeenActivated());

            // Set after the platform was made and still obeyed, unlike the settings that the
            // platform reads once. Setting it this late also keeps it from affecting the
            // construction and the mounts.
            qf::PlatformSettings::Get().StoreFreeSpaceOverride(c.m_FreeMiB);
            application.OnActivate();
            if (c.m_Ends) {
                EXPECT_EQ(s_EndStatuses, std::vector<int> { 1 });
                const std::vector<ShownMessage> shown = ShownMessages();
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_EQ(shown[0].m_Message, Localized("STRING_LOWMEMORYSAVE"));
                EXPECT_EQ(shown[0].m_Buttons, std::vector<String> { Localized("STRING_OKAY") });
                // The recording hook returned into OnActivate, so a flag that is still clear shows
                // that activation stopped at the space check.
                EXPECT_FALSE(application.PeekAppHasBeenActivated());
            } else {
                EXPECT_TRUE(s_EndStatuses.empty());
                EXPECT_TRUE(ShownMessages().empty());
                // Peeking never clears; reading does.
                EXPECT_TRUE(application.PeekAppHasBeenActivated());
                EXPECT_TRUE(application.PeekAppHasBeenActivated());
                EXPECT_TRUE(application.HasAppBeenActivated());
                EXPECT_FALSE(application.PeekAppHasBeenActivated());
            }
        });
    }
}

TEST(ApplicationLifeCycle, WithoutAHookTheEndIsAPlainExitWithAFailingStatus)
{
    // In this style the test binary is started again for the child, which avoids forking a process
    // that may already have threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No hook is set, so the process really ends. The status must be 1 and the message must appear
    // on the error stream, because here the box is not sent to the recorder. If activation
    // returned, the exit with 0 would fail the test.
    EXPECT_EXIT(
        {
            UsePublishedContent();
            qf::Platform::GetPlatform();
            qf::app::Application application;
            application.SetupVFSMounts();
            qf::PlatformSettings::Get().StoreFreeSpaceOverride(4);
            application.OnActivate();
            // Not reached: the activation ended the process.
            std::exit(0);
        },
        testing::ExitedWithCode(1), "STRING_LOWMEMORYSAVE");
}

TEST(ApplicationLifeCycle, AnUnsupportedDeviceIsToldSoAndEnds)
{
    zt::RunInChildProcess([] {
        UsePublishedContent();
        RecordMessageBoxes();
        qf::app::SetProcessEndHook(&RecordEnd);
        // This model is type 3 in the tier table above, one of the four that are not supported.
        qf::PlatformSettings::Get().m_ModelIdentifier = "iPod2,1";
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.PreInit();
        EXPECT_EQ(s_EndStatuses, std::vector<int> { 1 });
        const std::vector<ShownMessage> shown = ShownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].m_Message, Localized("STRING_NOT_SUPPORTED"));
        EXPECT_EQ(shown[0].m_Buttons, std::vector<String> { Localized("STRING_OKAY") });
        // Nothing after the check ran.
        EXPECT_EQ(application.GetLayoutFactory(), nullptr);
    });
}

TEST(ApplicationLifeCycle, MissingInterfacePacksAreEachNamedBeforeTheEnd)
{
    zt::RunInChildProcess([] {
        const std::filesystem::path resources = zt::MakeTempDir("resources");
        // Gives the published folder something to hold, so the folder exists and just the packs
        // are missing.
        WriteFile(resources / "published/readme.txt", "no packs here");
        qf::PlatformSettings::Get().m_ResourcePath = resources.string().c_str();
        qf::app::SetProcessEndHook(&RecordEnd);
        qf::Platform::GetPlatform();
        qf::app::Application application;
        // Begins right before PreInit and finishes right after it, so the names searched for below
        // come from that call alone.
        zt::StderrCapture capture;
        application.PreInit();
        const std::string log = capture.Finish();
        // One status for four missing packs: the start-up goes through the whole list and reports
        // each before it asks for the end once.
        EXPECT_EQ(s_EndStatuses, std::vector<int> { 1 });
        for (const char* pack : { "ui_localized.m3g", "ui_bg_loading.m3g", "common.m3g", "alphamask.m3g" })
            EXPECT_NE(log.find(pack), std::string::npos) << pack;
        EXPECT_EQ(application.GetLayoutFactory(), nullptr);
    });
}

TEST(ApplicationLifeCycle, WithThePublishedContentTheStartUpPreparesTheInterface)
{
    zt::RunInChildProcess([] {
        UsePublishedContent();
        qf::app::SetProcessEndHook(&RecordEnd);
        qf::Platform::GetPlatform();
        // Asked before the application exists, so that the true after its construction can be put
        // down to the constructor.
        EXPECT_FALSE(qf::twitter::IsInitialized());
        qf::app::Application application;
        // The social modules started with the application.
        EXPECT_TRUE(qf::twitter::IsInitialized());
        EXPECT_TRUE(qf::gamecenter::IsInitialized());
        EXPECT_FALSE(qf::gamecenter::GetSignInNow());
        // With the modules' delegates in place, one more still finds a slot.
        struct Probe : zt::NullPlatformDelegate {
            void OnMusicPlayerStateChange() override { ++m_Calls; }
            int m_Calls = 0;
        } probe;
        qf::Platform::GetPlatform()->AddPlatformDelegate(&probe);
        qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnMusicPlayerStateChange);
        // Exactly one call: 0 would mean the delegate found no slot, and 2 that it was registered
        // or told twice.
        EXPECT_EQ(probe.m_Calls, 1);
        // The probe is a local object known to the platform by its address, so it has to be
        // removed before it goes out of scope.
        qf::Platform::GetPlatform()->RemovePlatformDelegate(&probe);
        application.PreInit();
        // The hook would return rather than exit, so this empty list is what shows that PreInit
        // never asked for the end.
        EXPECT_TRUE(s_EndStatuses.empty());
        EXPECT_NE(application.GetLayoutFactory(), nullptr);
        EXPECT_NE(application.GetObjectCache(), nullptr);
        EXPECT_TRUE(application.GetTier().IsSupported());
    });
}

TEST(ApplicationLifeCycle, SdkEventsWaitForTheGameThreadAndOnlyUpdatesShowABox)
{
    zt::RunInChildProcess([] {
        UsePublishedContent();
        RecordMessageBoxes();
        qf::Platform::GetPlatform();
        ApplicationUnderTest application;
        application.SetupVFSMounts();

        // 57 is handled and shows nothing; 58 is not one of the game's.
        for (int32_t event : { 57, 58, 61 })
            application.OnZORBEvent(event, 0, nullptr);
        // Pumped before the game thread's queue is flushed, so a box already waiting for the main
        // thread would show up in the check below.
        qf::Platform::PumpMainThreadQueue();
        EXPECT_TRUE(ShownMessages().empty()) << "shown before the game thread handled it";

        application.FlushGameThreadQueue();
        // One flush handles the events, but the box comes from a message thread that needs the
        // main thread. The queue is therefore pumped on each poll instead of once.
        ASSERT_TRUE(WaitUntil([] {
            qf::Platform::PumpMainThreadQueue();
            return !ShownMessages().empty();
        }));
        std::vector<ShownMessage> shown = ShownMessages();
        // Three events went in and one box came out, so neither 57 nor 58 showed anything.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].m_Message, Localized("STRING_UPDATE_REQUIRED"));
        // The required update cannot be dismissed.
        EXPECT_TRUE(shown[0].m_Buttons.empty());

        application.OnZORBEvent(60, 0, nullptr);
        application.FlushGameThreadQueue();
        ASSERT_TRUE(WaitUntil([] {
            qf::Platform::PumpMainThreadQueue();
            // The recorder keeps the earlier box, so the new one is the second entry and is read
            // at index 1 from a fresh copy.
            return ShownMessages().size() == 2;
        }));
        shown = ShownMessages();
        EXPECT_EQ(shown[1].m_Message, Localized("STRING_UPDATE_AVAILABLE"));
        EXPECT_EQ(shown[1].m_Buttons, std::vector<String> { Localized("STRING_OKAY") });
        // The message threads tell the platform's listeners, this application
        // among them, that their boxes closed: they finish before it goes.
        ASSERT_TRUE(WaitUntil([] {
            qf::Platform::PumpMainThreadQueue();
            return !qf::Platform::GetPlatform()->IsShowingMessage();
        }));
    });
}

TEST(ApplicationLifeCycle, TicksUpdateTheModelFactoryOnlyOnceItIsPublishedFilled)
{
    zt::RunInChildProcess([] {
        UsePublishedContent();
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.SetupVFSMounts();
        EXPECT_EQ(application.GetTickedMAZModelFactory(), nullptr);

        // The loading thread fills the factory and publishes it while the
        // ticks keep asking for it.
        std::atomic<bool> filledWhenSeen { true };
        // The order inside is the rule under test: fill first, publish second. Were it reversed, a
        // tick could receive a factory whose databases are not there yet.
        std::thread loading([&] {
            application.GetMAZModelFactory()->AddDatabases();
            application.PublishMAZModelFactory();
        });
        std::vector<std::thread> ticks;
        for (int i = 0; i < 3; ++i) {
            ticks.emplace_back([&] {
                qf::app::MAZModelFactory* factory = nullptr;
                // Null means not published yet, so a tick simply asks again. The first pointer it
                // gets is checked at once, while a factory published too early would still be
                // unfilled.
                while (!(factory = application.GetTickedMAZModelFactory()))
                    std::this_thread::yield();
                if (!factory->HasDatabases())
                    filledWhenSeen = false;
            });
        }
        // The ticks leave their loops once the factory is published, so they can end after this
        // join. All the threads use the application by reference and must be joined before it is
        // destroyed.
        loading.join();
        for (std::thread& tick : ticks)
            tick.join();
        EXPECT_TRUE(filledWhenSeen);
        EXPECT_EQ(application.GetTickedMAZModelFactory(), application.GetMAZModelFactory());
    });
}

// A layer that notes the type of every event offered to it.
class EventRecordingLayer : public qf::Layer {
public:
    EventRecordingLayer() : qf::Layer("EventRecordingLayer") {}
    bool OnEvent(const qf::Event& event) override
    {
        // Kept in the order of arrival, which lets the test check the sequence of events as well
        // as their number.
        m_Types.push_back(event.m_Type);
        return false;
    }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& /*renderer*/) override {}
    std::vector<int32_t> m_Types;
};

TEST(ApplicationLifeCycle, ALanguageChangeLocalisesEveryLayerOnceOnTheNextTick)
{
    zt::RunInChildProcess([] {
        UsePublishedContent();
        qf::Platform::GetPlatform();
        qf::app::Application application;
        application.SetupVFSMounts();
        auto layer = std::make_shared<EventRecordingLayer>();
        application.GetLayerStack()->Push(layer);
        application.OnUpdate();
        // Drops whatever the first tick offered, so the list holds just what follows the language
        // change.
        layer->m_Types.clear();

        application.SetLocaleRefreshPending();
        application.OnUpdate();
        // The second tick must add nothing: if the pending mark were not cleared by the first,
        // both events would appear twice.
        application.OnUpdate();
        // Ticks may offer other events too, so the two of interest are picked out with their order
        // kept. The comparison then requires the localisation first, the texture pack change
        // second, and one of each.
        std::vector<int32_t> refresh;
        for (int32_t type : layer->m_Types) {
            if (type == qf::EventLocalizeLayout || type == qf::EventTexturePackChangedLayout)
                refresh.push_back(type);
        }
        EXPECT_EQ(refresh, (std::vector<int32_t> { qf::EventLocalizeLayout, qf::EventTexturePackChangedLayout }));
    });
}

} // namespace
