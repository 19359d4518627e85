// The device tier: the extra data folders and the device-dependent limits
// (Zeb models kept loaded, texture soft limits, pool shader, zoom levels)
// that follow from the platform's target device type.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <vector>

namespace qf::app {

class Tier {
public:
    // The folder names of the platform's device type.
    Tier();

    // The tier folder names, in mount order ("iphone", then "iphone5").
    const std::vector<CString>& GetFolders() const { return m_Folders; }

    bool IsSupported() const;
    int32_t GetMaxZebsLoaded() const;
    bool UsePoolShader() const;
    bool UsesTextureSoftLimit() const;
    bool UseIPadZoomLevels() const;

private:
    // The platform's target device type (0 to 14); 10 without a platform.
    static int32_t DeviceType();

    std::vector<CString> m_Folders;
};

} // namespace qf::app
