// The screenshot dialog waits for its picture with the buttons, the picture
// and the message hidden, shows them together in the update that finds the
// picture made, saves it to the photo album at once and tells only a failed
// save, keeps its caption to 100 characters, after a photo upload brings the
// picture back from its disc copy, sends the picture with its caption as a
// photo or a tweet and logs only a finished one, and completes the photo
// goals in view when it opens.
#include "social/ui/ScreenshotDialog.h"

#include "RecordingMessageBoxes.h"
#include "RecordingTelemetry.h"
#include "TestAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "network/OnlineAction.h"
#include "network/OnlineManager.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IPhotoAlbum.h"
#include "qf/IThread.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "social/Screenshot.h"
#include "social/ui/ScreenshotTask.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Exercises the dialog on a hand-built node tree, with a flat frame converted by a real task
// thread and with recording doubles for the album, the online manager, the application and the
// game scene. A test hands the dialog a finished task and then calls Setup or OnUpdate itself, so
// it chooses the step in which the picture arrives. Shares and album saves stay open until the
// test calls the callback it recorded. Several doubles install themselves for the whole process
// and withdraw in their destructors, so the order of a test's locals matters.
const char* const kShownWithPicture[] = { "BTN_BACK", "BTN_FACEBOOK", "BTN_TWITTER", "THUMBNAIL", "TEXT_MESSAGE" };

// Builds the children the dialog looks up by identifier, which lets the tests run without a layout
// file. The caption field is left out on purpose of the tree; a test that needs its own appends it
// before Setup.
std::shared_ptr<ScreenshotDialog> DialogWithNodes()
{
    auto dialog = std::make_shared<ScreenshotDialog>(nullptr);
    for (const char* name : { "BTN_BACK", "BTN_FACEBOOK", "BTN_TWITTER" }) {
        auto button = std::make_shared<UIButton>(nullptr);
        button->SetIdentifier(qf::Symbol(name));
        dialog->AppendChild(button);
    }
    auto thumbnail = std::make_shared<Thumbnail>(nullptr);
    thumbnail->SetIdentifier(qf::Symbol("THUMBNAIL"));
    // The tests read the picture's visibility through the thumbnail's GetIcon, so the thumbnail
    // needs this sprite as a child.
    auto icon = std::make_shared<scene2d_new::Sprite>();
    icon->SetIdentifier(qf::Symbol("IMAGE"));
    thumbnail->AppendChild(icon);
    dialog->AppendChild(thumbnail);
    auto message = std::make_shared<scene2d_new::Text>(nullptr);
    message->SetIdentifier(qf::Symbol("TEXT_MESSAGE"));
    dialog->AppendChild(message);
    return dialog;
}

// Returns only when the conversion is done, so the next Setup or OnUpdate is sure to find the
// picture, with no timing left to chance.
std::shared_ptr<ScreenshotTask> FinishedTask()
{
    ScreenshotFrame frame;
    // Four values for each pixel, 480 x 320 x 4 = 614,400 in all, each set to 200.
    frame.pixels.assign(size_t(480) * 320 * 4, 200);
    frame.width = 480;
    frame.height = 320;
    // 512 is the smallest power of two that holds 480, and also the smallest that holds 320, so
    // the texture is square and larger than the picture.
    frame.textureWidth = 512;
    frame.textureHeight = 512;
    auto task = std::make_shared<ScreenshotTask>(std::move(frame), 1.0f);
    EXPECT_TRUE(ScreenshotTask::StartHeld(task));
    // Progress reaches exactly 1.0f in the last step of Run, after the screenshot is stored, so
    // leaving this loop means that it can be fetched.
    while (task->GetProgress() != 1.0f)
        IThread::Sleep(0.001f);
    return task;
}

// Checks all five nodes against the same value, so a node that appears earlier or later than the
// others fails by name. The nodes must exist, as they do in a tree from DialogWithNodes.
void ExpectShown(ScreenshotDialog& dialog, bool shown)
{
    for (const char* name : kShownWithPicture)
        EXPECT_EQ(dialog.GetNode(CString(name))->GetVisible(), shown) << name;
}

