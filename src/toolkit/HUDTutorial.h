// What the HUD may show while the player goes through the opening tutorial:
// the info panel, the Zeb tracker and the info panel's tabs open one by one
// as tutorial goals are reached or tutorials are switched off. One instance
// for the application, made at start-up and replaced when the game data is
// reset.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class IZebObject;

class HUDTutorial {
public:
    // Becomes the instance while it lives; both flags start clear.
    HUDTutorial();
    virtual ~HUDTutorial();
    HUDTutorial(const HUDTutorial&) = delete;
    HUDTutorial& operator=(const HUDTutorial&) = delete;

    // The application's tutorial; null before it is made.
    static HUDTutorial* GetInstance() { return s_Instance; }
    // Deletes the instance and makes a fresh one (the game data was reset).
    static void Reset();

    // Whether the HUD may show the Zeb tracker.
    bool ZebTrackerAvailable() const;
    // Whether the info panel's tab may be selected, for the Zeb the panel
    // shows (null for none).
    // Virtual so that a test can script the verdict per tab.
    virtual bool IsInfoTabSelectable(const Symbol& tab, const IZebObject* zeb) const;
    // Whether the HUD shows the info panel. Once the tutorials are switched
    // off and the work goal is done this unlocks the whole HUD for good.
    bool IsInfoPanelVisible();

    // The HUD popped the info panel open as a tutorial step: from now on the
    // panel stays visible.
    void SetInfoPanelPoppedUp() { m_InfoPanelPoppedUp = true; }
    bool IsInfoPanelPoppedUp() const { return m_InfoPanelPoppedUp; }
    bool IsHUDUnlocked() const { return m_HUDUnlocked; }

    // Whether the help layer's guide widget shows the guide. The help screens
    // lie above the toolkit, so the application installs how it is asked; no
    // guide is shown until then (and for a null function).
    using HelpGuideFunction = bool (*)(const Symbol& guide);
    static void InstallHelpGuideShown(HelpGuideFunction function) { s_HelpGuideShown = function; }
    static bool IsHelpGuideShown(const Symbol& guide) { return s_HelpGuideShown != nullptr && s_HelpGuideShown(guide); }
    // Whether the help layer's guide widget shows a guide of the id; if so,
    // `target` becomes the target of the last such guide (a screen picks what
    // it opens by it, as the store its tab). Installed the same way.
    using HelpGuideTargetFunction = bool (*)(const Symbol& guide, Symbol& target);
    static void InstallHelpGuideTarget(HelpGuideTargetFunction function) { s_HelpGuideTarget = function; }
    static bool FindHelpGuideTarget(const Symbol& guide, Symbol& target)
    {
        return s_HelpGuideTarget != nullptr && s_HelpGuideTarget(guide, target);
    }

private:
    bool m_HUDUnlocked = false;
    bool m_InfoPanelPoppedUp = false;

    static HUDTutorial* s_Instance;
    static HelpGuideFunction s_HelpGuideShown;
    static HelpGuideTargetFunction s_HelpGuideTarget;
};

} // namespace qf::app
