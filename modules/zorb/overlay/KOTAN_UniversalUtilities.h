// The device questions the overlay's layouts ask: phone or tablet, tall
// phone display or not, and the screen's extent in the orientation the
// overlay last turned to, measured once and kept.
#pragma once

namespace zorb {

class KOTAN_UniversalUtilities {
public:
    // The process's one instance, made on first use and never destroyed.
    static KOTAN_UniversalUtilities* sharedInstance();

    // 0 phone, 1 tablet: asked of the device once and kept.
    int getUserInterfaceIdiom();
    bool isDeviceIphone() { return getUserInterfaceIdiom() == 0; }
    bool isDeviceIpad() { return getUserInterfaceIdiom() == 1; }
    // A screen of scale 2; this platform reports no scale, so false.
    bool hasRetinaDisplay();

    // Interface orientations as the platform numbers them: 1 portrait, 2
    // upside down, 3 landscape right, 4 landscape left.
    void setOrientation(int orientation) { mInterfaceOrientation = orientation; }
    int getOrientation() const { return mInterfaceOrientation; }
    bool isPortrait() const { return mInterfaceOrientation == 1 || mInterfaceOrientation == 2; }
    bool isLandscape() const { return mInterfaceOrientation == 3 || mInterfaceOrientation == 4; }

    // The screen's extent in points for the orientation stored when it was
    // first measured (the upright bounds when portrait, turned otherwise).
    float getScreenWidth();
    float getScreenHeight();
    // Measures both again for the stored orientation.
    void updateScreenSize();
    // Height over width above 1.5.
    bool isTallDisplay();
    float getTallDisplayHeightDelta() const { return 88.0f; }
    float getDeviceScreenWidth();
    float getDeviceScreenHeight();

    KOTAN_UniversalUtilities() = default;
    KOTAN_UniversalUtilities(const KOTAN_UniversalUtilities&) = delete;
    KOTAN_UniversalUtilities& operator=(const KOTAN_UniversalUtilities&) = delete;

private:
    void measureOnce();

    int mDeviceUIIdiom = -1;
    int mRetinaDisplay = -1;
    float mScreenWidth = 0.0f;
    float mScreenHeight = 0.0f;
    int mInterfaceOrientation = 1;
};

} // namespace zorb