// Covers both passes through Setup: the direct call without a picture hides the nodes, and the one
// made by OnUpdate, once a finished task is there, shows them.
TEST(ScreenshotDialog, ItsPictureAndButtonsShowTogetherOnceThePictureIsMade)
{
    const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
    dialog->Setup();
    ExpectShown(*dialog, false);
    // DialogWithNodes adds no INPUT_FIELD, so the field found here is one that GetCastNode made
    // when the lookup came up empty.
    ASSERT_TRUE(dialog->GetCaptionInput());
    EXPECT_EQ(dialog->GetCaptionInput()->GetMaximumLength(), 100);

    dialog->SetScreenshotTask(FinishedTask());
    dialog->OnUpdate(Timestep(16));
    ExpectShown(*dialog, true);
    // Setup lets the task go once it has the picture; this is the state that keeps later updates
    // from running it again.
    EXPECT_FALSE(dialog->GetScreenshotTask());
    ASSERT_TRUE(dialog->GetScreenshot());
    const auto thumbnail = dialog->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    ASSERT_TRUE(thumbnail && thumbnail->GetIcon());
    EXPECT_TRUE(thumbnail->GetIcon()->GetVisible());
}

// Keeps each picture it is given and answers when the test says.
class ScriptedAlbum final : public IPhotoAlbum {
public:
    // Holds the answer back instead of calling it, which leaves the dialog's save future pending
    // until the test invokes the stored callback.
    void SavePicture(const std::shared_ptr<const PlatformImage>& image, Done done) override
    {
        m_Pictures.push_back(image);
        m_Answers.push_back(std::move(done));
    }
    std::vector<std::shared_ptr<const PlatformImage>> m_Pictures;
    std::vector<Done> m_Answers;
};

// Each case walks one save from request to answer: a saved picture opens no box, and a refused one
// opens exactly one.
TEST(ScreenshotDialog, ThePictureGoesToTheAlbumAtOnceAndOnlyAFailedSaveIsTold)
{
    struct Case {
        const char* name;
        bool saved;
        size_t boxes;
    };
    const Case cases[] = { { "saved", true, 0 }, { "refused", false, 1 } };
    for (const Case& c : cases) {
        auto album = std::make_shared<ScriptedAlbum>();
        // Must be in place before the update that finds the picture, because Setup starts the save
        // in that same call.
        IPhotoAlbum::Install(album);
        test::RecordingMessageBoxes boxes;
        const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
        dialog->Setup();
        EXPECT_TRUE(album->m_Pictures.empty()) << c.name << ": no picture yet";
        dialog->SetScreenshotTask(FinishedTask());
        dialog->OnUpdate(Timestep(16));
        ASSERT_EQ(album->m_Pictures.size(), 1u) << c.name;
        // Compares pointers: the album gets the very image the screenshot holds, not a copy of it.
        EXPECT_EQ(album->m_Pictures[0], dialog->GetScreenshot()->GetUIImage()) << c.name;
        // An update while the save is pending must neither open a box nor drop the future.
        dialog->OnUpdate(Timestep(16));
        EXPECT_TRUE(boxes.m_Titles.empty()) << c.name << ": nothing told while the album works";
        ASSERT_TRUE(dialog->GetSaveFuture()) << c.name;

        album->m_Answers[0](c.saved);
        // The first of these updates handles the answer; the other two would show a second box or
        // start a second save if the dialog kept its future or its task.
        for (int frame = 0; frame < 3; ++frame)
            dialog->OnUpdate(Timestep(16));
        // Stops the test on a wrong count, so that the index 0 below is valid in the refused case.
        ASSERT_EQ(boxes.m_Titles.size(), c.boxes) << c.name;
        if (c.boxes > 0) {
            EXPECT_EQ(boxes.m_Titles[0], Symbol("STRING_SAVE_SCREENSHOT_FAILED_HEADER"));
            EXPECT_EQ(boxes.m_Bodies[0], Symbol("STRING_SAVE_SCREENSHOT_FAILED"));
        }
        EXPECT_FALSE(dialog->GetSaveFuture()) << c.name;
        EXPECT_EQ(album->m_Pictures.size(), 1u) << c.name << ": one save a picture";
        // The picture stays to be shared.
        ExpectShown(*dialog, true);
        // The album is shared by the whole process, so it is withdrawn before the next case
        // installs its own.
        IPhotoAlbum::Install(nullptr);
    }
}

