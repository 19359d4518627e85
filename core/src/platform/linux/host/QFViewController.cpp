// The root view controller's orientation rules.
#include "platform/linux/host/QFViewController.h"

#include "qf/Platform.h"

// Judges a proposed turn from the platform's landscape setting and m_Landscape, then passes a
// completed turn on to the engine. SDLHost asks first and reports the turn after a yes.
QFViewController& QFViewController::InitFullScreen()
{
    m_Landscape = true;
    return *this;
}

bool QFViewController::ShouldAutorotateToInterfaceOrientation(int32_t orientation)
{
    bool portrait = orientation == kOrientationPortrait || orientation == kOrientationPortraitUpsideDown;
    if (!qf::Platform::IsLandscape())
        return portrait;
    // Set before the verdict, so a landscape application's status bar is hidden even when the turn
    // is refused.
    m_StatusBarHidden = true;
    if (m_Landscape)
        return orientation == kOrientationLandscapeRight || orientation == kOrientationLandscapeLeft;
    return portrait;
}

void QFViewController::DidRotateFromInterfaceOrientation(int32_t /*fromOrientation*/)
{
    if (!qf::Platform::IsInitialized())
        return;
    if (qf::Platform* platform = qf::Platform::GetPlatform()) {
        platform->ClearViewInput(0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnOrientationChange);
    }
}
