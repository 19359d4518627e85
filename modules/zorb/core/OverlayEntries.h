// The core's flat entries that drive the platform SDK's social overlay: its
// controller, the game's window, the UI mode and orientation, the overlay and
// its corner logo, and logo messages. All run on the main thread.
#pragma once

#include "zorb/core/Value.h"

#include <optional>
#include <string>

namespace zorb {

// VELORA_UI_MODE: 1 phone, 2 tablet, 3 the universal layout (0 is the
// overlay's own).
using VELORA_UI_MODE = int;
enum VeloraLogoPosition : int {
    VELORA_LOGO_POSITION_TOP_LEFT = 0,
    VELORA_LOGO_POSITION_TOP_RIGHT = 1,
    VELORA_LOGO_POSITION_BOTTOM_RIGHT = 2,
    VELORA_LOGO_POSITION_BOTTOM_LEFT = 3,
    VELORA_LOGO_POSITION_CUSTOM = 4,
};

// A text colour of the overlay, channels 0 to 1.
struct OverlayColor {
    float r = 0.5f;
    float g = 0.5f;
    float b = 0.5f;
    float a = 1.0f;
    bool operator==(const OverlayColor&) const = default;
};
// The system's grey, the overlay's text colour when none is given.
inline constexpr OverlayColor kSystemGrayColor {0.5f, 0.5f, 0.5f, 1.0f};

// The overlay's main view controller as the core drives it.
class IZorbOverlay {
public:
    virtual ~IZorbOverlay() = default;
    // The game's window: the host's view-kit window (qf::ui::Window) the
    // overlay is drawn in, or null.
    virtual void setGameWindow(void* window) = 0;
    virtual void setKOTANUIMode(VELORA_UI_MODE mode) = 0;
    virtual void changeLogoOrientation(int orientation, bool onlyLogo) = 0;
    // Closes the overlay, sends event 126 and shows the logo again.
    virtual void exitAndGoToGamePlay() = 0;
    virtual bool isLogoMessageShowing() = 0;
    // Removes the message on screen and sends event 136 with its type.
    virtual void closeLogoMessage() = 0;
    virtual void triggerLogoMessage(const std::string& type, const Value* overrideValues) = 0;
    // Removes the corner logo and closes any logo message.
    virtual void hideKotanLogo() = 0;
    virtual void setCustomTextColor(const OverlayColor& color) = 0;
    virtual void showLogoButton(int position) = 0;
    virtual void setLogoOffset(int position, int x, int y) = 0;
    virtual void setLogoPosition(int position) = 0;
    virtual void setShowVeloraUIFirstTimeOrientation(int orientation) = 0;
    virtual void setShowUIFullExpand(bool expand) = 0;
    // As a tap on the logo: opens the overlay.
    virtual void kotanLogoPressed() = 0;
    virtual void landOnKOTANScreen(const std::string& link) = 0;
    // Whether the corner logo or the overlay itself is up.
    virtual bool isLogoButtonShowing() = 0;
    virtual bool isOverlayShowing() = 0;
    // Fetches the player's invitations for the badge and the lists.
    virtual void fetchInvites() = 0;
    // The application goes to the background, and returns, while the
    // overlay is showing (an overlay without screens has nothing to do).
    virtual void pause() {}
    virtual void resume() {}
};

IZorbOverlay* GetKOTANUIMainViewController();
// Creates the controller through the installed factory when there is none,
// and hands it the stored window. Without a factory there is no overlay:
// the entries that need it refuse.
void CheckKOTANUIViewController();
void SetGameWindow(void* window);
void* GetGameWindow();
void SetVeloraUIMode(VELORA_UI_MODE mode);
// Stores the orientation as the one the overlay first displays in, and turns
// the corner logo to it when a controller exists.
void GameOrientationChanged(int orientation);
int GetFirstDisplayOrientation();
bool ExitKotanUI();
bool IsLogoMessageDisplaying();
// 1 when a message on screen was closed, else 0.
int DismissVeloraMessage();
// Shows a logo message of the type; override keys K are passed as %K%.
// Always -1.
int TriggerVeloraMessage(const std::string& type, const Value* overrides);
int HideVeloraUI();
// 1 shown, 0 refused (the server switched the logo off and neither a link
// nor expand was asked for: event 127 with "-1012").
int ShowVeloraUI(int position, VELORA_UI_MODE mode, std::optional<OverlayColor> textColor, bool expand,
                 const std::optional<std::string>& link, int offsetX, int offsetY);
// The global logo message's request: with no overrides, "%DISPLAYNAME%"
// (the user's display name, else the overlay's KOTAN_LOGO_PLAYER_STR) and
// "%GAMENAME%" (the game's name, else "Game").
int GetGlobalLogoMessage(const Value* overrides);
// The cached global logo message counts as shown: it is not offered again.
void SetGlobalLogoMessageDisplayed();

// Who makes the controller: the overlay's screens, installed by the bridge
// at its start, or a test's (null: nobody, no overlay).
using OverlayFactory = IZorbOverlay* (*)();
void SetOverlayFactory(OverlayFactory factory);
bool IsOverlayFactoryInstalled();
void ResetOverlayEntries();
// The overlay's localised texts by key: its string table
// (KOTAN_StringManager) unless another lookup (a test's) is installed.
using OverlayStringLookup = std::string (*)(const std::string& key);
void SetOverlayStringLookup(OverlayStringLookup lookup);
// The current social user's display name as the social module has it.
using OverlayDisplayName = std::string (*)();
void SetOverlayDisplayNameSource(OverlayDisplayName source);

} // namespace zorb
