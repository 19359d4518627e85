// The developer menu's screen: the close and back lines at the left, the
// current folder's entries in a scrolling list beside them and, while an
// entry's value is being edited, its sliders or choices to the right. It
// lists the debug action list afresh whenever the list changes.
#pragma once

#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/scene2dnew/Group.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf {
class IFont;

namespace scene2d_new {
class ScrollViewport;
}

namespace debug {

class DebugMenuItem;
class IAction;

class DebugMenuUI : public scene2d_new::Group {
public:
    // The room added to the font's line height for a row; edited through the
    // menu itself.
    static float Padding;
    // The layer shows the activation gesture's progress.
    static bool EnableTapDisplay;
    // Taps inside the activation region stop there instead of reaching the
    // game below while the menu is hidden.
    static bool EnableTapBlocking;

    // The menu font: the default font at 14 points, made on first use and
    // released by the system's ordered shutdown.
    static std::shared_ptr<IFont> GetFont();

    DebugMenuUI();
    ~DebugMenuUI() override;

    void SetDismissHandler(const std::function<void()>& handler) { m_DismissHandler = handler; }
    void OnDismiss();
    // Closes an open panel and goes one folder up; at the top level it
    // dismisses the menu instead.
    void OnBack();
    // Lists the current folder afresh, closing an open panel.
    void OnActivate();
    void OnUpdate(const Timestep& timestep) override;
    bool OnEvent(const Event& event) override;

    // Shows `panel` to the right of the list, replacing an open one; null
    // closes the open one.
    void SetActionPanel(const std::shared_ptr<scene2d_new::Node>& panel);
    void AddMenuItemsToViewport(const std::shared_ptr<scene2d_new::ScrollViewport>& viewport,
                                const std::vector<std::shared_ptr<DebugMenuItem>>& items);
    void Resize();
    void ResizeSlidersInActionPanel();

    // Does what tapping the line of `name` with `action` does: opens a
    // folder, opens a value's panel or runs a command.
    void Choose(const CString& name, const std::shared_ptr<IAction>& action);
    // Shows the folder `path` ("" for the top level).
    void SetCurrentPath(const CString& path);

    const CString& GetCurrentPath() const { return m_CurrentPath; }
    // Held while the screen is rebuilt or drawn.
    ThreadLock& GetLock() { return m_Lock; }
    // The row size: the menu font's line height plus the padding.
    static int GetRowSize();

    const std::shared_ptr<scene2d_new::ScrollViewport>& GetListViewport() const { return m_ListViewport; }
    const std::shared_ptr<scene2d_new::Node>& GetActionPanel() const { return m_ActionPanel; }
    const std::shared_ptr<DebugMenuItem>& GetCloseItem() const { return m_CloseItem; }
    const std::shared_ptr<DebugMenuItem>& GetBackItem() const { return m_BackItem; }

private:
    // A panel of one slider per channel of a value entry; null for an entry
    // that is not one.
    static std::shared_ptr<scene2d_new::Group> MakeSliderPanel(const std::shared_ptr<IAction>& action);

    CString m_CurrentPath;
    std::shared_ptr<scene2d_new::ScrollViewport> m_ListViewport;
    std::shared_ptr<scene2d_new::Node> m_ActionPanel;
    std::shared_ptr<scene2d_new::Group> m_ButtonColumn;
    std::shared_ptr<DebugMenuItem> m_CloseItem;
    std::shared_ptr<DebugMenuItem> m_BackItem;
    std::function<void()> m_DismissHandler;
    ThreadLock m_Lock;
};

} // namespace debug
} // namespace qf
