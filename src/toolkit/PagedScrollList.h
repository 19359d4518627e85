// A horizontal list of items in one row per page, pages side by side: it
// pages by drags, flicks, arrow taps and requests to show an item, always
// comes to rest on a page, keeps a page thumb and two arrows up to date and
// tells a handler when the page changes.
#pragma once

#include "toolkit/IUIList.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/UIListSelector.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf {
class PointerEvent;
}

namespace qf::app {

class PagedScrollList : public LayoutWidget, public IUIList {
public:
    enum DragState : int32_t {
        DragIdle = 0,
        DragPressed = 1,
        DragDragging = 2,
        DragSettling = 3,
    };

    using PageChangedHandler = std::function<void(int page, int pageCount)>;

    // A move beyond this many units turns a press into a drag.
    static constexpr float kDragThreshold = 5.0f;
    static constexpr int32_t kSettleMilliseconds = 400;

    explicit PagedScrollList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PagedScrollList() override;

    bool OnEvent(const Event& event) override;
    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;
    bool SendEvent(const Event& event) override;
    // Pages and item positions from the item width and the content's box.
    void Repack() override;

    // Registered with the selector, inserted in sort order.
    void AddListItem(const std::shared_ptr<UIListItem>& item) override;
    std::shared_ptr<UIListItem> GetFirstListItem() override;
    // Selects exclusively and settles on the selected item's page.
    void SelectItem(const Symbol& identifier) override;
    void Clear() override;
    // Items already in the list are not re-sorted.
    void SetSortFunction(SortFunction sort) override;
    void SetSelectHandler(ItemHandler handler) override;

    void SetSelectionMode(ListSelectionMode mode);
    void SetPageChangedHandler(PageChangedHandler handler);
    int GetCurentPage() const { return m_CurrentPage; }
    // Settles on the page of the item of that name; the last page when no
    // item has it.
    void ScrollToItem(const Symbol& name);
    // Thumb, current page and arrows for the content at translation x.
    void RefreshArrowsAndScrollBar(float x);

    int32_t GetPageCount() const { return m_PageCount; }
    int32_t GetItemsPerPage() const { return m_ItemsPerPage; }
    int32_t GetDragState() const { return m_DragState; }
    int32_t GetPointerId() const { return m_PointerId; }
    float GetDragVelocity() const { return m_DragVelocity; }
    float GetScrollTargetX() const { return m_ScrollTargetX; }
    bool IsRepackPending() const { return m_RepackPending; }
    scene2d_new::Node* GetContent() const { return m_Content; }
    UIListSelector& GetSelector() { return *m_Selector; }

protected:
    bool OnNodeAddEvent(const Event& event);
    bool OnPointerPressEvent(const PointerEvent& event);
    bool OnPointerMoveEvent(const PointerEvent& event);
    bool OnPointerReleaseEvent(const PointerEvent& event);
    bool OnPointerCancelEvent(const PointerEvent& event);
    bool OnScrollDraggingEvent(const Event& event);
    bool PointerPressOutsideBounds(const PointerEvent& event);

private:
    // The event's position in list space.
    void ToListSpace(const PointerEvent& event, int& px, int& py) const;
    float ContentWidth() const;
    float ContentX() const;
    void SetContentX(float x);
    // The nearest page's resting translation for the content at x.
    float NearestPageX(float x) const;
    void StartSettle(float target);
    // Tells the handler when the page or the page count changed.
    void SetCurrentPage(int page, int previousPage, int previousCount);

    scene2d_new::Node* m_Content;
    std::unique_ptr<UIListSelector> m_Selector;
    bool m_RepackPending = false;
    float m_PackedX = 0.0f;
    float m_PackedY = 0.0f;
    int32_t m_PageCount = 0;
    int32_t m_ItemsPerPage = 0;
    int32_t m_CurrentPage = 0;
    PageChangedHandler m_PageChangedHandler;
    int32_t m_DragState = DragIdle;
    int32_t m_PointerId = -1;
    float m_LastPointerX = 0.0f;
    float m_DragVelocity = 0.0f;
    float m_ScrollStartX = 0.0f;
    float m_ScrollTargetX = 0.0f;
    int32_t m_ScrollElapsedMs = 0;
    SortFunction m_SortFunction;
    NodePtr m_ScrollBar;
    NodePtr m_ScrollBarBounds;
    NodePtr m_ArrowLeft;
    NodePtr m_ArrowRight;
    NodePtr m_ArrowLeftTouchRegion;
    NodePtr m_ArrowRightTouchRegion;
};

} // namespace qf::app
