// ScreenshotDialog: waiting for the picture, showing it, its album save, the
// caption field and the two shares, and the flash's opener.
#include "social/ui/ScreenshotDialog.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "network/OnlineAction.h"
#include "network/OnlineManager.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Format.h"
#include "qf/Future.h"
#include "qf/LogBuffer.h"
#include "qf/scene2dnew/Node.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "social/CameraFlashLayer.h"
#include "social/Screenshot.h"
#include "social/TwitterShare.h"
#include "social/ui/ScreenshotTask.h"
#include "symbols/SymbolConstants.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/TextInputWidget.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"
#include "zorb/LogTelemetry.h"

#include <string>

namespace qf::app {

namespace {

// The picture is drawn over whatever alpha the frame read back.
constexpr int kThumbnailBlendingReplace = 68;

// Setup hides these while there is no picture; SetupScreenshot and SetupScreenshotThumbnail show
// them again one by one, so a name added here also needs its SetVisible(true) there.
constexpr const char* kHiddenUntilPicture[] = { "BTN_BACK", "BTN_FACEBOOK", "BTN_TWITTER", "THUMBNAIL",
                                                 "TEXT_MESSAGE" };

std::wstring WideOf(const std::string& text)
{
    return std::wstring(StringFromCString(CString(text.c_str())).c_str());
}

} // namespace

// The picture is started in the initialiser list, so the frame is drawn before the rest of the
// constructor runs. TakeScreenshot can return null, which TaskCompleted treats as not finished.
ScreenshotDialog::ScreenshotDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_SCREENSHOT, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD),
      m_ScreenshotTask(TakeScreenshot())
{
    SetDisplaySound(Symbol(SOUND_UI_MISC_CAMERATAKEPHOTO), false);
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr)
        scene->CheckPhotoGoalComplete();
}

ScreenshotDialog::~ScreenshotDialog() = default;

bool ScreenshotDialog::TaskCompleted() const
{
    // The exact comparison works because the task sets its progress to the literal 1.0f, after it
    // has stored the screenshot. A null task counts as not completed, which is also the state
    // after Setup has taken the picture.
    return m_ScreenshotTask && m_ScreenshotTask->GetProgress() == 1.0f;
}

// Runs more than once: typically first with no picture, which hides the nodes, and again from
// OnUpdate when the task has finished. The null checks on the task, the picture and the caption
// field decide which parts apply each time.
void ScreenshotDialog::Setup()
{
    if (TaskCompleted()) {
        m_Screenshot = m_ScreenshotTask->GetScreenshot();
        // With the task gone TaskCompleted turns false, so OnUpdate stops calling Setup and the
        // album gets the picture once, not once a frame.
        m_ScreenshotTask.reset();
        // Every picture goes to the album at once, without asking.
        if (m_Screenshot)
            m_SaveFuture = m_Screenshot->SaveScreenshotInPhotos();
    }
    if (m_Screenshot) {
        SetupScreenshot();
    } else {
        for (const char* name : kHiddenUntilPicture)
            if (const NodePtr node = GetNode(CString(name)))
                node->SetVisible(false);
    }
    // The field is looked up and configured only on the first pass; the later Setup that brings
    // the picture leaves it as it is.
    if (!m_CaptionInput) {
        m_CaptionInput = GetCastNode<TextInputWidget>(CString("INPUT_FIELD"));
        if (m_CaptionInput) {
            m_CaptionInput->Setup(StringHelper::GetInstance().GetLocalizedString(
                                      Symbol("STRING_ONLINE_PROMPT_SCREENSHOT")),
                                  kCaptionLength);
            m_CaptionInput->m_ShouldShowCallback = [this]() { return ShouldTextInputShow(); };
        }
    }
}

