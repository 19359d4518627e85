// The panel's process-wide state and its flat operations. The page copy and
// the login flag are the core's keyed archives of one text, in the core's
// preference folders.
#include "zorb/store/MoreGamesPanel.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/core/CoreStates.h"
#include "zorb/store/PVQController.h"
#include "zorb/store/PVQImageLoader.h"
#include "zorb/store/PVQLogin.h"

#include <memory>

namespace zorb {

namespace {

// Keeps one panel state for the process and runs the panel's life on it: start-up reads the saved
// page, entering makes a controller and hands it the ids, and exiting tears it down and tells the
// registered callback. The page copy, image loader and login are held apart from the controller,
// so closing the panel does not drop them. Saving needs a finished image loader and a page copy.
// There is no locking, so calls have to stay on one thread.
constexpr const char* kCachedPageKey = "cachedPage";

struct PanelState {
    std::unique_ptr<PVQController> gpPVQController;
    std::shared_ptr<PVQLogin> gpPVQLogin;
    std::shared_ptr<PVQImageLoader> gpImgLoader;
    PVQEventCallback gpMTXPVQ_EventCB = nullptr;
    int pvqRequestId = 0;
    bool bShowingMoreGames = false;
    std::optional<std::string> mCachedHTMLData;
};

// Created on first use, so the state is ready however early another part of the process calls in.
PanelState& State()
{
    static PanelState state;
    return state;
}

} // namespace

// Replaces the previous callback; null is accepted and means that nobody hears the exit.
int MTXPVQ_RegisterHandler(PVQEventCallback callback)
{
    State().gpMTXPVQ_EventCB = callback;
    return 1;
}

// The showing flag and the event handler are set before the controller is made, so the failure
// path has to undo both. The image loader is made at the first opening and then reused.
int MTXPVQ_EnterMoreGames(int requestId, int hardwareId, int productId, int sellId, const std::string& languageCode,
                          const std::string& applicationVersion, int gameId, const std::string& context)
{
    PanelState& state = State();
    state.bShowingMoreGames = true;
    SBRegisterHandler(&PVQMTXEventHandler, kSBOwnerMoreGames);
    if (!state.gpImgLoader)
        state.gpImgLoader = std::make_shared<PVQImageLoader>();
    std::unique_ptr<PVQController> controller = PVQController::init();
    if (!controller) {
        // Nothing is open: the hooks that ask whether the panel shows must
        // not find it open.
        PRINT_LOG("PVQ: no more-games panel could be made: no panel screen");
        state.bShowingMoreGames = false;
        SBUnRegisterHandler(kSBOwnerMoreGames);
        return 0;
    }
    controller->mHardwareID = hardwareId;
    controller->mProductID = productId;
    controller->mGameId = gameId;
    controller->mApplicationSellID = sellId;
    controller->mLangCode = languageCode;
    controller->mApplicationVersion = applicationVersion;
    controller->mContext = context;
    // Kept for the exit event, which reports the id of the opening it ends.
    state.pvqRequestId = requestId;
    // Stored before enterPVQ runs, so code called from there can already find the controller
    // through MTXPVQ_Controller.
    state.gpPVQController = std::move(controller);
    state.gpPVQController->enterPVQ();
    return 1;
}

// Clears the flag and the handler even when no controller exists, and then returns 0 without an
// event.
int MTXPVQ_ExitMoreGames()
{
    PanelState& state = State();
    state.bShowingMoreGames = false;
    SBUnRegisterHandler(kSBOwnerMoreGames);
    if (!state.gpPVQController)
        return 0;
    // Taken out first: saving the page on the way out may ask for it.
    std::unique_ptr<PVQController> controller = std::move(state.gpPVQController);
    controller->exitPVQ();
    // Destroyed before the callback, so a callback that opens the panel again does not meet the
    // old controller.
    controller.reset();
    if (state.gpMTXPVQ_EventCB)
        state.gpMTXPVQ_EventCB(Event_MoreGamesExit, state.pvqRequestId, Value());
    return 1;
}

void MTXPVQ_UpdateIds(int hardwareId, int productId, int sellId, const std::string& applicationVersion, int gameId)
{
    PanelState& state = State();
    if (!state.bShowingMoreGames || !state.gpPVQController)
        return;
    PVQController& controller = *state.gpPVQController;
    controller.mHardwareID = hardwareId;
    controller.mProductID = productId;
    controller.mApplicationSellID = sellId;
    controller.mApplicationVersion = applicationVersion;
    controller.mGameId = gameId;
    controller.refreshView();
}

void MTXPVQ_SendLogin(int gameId)
{
    PanelState& state = State();
    // One login at a time: the running one answers for this call too.
    if (state.gpPVQLogin)
        return;
    state.gpPVQLogin = std::make_shared<PVQLogin>();
    // Held here: the login may end (and drop the global) inside the call.
    std::shared_ptr<PVQLogin> login = state.gpPVQLogin;
    login->sendLoginRequest(gameId);
}

// Lets the next MTXPVQ_SendLogin start a new login. The local reference held in that function
// keeps the object alive if this is called while its request is still running.
void MTXPVQ_LoginDone()
{
    State().gpPVQLogin.reset();
}

// A missing or empty archive leaves the copy in memory as it is; one that does not unarchive to
// text clears it.
void MTXPVQ_StartUp()
{
    PanelState& state = State();
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kCachedPageKey, true);
    if (!bytes || bytes->empty())
        return;
    Value page;
    if (!UnarchiveValue(bytes->data(), bytes->size(), page) || !page.IsText()) {
        PRINT_LOG("Exception unarchiving 'cachedPage'!");
        state.mCachedHTMLData.reset();
        return;
    }
    state.mCachedHTMLData = page.AsText();
}

