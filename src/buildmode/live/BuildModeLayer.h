// The build-mode screen with its catalogue: the scene asks whether the
// category on show is one used only in the zoomed-out view. A stand-in with
// the value a test or the game layer sets.
#pragma once

namespace qf::app {

class BuildModeLayer {
public:
    virtual ~BuildModeLayer() = default;

    virtual bool IsCurrentCategoryZoomOutOnly() const { return m_ZoomOutOnly; }
    void SetCurrentCategoryZoomOutOnly(bool zoomOutOnly) { m_ZoomOutOnly = zoomOutOnly; }

private:
    bool m_ZoomOutOnly = false;
};

} // namespace qf::app