// The picture's texture goes while a photo upload runs and comes back from
// the disc copy when the upload ends, however it ended.
TEST(ScreenshotDialog, AfterAnUploadThePictureComesBackFromItsDiscCopy)
{
    const char* root = std::getenv("ZEBTOWN_ROOT");
    // The disc copy needs a real folder: the test requires this variable and mounts the tmp folder
    // beneath it as /tmp.
    ASSERT_TRUE(root);
    // The disc copy's folder alone, whatever the program's earlier tests
    // mounted.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((std::string(root) + "/tmp").c_str()), "/tmp");
    const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
    dialog->SetScreenshotTask(FinishedTask());
    dialog->Setup();
    // Without a disc copy LoadFromDisc would have nothing to restore, so this precondition is
    // checked before the texture is released.
    ASSERT_TRUE(dialog->GetScreenshot() && dialog->GetScreenshot()->IsSavedOnDisc());

    // These two calls are the ones UploadToFacebook makes before it sends, repeated by hand so
    // that no online manager is needed.
    dialog->GetScreenshot()->RemoveFromMemory();
    dialog->SetupScreenshotThumbnail();
    EXPECT_FALSE(dialog->GetScreenshot()->GetTextureImage());
    // A null action counts as a share that did not succeed, which shows that the picture returns
    // even then and before any logging is considered.
    dialog->UploadFinished(Ref<OnlineAction>(), "BTN_FACEBOOK");
    EXPECT_TRUE(dialog->GetScreenshot()->GetTextureImage());
    const auto thumbnail = dialog->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    ASSERT_TRUE(thumbnail && thumbnail->GetIcon());
    EXPECT_TRUE(thumbnail->GetIcon()->GetVisible());
}

// Records the photo uploads and tweets the dialog starts; Twitter can be
// reached as the test says.
class RecordingShares final : public OnlineManager {
public:
    struct Share {
        std::string m_Kind;
        Ref<Screenshot> m_Screenshot;
        std::wstring m_Text;
        std::string m_Link;
        OnlineAction_InteractionMode m_Mode;
        OnlineActionCallback m_Callback;
    };
    // The newest instance becomes the manager the dialog reaches through GetInstance, and the
    // destructor clears it, so only one should live at a time.
    RecordingShares() { OnlineManager::Install(this); }
    ~RecordingShares() override { OnlineManager::Install(nullptr); }
    Ref<OnlineAction> Tweet(const Ref<Screenshot>& screenshot, const std::wstring& text, const std::string& link,
                            const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        m_Shares.push_back({ "tweet", screenshot, text, link, mode, callback });
        // Null is enough here: the dialog ignores the returned action and learns of the end only
        // through the callback recorded above.
        return nullptr;
    }
    Ref<OnlineAction> UploadScreenshot(const Ref<Screenshot>& screenshot, const std::wstring& caption,
                                       const OnlineActionCallback& callback, OnlineAction_InteractionMode mode) override
    {
        // A photo has no link, so that field stays empty; the test checks this to tell the two
        // kinds of share apart.
        m_Shares.push_back({ "photo", screenshot, caption, "", mode, callback });
        return nullptr;
    }
    bool IsTwitterSupported() override { return true; }
    bool IsTwitterAvailable() override { return m_TwitterAvailable; }
    bool m_TwitterAvailable = true;
    std::vector<Share> m_Shares;
};

