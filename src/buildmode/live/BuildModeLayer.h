// The build-mode screen with its catalogue, as the controller and the states
// reach it: the main panel shown or hidden, the refresh of its lists, the
// points where it takes the input, whether it is hidden, the catalogue
// category on show and the inventory button. A stand-in until the
// construction screens are built: it records the panel's changes and answers
// what a test or the game layer sets; tests derive scripted screens from it.
#pragma once

#include "savegame/BuyCategory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class BuildMode;
class HelpGuideWidget;

class BuildModeLayer {
public:
    struct Bounds {
        int32_t m_X = 0;
        int32_t m_Y = 0;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    BuildModeLayer() = default;
    // Becomes the controller's layer.
    explicit BuildModeLayer(BuildMode* buildMode);
    virtual ~BuildModeLayer();
    BuildModeLayer(const BuildModeLayer&) = delete;
    BuildModeLayer& operator=(const BuildModeLayer&) = delete;

    virtual bool IsCurrentCategoryZoomOutOnly() const { return m_ZoomOutOnly; }
    void SetCurrentCategoryZoomOutOnly(bool zoomOutOnly) { m_ZoomOutOnly = zoomOutOnly; }

    virtual void HideMainPanel() { ++m_HideMainPanelCount; }
    virtual void ShowMainPanel() { ++m_ShowMainPanelCount; }
    // Whether the screen takes the input at the point (its panels).
    virtual bool BlockInput(int32_t x, int32_t y) const
    {
        return x >= m_Block.m_X && x < m_Block.m_X + m_Block.m_Width && y >= m_Block.m_Y &&
               y < m_Block.m_Y + m_Block.m_Height;
    }
    void SetBlockedArea(const Bounds& area) { m_Block = area; }
    virtual bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    // Whether the catalogue shows the category.
    virtual bool IsInMode(const BuyCategory& category) const { return bool(m_Mode & category); }
    void SetMode(const BuyCategory& category) { m_Mode = category; }
    virtual Bounds GetInventoryButtonBounds() const { return m_InventoryButton; }
    void SetInventoryButtonBounds(const Bounds& bounds) { m_InventoryButton = bounds; }

    int GetHideMainPanelCount() const { return m_HideMainPanelCount; }
    int GetShowMainPanelCount() const { return m_ShowMainPanelCount; }

    // ---- arctool: what the arc tool reaches of the screen ----
    // The guides that restrict build mode: the set widget, else a new empty
    // one (no guide applies).
    virtual std::shared_ptr<HelpGuideWidget> GetHelperGuide() const;
    void SetHelperGuide(std::shared_ptr<HelpGuideWidget> guide) { m_HelperGuide = std::move(guide); }
    // The category whose items or tool the catalogue shows.
    virtual BuyCategory GetCurrentCategory() const { return m_Mode; }
    // Leaves build mode; the stand-in records each call's force flag.
    virtual void OnClose(bool force) { m_Closes.push_back(force); }
    const std::vector<bool>& GetCloses() const { return m_Closes; }
    // ---- end arctool ----

    // The lists are rebuilt at the next update.
    bool m_RefreshPending = false;

private:
    BuildMode* m_BuildMode = nullptr;
    bool m_ZoomOutOnly = false;
    bool m_Hidden = false;
    Bounds m_Block;
    Bounds m_InventoryButton;
    BuyCategory m_Mode;
    int m_HideMainPanelCount = 0;
    int m_ShowMainPanelCount = 0;
    std::shared_ptr<HelpGuideWidget> m_HelperGuide;
    std::vector<bool> m_Closes;
};

} // namespace qf::app
