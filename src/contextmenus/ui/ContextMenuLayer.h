// The layer that shows at most one context menu at a time: a menu is
// prepared first, then opened in a screen rectangle; the layer runs its
// opening and closing clips, calls the menu's callbacks around them, filters
// pointer input while it is open and tells the scene and the HUD when it has
// gone.
#pragma once

#include "notifications/IContextMenuLayer.h"
#include "qf/BaseRectangle.h"
#include "toolkit/LayoutLayer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class CircularContextMenu;

struct ContextMenuData {
    std::shared_ptr<LayoutWidget> m_Menu;
    BaseRectangle<int> m_Rectangle {-1, -1, -1, -1};
    std::function<void()> m_BeforeIn;
    std::function<void()> m_AfterIn;
    std::function<void()> m_BeforeOut;
    std::function<void()> m_AfterOut;
    std::function<bool()> m_IsEmpty;
    std::function<bool(int x, int y)> m_BlockerHitTest;
    int m_State = 0;
    int m_HideFlags = 0;

    // The menu, its callbacks and its query go; the size becomes -1 and the
    // state and hide flags 0.
    void Clear();
};

class ContextMenuLayer : public LayoutLayer, public IContextMenuLayer {
public:
    // The current record's states.
    static constexpr int kStateNone = 0;
    static constexpr int kStateIn = 1;
    static constexpr int kStateOpen = 2;
    static constexpr int kStateOut = 3;
    // The HUD parts each kind of menu hides.
    static constexpr int kCircularMenuHideFlags = 4;
    static constexpr int kListMenuHideFlags = 8;

    ContextMenuLayer();
    ~ContextMenuLayer() override;

    bool OnEvent(const Event& event) override;

    // The game layer's context-menu layer; while no game layer has one, the
    // layer made last that still lives (a scene under test owns its own).
    static ContextMenuLayer* GetContextMenuLayer();

    void SetPreparedCircularMenu(std::shared_ptr<CircularContextMenu> menu);
    // The pick lists and relocation menus fill the record themselves.
    ContextMenuData& GetPreparedData() { return m_Prepared; }
    const ContextMenuData& GetCurrentData() const { return m_Current; }
    bool IsPreparedMenuEmpty() const;
    void OpenPreparedMenu(const BaseRectangle<int>& rectangle);
    // The same with the corners the game layer's empty screen space gives.
    void OpenPreparedMenu(int left, int top, int right, int bottom);

    void CloseContextMenu() override;
    bool IsMenuOpen() const override { return static_cast<bool>(m_Current.m_Menu); }
    uint32_t GetHideFlags() const override { return static_cast<uint32_t>(m_Current.m_HideFlags); }

    // What the scene runs once a menu has gone (it shows the HUD parts that
    // the menu hid); the scene sits above this layer.
    void SetCloseHandler(std::function<void()> handler) { m_OnClose = std::move(handler); }

    // ---- What the code that fills a menu and its tests ask ----
    // The circular menu prepared, or else the one shown; null without either.
    std::shared_ptr<CircularContextMenu> GetPreparedMenu() const;
    bool IsOpen() const { return IsMenuOpen(); }
    // The rectangle the current menu opened in.
    const BaseRectangle<int>& GetOpenRectangle() const { return m_OpenRectangle; }
    // Presses entry `index` of the shown circular menu, as a tap on its
    // button does; false with no such entry.
    bool ChooseItem(int index);

private:
    void TransitionCurrentIn();
    void TransitionCurrentOut();
    void OnCurrentTransitionedIn();
    void OnCurrentTransitionedOut();

    ContextMenuData m_Prepared;
    ContextMenuData m_Current;
    BaseRectangle<int> m_OpenRectangle;
    std::function<void()> m_OnClose;
};

// The game layer's context-menu layer factory from now on: a new
// ContextMenuLayer for each game layer. Start-up installs it.
void InstallContextMenuLayer();

} // namespace qf::app