// An action that ended with the result the test chose.
class EndedShare final : public OnlineAction {
public:
    // State and result are set at once, so the action can go straight to a callback without being
    // run. Its Facebook type also serves the tweet cases, because UploadFinished looks only at the
    // result.
    explicit EndedShare(OnlineAction_Result result) : OnlineAction(OnlineAction_Type_FacebookPost, OnlineAction_LoginType_Facebook)
    {
        SetState(OnlineAction_State_Done);
        SetResult(result);
    }
    void Run() override {}
    void Retry() override {}
};

// Gives the dialog a known Twitter link while registered. Apart from the model factory, which it
// must answer for, everything else is left to the interface's defaults.
class ShareLinkApplication final : public IGameApplication {
public:
    ShareLinkApplication() { RegisterApplication(this); }
    ~ShareLinkApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    CString GetTwitterShareUrl() const override { return CString("http://127.0.0.1:1/share"); }
};

// A game scene that counts the photo-goal checks it is asked for.
class PhotoGoalScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // The dialog's constructor is its only caller in the dialog, so the count equals the number of
    // dialogs opened on this scene.
    void CheckPhotoGoalComplete() override { ++m_PhotoChecks; }
    int m_PhotoChecks = 0;
};

// Needs both a visible icon and a texture in memory, so a thumbnail left standing over a released
// texture does not count as showing the picture. The dialog must already hold a screenshot.
bool ShowsPicture(ScreenshotDialog& dialog)
{
    const auto thumbnail = dialog.GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    return thumbnail && thumbnail->GetIcon() && thumbnail->GetIcon()->GetVisible() &&
           dialog.GetScreenshot()->GetTextureImage();
}

