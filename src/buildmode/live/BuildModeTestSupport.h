// Test support for build mode's previews, overlay and screen: the positions
// and texture coordinates of a mesh read back, a registered scene whose
// world has visuals for the previews to hang in, a director whose
// notification flags a test sets, and a scripted screen.
#pragma once

#include "buildmode/live/BuildModeLayer.h"
#include "notifications/NotificationDirectorTestSupport.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "qf/scene2dnew/Node.h"
#include "toolkit/LayoutWidget.h"

#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "world/live/QuietSceneTestSupport.h"
#include "world/live/ZebWorld.h"

#include <memory>
#include <vector>

namespace qf::app::test {

inline std::vector<float> MeshFloats(const ::m3g::Mesh* mesh, int unit)
{
    std::vector<float> values;
    const ::m3g::VertexBuffer* buffer = mesh ? mesh->GetVertexBuffer() : nullptr;
    if (!buffer)
        return values;
    float scaleBias[4] = {};
    const ::m3g::VertexArray* array = unit < 0 ? buffer->GetPositions(scaleBias) : buffer->GetTexCoords(unit, scaleBias);
    if (!array)
        return values;
    values.resize(size_t(array->GetVertexCount() * array->GetComponentCount()));
    array->Get(0, array->GetVertexCount(), values.data());
    return values;
}

inline std::vector<float> MeshPositions(const ::m3g::Mesh* mesh)
{
    return MeshFloats(mesh, -1);
}

inline std::vector<float> MeshTexCoords(const ::m3g::Mesh* mesh)
{
    return MeshFloats(mesh, 0);
}

using BuildModeSceneBase = QuietScene;

// A world whose visuals exist without a prepared location.
class PreviewWorld : public ZebWorld {
public:
    PreviewWorld() { m_Visuals = new ::m3g::Group(); }
};

// The registered scene of a test: it shows the world it is given.
class PreviewScene : public IPlacedObjectScene {
public:
    explicit PreviewScene(ZebWorld* world) : m_World(world) { SetCurrent(this); }
    ~PreviewScene()
    {
        if (GetCurrent() == this)
            SetCurrent(nullptr);
    }
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }

private:
    ZebWorld* m_World;
};

// A build-mode screen whose tabs, category and inventory button a test
// sets, which plays every requested transition at its next update (counting
// them) and records what the base asks of a screen.
class ScriptedBuildModeScreen : public BuildModeLayer {
public:
    using BuildModeLayer::BuildModeLayer;

    bool IsInMode(const Symbol& tab) const override { return tab == m_Tab; }
    bool IsInMode(BuildModeData::BuildModeCategory kind) const override
    {
        return kind == BuildModeData::Inventory ? bool(m_Category & BuyCategory::Inventory)
                                                : IsInMode(BuildModeData::CategoryToSymbol(kind));
    }
    BuyCategory GetCurrentCategory() const override { return m_Category; }
    void GotoInventory(BuyCategory category) override { m_Inventories.push_back(category); }
    const Bounds& GetInventoryButtonBounds() const override { return m_InventoryButton; }
    void OnCategoryClick(BuyCategory category) override { m_CategoryClicks.push_back(category); }
    void OnSetup() override
    {
        ++m_Setups;
        m_ScreenWidget = std::make_shared<LayoutWidget>();
        BuildModeLayer::OnSetup();
    }
    void OnClose(bool force) override { m_Closes.push_back(force); }
    void RefreshInternal() override
    {
        ++m_Refreshes;
        m_RefreshPending = false;
    }
    // A requested hide or show plays to its end at once, or, in steps, over
    // two updates: it starts, then it ends.
    void UpdateTransitions() override
    {
        for (int part : {kScreen, kMainPanel}) {
            const BuildModeTransition target = m_TransitionTarget[part];
            if (target != TransitioningIn && target != TransitioningOut)
                continue;
            if (m_PlayInSteps && m_TransitionState[part] != target) {
                m_TransitionState[part] = target;
                continue;
            }
            ++(target == TransitioningIn ? m_Shows : m_Hides)[part];
            m_TransitionState[part] = m_TransitionTarget[part] = target == TransitioningIn ? Shown : Hidden;
        }
    }

    // ---- what a test sets ----
    void SetMode(const BuyCategory& category) { m_Category = category; }
    void SetTab(const Symbol& tab) { m_Tab = tab; }
    void SetInventoryButtonBounds(const Bounds& bounds) { m_InventoryButton = bounds; }
    // The panel's pointer blocker covers the area.
    void SetBlockedArea(const Bounds& area)
    {
        m_PointerBlocker = std::make_shared<scene2d_new::Node>();
        m_PointerBlocker->SetBounds(BaseRectangle<int> {area.m_X, area.m_Y, area.m_Width, area.m_Height});
    }
    // The main panel hidden or shown, its transition played.
    void SetHidden(bool hidden)
    {
        if (hidden)
            HideMainPanel();
        else
            ShowMainPanel();
        UpdateTransitions();
    }
    // The guides in force as a tab guide would have left them.
    void SetHelperGuide(std::shared_ptr<HelpGuideWidget> guide)
    {
        m_HelpGuide = std::move(guide);
        m_PersistentGuide = true;
    }

    // ---- what the base asked ----
    int GetHideMainPanelCount() const { return m_Hides[kMainPanel]; }
    int GetShowMainPanelCount() const { return m_Shows[kMainPanel]; }
    const std::vector<bool>& GetCloses() const { return m_Closes; }

    bool m_PlayInSteps = false;
    Symbol m_Tab;
    BuyCategory m_Category;
    Bounds m_InventoryButton;
    int m_Hides[2] = {0, 0};
    int m_Shows[2] = {0, 0};
    int m_Setups = 0;
    int m_Refreshes = 0;
    std::vector<bool> m_Closes;
    std::vector<BuyCategory> m_Inventories;
    std::vector<BuyCategory> m_CategoryClicks;
};

} // namespace qf::app::test
