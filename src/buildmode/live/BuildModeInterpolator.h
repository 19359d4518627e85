// The short flight of a stored object from the lot to the inventory button,
// after which the object is counted in the inventory and leaves the lot.
// (Interim declaration so the controller builds; the flights' own work
// replaces this file.)
#pragma once

#include <cstdint>

namespace qf::app {

class BuildMode;
class MapObject;

class BuildModeInterpolator {
public:
    struct ScreenRect {
        int32_t m_X = 0;
        int32_t m_Y = 0;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    BuildModeInterpolator(BuildMode* buildMode, MapObject* object, const ScreenRect& target)
        : m_BuildMode(buildMode), m_Object(object), m_Target(target)
    {
    }
    // True when the flight is over.
    bool Update(int32_t ms)
    {
        m_Elapsed += uint32_t(ms);
        return m_Elapsed >= 750;
    }
    void Cancel() {}
    MapObject* GetObject() const { return m_Object; }

private:
    BuildMode* m_BuildMode;
    MapObject* m_Object;
    ScreenRect m_Target;
    uint32_t m_Elapsed = 0;
};

} // namespace qf::app
