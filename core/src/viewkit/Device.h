// The device as the view kit's controllers ask about it: its idiom and
// screen (which the host sets from --device), the device's and the status
// bar's orientations and the system's version text.
#pragma once

#include "viewkit/Geometry.h"
#include "viewkit/ViewController.h"

#include "qf/String.h"

#include <optional>

namespace qf::ui {

enum class UserInterfaceIdiom { Phone, Pad };

class Device {
public:
    // The host's idiom, else the screen's: a screen 768 points wide or more
    // (held upright) is a tablet's.
    static UserInterfaceIdiom userInterfaceIdiom();
    // Screen 0 in points, upright.
    static Rect screenBounds();
    // The operating system's version text; empty without a platform.
    static String systemVersion();
    // The device's own orientation number as the host reports it (1 to 4
    // as the interface orientations, other numbers face up, face down or
    // unknown), whatever the status bar shows.
    static int deviceOrientation();
    // The orientation last set, else the platform's.
    static InterfaceOrientation statusBarOrientation();
    static void setStatusBarOrientation(InterfaceOrientation orientation);
    // Forgets the orientation set, for tests.
    static void resetStatusBarOrientation();
};

} // namespace qf::ui
