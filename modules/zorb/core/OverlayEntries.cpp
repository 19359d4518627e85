// The overlay's entries of the core and the values they keep for the process:
// the controller (made on first need, kept), the game's window and the
// orientation the overlay first displays in.
#include "zorb/core/OverlayEntries.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/FlatRequests.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbSocial.h"

#include <memory>

namespace zorb {

namespace {

// The overlay's string table until its screens bring theirs.
std::string DefaultOverlayString(const std::string& key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKeyName(key);
}

// The empty name makes GetGlobalLogoMessage fall back to the overlay's KOTAN_LOGO_PLAYER_STR text.
std::string NoDisplayName()
{
    return {};
}

// The one state the entries share, without a lock because they all run on the main thread.
// m_Strings and m_DisplayName are called unchecked, so they must never be null; their setters put
// the defaults back when given null.
struct OverlayEntryState {
    std::unique_ptr<IZorbOverlay> m_Controller;
    // Not owned. Kept here so that a controller made later still gets the window set before it
    // existed.
    void* m_GameWindow = nullptr;
    int m_FirstDisplayOrientation = 0;
    OverlayFactory m_Factory = nullptr;
    OverlayStringLookup m_Strings = &DefaultOverlayString;
    OverlayDisplayName m_DisplayName = &NoDisplayName;
};

OverlayEntryState& OverlayState()
{
    // Made at the first call, so an entry can be used whatever the order in which the program's
    // statics are initialised.
    static OverlayEntryState s_State;
    return s_State;
}

// The entries that need the core's social configuration, which its start
// sets: before it they refuse, logged, rather than stop the program.
bool IsConfigured()
{
    if (IsZORBStarted())
        return true;
    PRINT_LOG("************ This request is not supported in the current ZORB configuration! ************");
    return false;
}

// All five keys are set, with empty texts where there is nothing to tell; only the code and the
// reason vary.
Value ErrorDictionary(const std::string& code, const std::string& reason)
{
    Value error = Value::MakeDictionary();
    error.SetText("errorType", "");
    error.SetText("errorField", "");
    error.SetText("errorCode", code);
    error.SetText("errorReason", reason);
    error.SetText("errorSeverity", "");
    return error;
}

} // namespace

// Never creates the controller. The pointer stays owned by the state and is invalid after
// ResetOverlayEntries.
IZorbOverlay* GetKOTANUIMainViewController()
{
    return OverlayState().m_Controller.get();
}

void CheckKOTANUIViewController()
{
    OverlayEntryState& state = OverlayState();
    // A factory that returned null leaves no controller, so the next call tries it again.
    if (state.m_Controller || !state.m_Factory)
        return;
    state.m_Controller.reset(state.m_Factory());
    if (state.m_Controller)
        state.m_Controller->setGameWindow(state.m_GameWindow);
}

void SetGameWindow(void* window)
{
    // Stored even without a controller; CheckKOTANUIViewController passes it on when it makes one.
    OverlayState().m_GameWindow = window;
    if (IZorbOverlay* controller = GetKOTANUIMainViewController())
        controller->setGameWindow(window);
}

void* GetGameWindow()
{
    return OverlayState().m_GameWindow;
}

// The mode is not stored: when no controller can be made, it is lost.
void SetVeloraUIMode(VELORA_UI_MODE mode)
{
    CheckKOTANUIViewController();
    if (IZorbOverlay* controller = GetKOTANUIMainViewController())
        controller->setKOTANUIMode(mode);
}

void GameOrientationChanged(int orientation)
{
    OverlayState().m_FirstDisplayOrientation = orientation;
    if (IZorbOverlay* controller = GetKOTANUIMainViewController())
        controller->changeLogoOrientation(orientation, false);
}

int GetFirstDisplayOrientation()
{
    return OverlayState().m_FirstDisplayOrientation;
}

// True even when there is no overlay to leave.
bool ExitKotanUI()
{
    if (IZorbOverlay* controller = GetKOTANUIMainViewController())
        controller->exitAndGoToGamePlay();
    return true;
}

bool IsLogoMessageDisplaying()
{
    if (!IsConfigured())
        return false;
    IZorbOverlay* controller = GetKOTANUIMainViewController();
    return controller && controller->isLogoMessageShowing();
}

int DismissVeloraMessage()
{
    if (!IsConfigured())
        return 0;
    IZorbOverlay* controller = GetKOTANUIMainViewController();
    if (!controller || !controller->isLogoMessageShowing())
        return 0;
    controller->closeLogoMessage();
    return 1;
}

int TriggerVeloraMessage(const std::string& type, const Value* overrides)
{
    if (!IsConfigured())
        return -1;
    CheckKOTANUIViewController();
    IZorbOverlay* controller = GetKOTANUIMainViewController();
    if (!controller)
        return -1;
    // No overrides reach the overlay as null, while an empty dictionary reaches it as an empty
    // dictionary.
    if (!overrides) {
        controller->triggerLogoMessage(type, nullptr);
        return -1;
    }
    // The key NAME becomes %NAME%. A key that already has the signs gets a second pair. The copy
    // lives only until this function returns, so the overlay must not keep the pointer.
    Value marked = Value::MakeDictionary();
    for (const auto& [key, value] : overrides->Entries())
        marked.Set("%" + key + "%", value);
    controller->triggerLogoMessage(type, &marked);
    return -1;
}

int HideVeloraUI()
{
    if (!IsConfigured())
        return 1;
    if (IZorbOverlay* controller = GetKOTANUIMainViewController()) {
        // The order matters: leaving the overlay shows the corner logo again, so the logo is
        // hidden after it.
        controller->exitAndGoToGamePlay();
        controller->hideKotanLogo();
    }
    return 1;
}

int ShowVeloraUI(int position, VELORA_UI_MODE mode, std::optional<OverlayColor> textColor, bool expand,
                 const std::optional<std::string>& link, int offsetX, int offsetY)
{
    if (!IsConfigured())
        return 0;
    CheckKOTANUIViewController();
    if (!GetKOTANUIMainViewController()) {
        PRINT_LOG("ShowVeloraUI: this program has no social overlay");
        return 0;
    }
    IZorbOverlay& controller = *GetKOTANUIMainViewController();
    // Colour and mode are set before the check for a disabled logo, so a call refused with -1012
    // has still changed them.
    controller.setCustomTextColor(textColor.value_or(kSystemGrayColor));
    controller.setKOTANUIMode(mode);
    // An empty link counts as none.
    const bool hasLink = link && !link->empty();
    // A disabled logo refuses only a call for the logo alone. With a link or expand the overlay
    // still opens, and the logo button is not asked for in either case.
    if (IsVeloraLogoDisabled()) {
        if (!hasLink && !expand) {
            SBSendGameEvent(Event_VeloraUIWillNotAppear, 0,
                            ErrorDictionary("-1012", "Velora has been disabled by the server"));
            return 0;
        }
    } else if (!hasLink && !expand) {
        controller.showLogoButton(position);
        controller.setLogoOffset(position, offsetX, offsetY);
    }
    controller.setLogoPosition(position);
    controller.setShowVeloraUIFirstTimeOrientation(OverlayState().m_FirstDisplayOrientation);
    // A link wins over expand. The full-expand flag is set before the press that opens the
    // overlay, and the link's screen is chosen once it is open.
    if (hasLink) {
        controller.setShowUIFullExpand(true);
        controller.kotanLogoPressed();
        controller.landOnKOTANScreen(*link);
    } else if (expand) {
        controller.setShowUIFullExpand(true);
        controller.kotanLogoPressed();
    } else {
        // Clears what an earlier call with a link or expand has set.
        controller.setShowUIFullExpand(false);
    }
    return 1;
}

int GetGlobalLogoMessage(const Value* overrides)
{
    // The caller's keys go through unchanged, unlike in TriggerVeloraMessage, so they must already
    // carry their percent signs.
    if (overrides)
        return GetLogoMessages("velora_logo_dynamic", *overrides);
    Value replacements = Value::MakeDictionary();
    std::string name = OverlayState().m_DisplayName();
    if (name.empty())
        name = OverlayState().m_Strings("KOTAN_LOGO_PLAYER_STR");
    replacements.SetText("%DISPLAYNAME%", name);
    // A missing game name and an empty one are treated alike: both give Game.
    std::string game = GetGameName().value_or(std::string());
    replacements.SetText("%GAMENAME%", game.empty() ? std::string("Game") : game);
    return GetLogoMessages("velora_logo_dynamic", replacements);
}

void SetGlobalLogoMessageDisplayed()
{
    ZorbSocial().updateLastGlobalLogoMessageId();
}

// Does not touch a controller that already exists; the new factory is used the next time one has
// to be made.
void SetOverlayFactory(OverlayFactory factory)
{
    OverlayState().m_Factory = factory;
}

bool IsOverlayFactoryInstalled()
{
    return OverlayState().m_Factory != nullptr;
}

// The factory, the string lookup and the name source stay installed, so the next entry that needs
// a controller makes a new one.
void ResetOverlayEntries()
{
    OverlayEntryState& state = OverlayState();
    state.m_Controller.reset();
    state.m_GameWindow = nullptr;
    state.m_FirstDisplayOrientation = 0;
}

void SetOverlayStringLookup(OverlayStringLookup lookup)
{
    OverlayState().m_Strings = lookup ? lookup : &DefaultOverlayString;
}

void SetOverlayDisplayNameSource(OverlayDisplayName source)
{
    OverlayState().m_DisplayName = source ? source : &NoDisplayName;
}

} // namespace zorb