// The player's caption goes with the picture; a Facebook photo empties the
// thumbnail while it is under way and a tweet keeps it; either way the
// picture shows again once the share ends, and only a finished share is
// logged, with the player's level in three digits and the photo also as a
// wall post.
TEST(ScreenshotDialog, ASharedPictureCarriesTheCaptionAndOnlyAFinishedShareIsLogged)
{
    const char* root = std::getenv("ZEBTOWN_ROOT");
    ASSERT_TRUE(root);
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((std::string(root) + "/tmp").c_str()), "/tmp");
    struct Case {
        const char* name;
        const char* button;
        bool twitterAvailable;
        const char* kind; // nullptr: nothing is sent
        OnlineAction_Result result;
        int level;
        bool pictureWhileSharing;
        std::vector<std::string> telemetry;
    };
    // Level 7 shows the zero padding, 007, and 123 shows a level that already fills three digits.
    // A finished photo expects two lines and a finished tweet one; cancelled shares expect none.
    const Case cases[] = {
        { "a finished tweet", "BTN_TWITTER", true, "tweet", OnlineAction_Result_Succeeded, 7, true,
          { "1783 BTN_TWITTER 007" } },
        { "a cancelled tweet", "BTN_TWITTER", true, "tweet", OnlineAction_Result_Cancelled, 7, true, {} },
        { "no Twitter account", "BTN_TWITTER", false, nullptr, OnlineAction_Result_None, 7, true, {} },
        { "a finished photo", "BTN_FACEBOOK", true, "photo", OnlineAction_Result_Succeeded, 123, false,
          { "1783 BTN_FACEBOOK 123", "80062 Wall Photo" } },
        { "a cancelled photo", "BTN_FACEBOOK", true, "photo", OnlineAction_Result_Cancelled, 123, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShareLinkApplication application;
        RecordingShares manager;
        // Set before the click, because the dialog asks for availability at the moment of the
        // press.
        manager.m_TwitterAvailable = c.twitterAvailable;
        TestAppEngine engine;
        auto save = std::make_shared<SaveGame>();
        save->SetMetascoreLevel(c.level);
        // The dialog reads the level from the current save when the share ends, so the save has to
        // stay installed until the callback has run.
        engine.SetSaveGame(save);
        test::RecordingMessageBoxes boxes;
        zorb::RecordingTelemetry telemetry;

        const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
        // The layout's caption field, with the text line it types into.
        auto field = std::make_shared<TextInputWidget>(nullptr);
        field->SetIdentifier(qf::Symbol("INPUT_FIELD"));
        field->AppendChild(std::make_shared<scene2d_new::Text>(nullptr));
        dialog->AppendChild(field);
        dialog->SetScreenshotTask(FinishedTask());
        dialog->Setup();
        ASSERT_TRUE(dialog->GetScreenshot());
        // The same pointer proves that Setup found the appended field and did not make a new one.
        ASSERT_EQ(dialog->GetCaptionInput(), field);
        field->SetText(String(L"Our town at noon"));
        const auto button = dialog->GetCastNodeNoCreate<UIButton>(CString(c.button));
        ASSERT_TRUE(button);
        // Goes through the handler that SetupScreenshot wired, so the button's name, its handler
        // and the upload are tested as one chain.
        button->OnClick();

        if (!c.kind) {
            EXPECT_TRUE(manager.m_Shares.empty());
            // The dialog reports a missing account itself, through a priority box; this is the one
            // case here in which it opens any.
            EXPECT_EQ(boxes.m_PriorityBodies, std::vector<Symbol>{ Symbol("STRING_ONLINE_TWITTER_UNAVAILABLE") });
            EXPECT_TRUE(ShowsPicture(*dialog));
            EXPECT_TRUE(telemetry.Get().empty());
            continue;
        }
        ASSERT_EQ(manager.m_Shares.size(), 1u);
        const RecordingShares::Share& share = manager.m_Shares[0];
        EXPECT_EQ(share.m_Kind, c.kind);
        EXPECT_EQ(share.m_Screenshot, dialog->GetScreenshot());
        EXPECT_EQ(share.m_Text, L"Our town at noon");
        EXPECT_EQ(share.m_Link, std::string(c.kind) == "tweet" ? "http://127.0.0.1:1/share" : "");
        EXPECT_EQ(share.m_Mode, OnlineAction_InteractionMode_Interactive);
        // Checked between the request and its end: false for a photo, whose texture is released
        // before sending, and true for a tweet, which keeps it.
        EXPECT_EQ(ShowsPicture(*dialog), c.pictureWhileSharing);
        EXPECT_TRUE(telemetry.Get().empty()) << "nothing logged before the share ends";

        // Made on the heap because the dialog wraps the action it is handed in a counted Ref.
        Ref<EndedShare> action(new EndedShare(c.result));
        share.m_Callback(*action);
        EXPECT_TRUE(ShowsPicture(*dialog)) << "the picture is back from its disc copy";
        std::vector<std::string> lines;
        // Flattens each event to its type and two values, so a tweet at level 7 reads "1783
        // BTN_TWITTER 007" and compares as plain text.
        for (const zorb::TelemetryEvent& event : telemetry.Get())
            lines.push_back(std::to_string(event.m_EventType) + " " +
                            StringToCString(String(event.m_Value1.c_str())).c_str() + " " +
                            StringToCString(String(event.m_Value2.c_str())).c_str());
        // Compares the whole list, so an extra event or a changed order fails as well as a missing
        // one.
        EXPECT_EQ(lines, c.telemetry);
        EXPECT_TRUE(boxes.m_Titles.empty()) << "the online layer tells failures, not the dialog";
    }
}

TEST(ScreenshotDialog, OpeningItChecksThePhotoGoalsInViewOnce)
{
    PhotoGoalScene scene;
    TestAppEngine engine;
    // The scene must be set before the dialog is built, because the check is made in the dialog's
    // constructor and nowhere later.
    engine.SetSceneGame(&scene);
    const std::shared_ptr<ScreenshotDialog> dialog = DialogWithNodes();
    EXPECT_EQ(scene.m_PhotoChecks, 1);
    dialog->Setup();
    dialog->SetScreenshotTask(FinishedTask());
    // The first update takes the picture and the others run with it on show, so a check made in
    // either state would raise the count.
    for (int frame = 0; frame < 3; ++frame)
        dialog->OnUpdate(Timestep(16));
    ASSERT_TRUE(dialog->GetScreenshot());
    EXPECT_EQ(scene.m_PhotoChecks, 1) << "waiting for and showing the picture checks no more";
}

} // namespace
} // namespace qf::app
