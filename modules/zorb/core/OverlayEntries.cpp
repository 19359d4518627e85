// The overlay's entries of the core and the values they keep for the process.
#include "zorb/core/OverlayEntries.h"

namespace zorb {

namespace {

struct OverlayEntryState {
    int m_FirstDisplayOrientation = 0;
};

OverlayEntryState& OverlayState()
{
    static OverlayEntryState s_State;
    return s_State;
}

} // namespace

void GameOrientationChanged(int orientation)
{
    OverlayState().m_FirstDisplayOrientation = orientation;
}

int GetFirstDisplayOrientation()
{
    return OverlayState().m_FirstDisplayOrientation;
}

} // namespace zorb