// Setup calls this only when it holds a picture, and the buttons are shown and wired in the same
// pass, so their handlers start with a picture to share.
void ScreenshotDialog::SetupScreenshot()
{
    if (const NodePtr back = GetNode(CString("BTN_BACK")))
        back->SetVisible(true);
    SetMethodForButton("BTN_BACK", [this](const UIButton*, uint32_t) { CloseNotification(); },
                       Symbol(SOUND_UI_MISC_DISMISSTAPPROMPT));
    if (const NodePtr facebook = GetNode(CString("BTN_FACEBOOK")))
        facebook->SetVisible(true);
    SetMethodForButton("BTN_FACEBOOK", [this](const UIButton*, uint32_t) { UploadToFacebook(); },
                       Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    if (const auto message = GetCastNodeNoCreate<scene2d_new::Text>(CString("TEXT_MESSAGE"))) {
        message->SetVisible(true);
        StringHelper::GetInstance().SetTextNodeString(message, Symbol("STRING_ONLINE_UPLOAD_PHOTO"));
    }
    if (const NodePtr twitter = GetNode(CString("BTN_TWITTER")))
        twitter->SetVisible(true);
    SetMethodForButton("BTN_TWITTER", [this](const UIButton*, uint32_t) { UploadToTwitter(); },
                       Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    SetupScreenshotThumbnail();
}

// Used for the first showing, after the texture is released and after it is reloaded. It reads the
// screenshot's texture afresh each time, so the thumbnail follows whatever the screenshot holds at
// that moment, including nothing.
void ScreenshotDialog::SetupScreenshotThumbnail()
{
    const auto thumbnail = GetCastNode<Thumbnail>(CString("THUMBNAIL"));
    if (!thumbnail || !m_Screenshot)
        return;
    thumbnail->SetIcon(m_Screenshot->GetTextureImage());
    thumbnail->SetIconBlending(kThumbnailBlendingReplace);
    thumbnail->SetVisible(true);
    thumbnail->OnEvaluateLayout();
}

void ScreenshotDialog::UploadToFacebook()
{
    if (!m_Screenshot)
        return;
    // The texture memory is free while the upload runs; the disc copy
    // brings the picture back after.
    m_Screenshot->RemoveFromMemory();
    // Has to follow RemoveFromMemory: GetTextureImage is null by then, and that empties the
    // thumbnail while the upload runs.
    SetupScreenshotThumbnail();
    if (m_CaptionInput)
        m_CaptionInput->NotifyNoLongerVisible();
    // The caption is read at the press, so later typing does not change what is posted. Without a
    // field the caption is empty.
    const String caption = m_CaptionInput ? m_CaptionInput->GetText() : String();
    OnlineManager::GetInstance().UploadScreenshot(
        m_Screenshot, std::wstring(caption.c_str()),
        [this, alive = std::weak_ptr<const bool>(m_Alive)](OnlineAction& action) {
            // The lambda holds only a weak pointer to m_Alive, which dies with the dialog, so an
            // action that ends later never touches the captured this. It does not keep the dialog
            // alive.
            if (!alive.expired())
                UploadFinished(Ref<OnlineAction>(&action), "BTN_FACEBOOK");
        },
        OnlineAction_InteractionMode_Interactive);
}

// Unlike the Facebook path this leaves the texture in memory, so the thumbnail stays visible while
// the tweet is under way.
void ScreenshotDialog::UploadToTwitter()
{
    if (!m_Screenshot)
        return;
    if (m_CaptionInput)
        m_CaptionInput->NotifyNoLongerVisible();
    // Asked before anything is sent: without Twitter no action starts, so UploadFinished is not
    // called and nothing is logged.
    if (!OnlineManager::GetInstance().IsTwitterAvailable()) {
        ShowNoTwitterDialog();
        return;
    }
    const String caption = m_CaptionInput ? m_CaptionInput->GetText() : String();
    IGameApplication* application = GetApplication();
    const CString link = application ? application->GetTwitterShareUrl() : CString();
    OnlineManager::GetInstance().Tweet(
        m_Screenshot, std::wstring(caption.c_str()), std::string(link.c_str()),
        [this, alive = std::weak_ptr<const bool>(m_Alive)](OnlineAction& action) {
            if (!alive.expired())
                UploadFinished(Ref<OnlineAction>(&action), "BTN_TWITTER");
        },
        OnlineAction_InteractionMode_Interactive);
}

// Serves both shares. The picture is restored first, whatever the result, because a failed or
// cancelled upload has released the texture just as a finished one has.
void ScreenshotDialog::UploadFinished(const Ref<OnlineAction>& action, const std::string& button)
{
    if (m_Screenshot) {
        m_Screenshot->LoadFromDisc();
        SetupScreenshotThumbnail();
    }
    // A null action counts as one that did not succeed: the picture is back, but nothing is
    // logged.
    if (!action || action->GetResult() != OnlineAction_Result_Succeeded)
        return;
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Pads the level to three digits: 7 becomes 007 and 123 stays 123. Without a save the level is
    // 0, logged as 000.
    const String level = Format(String(L"{0:d3}"), save ? save->GetMetascoreLevel() : 0);
    zorb::LogTelemetry(1783, 15, WideOf(button), 21, std::wstring(level.c_str()));
    // A photo logs this second event as well; a tweet logs only the one above.
    if (button == "BTN_FACEBOOK")
        zorb::LogTelemetry(80062, 15, L"Wall", 15, L"Photo");
}

bool ScreenshotDialog::ShouldTextInputShow() const
{
    IGameApplication* application = GetApplication();
    const NotificationDirector* director =
        application != nullptr ? application->GetNotificationDirector().get() : nullptr;
    // Both conditions matter: the director must be displaying a screenshot notification, and this
    // dialog must have finished its transition, so the field stays away while it slides. With no
    // application or director the answer is false.
    return director != nullptr && director->IsDisplayingNotificationOfType(NOTIFICATION_SCREENSHOT) &&
           m_TransitionState == TRANSITION_STATE_SHOWN;
}

void ScreenshotDialog::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    if (TaskCompleted())
        Setup();
    // For scripted runs, which tap BACK only once it shows and a press can
    // reach it: not while the dialog still slides in, nor while the camera
    // flash above every layer, which takes the presses, is fading.
    if (!m_SaidTakesTaps && m_Screenshot && GetTransitionState() == TRANSITION_STATE_SHOWN &&
        !CameraFlashLayer::IsInstanceCreated()) {
        m_SaidTakesTaps = true;
        log::info.GetStream() << "ScreenshotDialog: the picture takes taps\n";
    }
    // The album answers once; only a failure is told, and the picture can
    // still be shared.
    if (m_SaveFuture && m_SaveFuture->GetState() != FutureStatePending) {
        if (m_SaveFuture->GetState() == FutureStateFailed)
            if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
                boxes->ShowMessage(Symbol("STRING_SAVE_SCREENSHOT_FAILED_HEADER"), Symbol("STRING_SAVE_SCREENSHOT_FAILED"),
                                   Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // Cleared after success and failure alike; otherwise the failure message would open again
        // on every update.
        m_SaveFuture = Ref<EmptyFuture>();
    }
}

void ScreenshotDialog::OnNotificationRemoved()
{
    // The field is null when Setup has never run, so a dialog may be removed before it was set up.
    if (m_CaptionInput) {
        m_CaptionInput->Unfocus();
        m_CaptionInput->NotifyNoLongerVisible();
    }
    NotificationWidget::OnNotificationRemoved();
}

// Only stores the opener; no dialog exists until the flash layer calls it. The dialog's
// constructor then draws the frame, so the moment of that call decides what the picture shows.
void InstallScreenshotDialogOpener()
{
    CameraFlashLayer::SetDialogOpener([] { NotificationDirector::AddDialog<ScreenshotDialog>(ScreenshotDialog::kLayout); });
}

} // namespace qf::app