void MTXPVQ_EnterBackground()
{
    // Passes false so the page copy stays in memory for the return to the foreground.
    MTXPVQ_Save(false);
}

void MTXPVQ_EnterForeground() {}

void MTXPVQ_PauseMoreGames() {}

void MTXPVQ_ResumeMoreGames()
{
    PanelState& state = State();
    if (state.bShowingMoreGames && state.gpPVQController && state.gpPVQController->pvqView())
        state.gpPVQController->refreshView();
}

void MTXPVQ_Save(bool dropPageCopy)
{
    PanelState& state = State();
    // If any of the three is missing, nothing is written on this path, the login flag included.
    if (state.gpImgLoader && state.gpImgLoader->imgLoadingFinished() && state.mCachedHTMLData) {
        MTXPVQ_SaveData();
        if (dropPageCopy)
            state.mCachedHTMLData.reset();
        PRINT_LOG("\\__ saved!");
    } else {
        PRINT_LOG("\\__ did not save!");
    }
}

void MTXPVQ_SaveData()
{
    PanelState& state = State();
    if (state.mCachedHTMLData) {
        const std::vector<uint8_t> archive = ArchiveValue(Value::MakeText(*state.mCachedHTMLData));
        // An empty archive is not written, so a page saved earlier is not overwritten with
        // nothing.
        if (!archive.empty())
            SavePreferences(archive, kCachedPageKey, true, false);
    }
    if (state.gpPVQLogin)
        state.gpPVQLogin->saveLoginFlag();
}

// Success and failure are treated alike, so a failed post does not leave the panel waiting. The
// controller may already be gone when the event comes.
void PVQMTXEventHandler(int event, int /*requestId*/, const Value& /*data*/)
{
    if (event != Event_PostEventsDone && event != Event_PostEventsError)
        return;
    if (PVQController* controller = State().gpPVQController.get())
        controller->onPostEventsDone();
}

bool MTXPVQ_IsShowingMoreGames()
{
    return State().bShowingMoreGames;
}

PVQController* MTXPVQ_Controller()
{
    return State().gpPVQController.get();
}

PVQLogin* MTXPVQ_Login()
{
    return State().gpPVQLogin.get();
}

PVQImageLoader* MTXPVQ_ImageLoader()
{
    return State().gpImgLoader.get();
}

const std::optional<std::string>& MTXPVQ_CachedPage()
{
    return State().mCachedHTMLData;
}

void MTXPVQ_SetCachedPage(std::optional<std::string> html)
{
    State().mCachedHTMLData = std::move(html);
}

void ResetMoreGamesPanel()
{
    // Must come before the state is replaced, since the flag is what tells that a handler is
    // registered.
    if (State().bShowingMoreGames)
        SBUnRegisterHandler(kSBOwnerMoreGames);
    // Destroys an open controller without exitPVQ and without the exit event, and forgets the
    // callback too.
    State() = PanelState();
}

} // namespace zorb
