// The root view controller of the game's window: which interface orientations
// the game accepts, and what a finished rotation tells the engine.
#pragma once

#include <cstdint>

class QFViewController {
public:
    // Interface orientations: 1 portrait, 2 portrait upside down,
    // 3 landscape right, 4 landscape left.
    static constexpr int32_t kOrientationPortrait = 1;
    static constexpr int32_t kOrientationPortraitUpsideDown = 2;
    static constexpr int32_t kOrientationLandscapeRight = 3;
    static constexpr int32_t kOrientationLandscapeLeft = 4;
    // The mask of landscape left and landscape right.
    static constexpr int32_t kSupportedInterfaceOrientations = 24;

    // A controller for the full screen, landscape only.
    QFViewController& InitFullScreen();

    void SetOrientationLandscapeOnly(bool landscape) { m_Landscape = landscape; }
    bool IsOrientationLandscapeOnly() const { return m_Landscape; }

    int32_t SupportedInterfaceOrientations() const { return kSupportedInterfaceOrientations; }
    // A portrait application turns to the portrait orientations only. A
    // landscape one hides the status bar, then turns to landscape while the
    // landscape-only flag is set and to portrait while it is not.
    bool ShouldAutorotateToInterfaceOrientation(int32_t orientation);
    // Once the platform object exists: drops the touches of screen 0's views
    // and broadcasts the orientation change. Before that, nothing.
    void DidRotateFromInterfaceOrientation(int32_t fromOrientation);

    bool IsStatusBarHidden() const { return m_StatusBarHidden; }

private:
    bool m_Landscape = false;
    bool m_StatusBarHidden = false;
};
