// A notice of several rewards or news items as pages the player swipes
// through, with a row of page toggles and a title that follows the page: the
// what's-new notice and the live events' reward and unlock notices.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <unordered_map>

namespace qf::app {

class PagedScrollList;
class UIToggle;
class UIToggleGroup;

class PagedRewardNotification : public NotificationWidget {
public:
    static constexpr NotificationType kNotificationType = 31;
    static constexpr NotificationPriority kNotificationPriority = 2;
    static constexpr uint16_t kNotificationFlags = 0x24;
    // Longer frames are updated as this many milliseconds.
    static constexpr int32_t kMaxFrameMilliseconds = 33;

    explicit PagedRewardNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PagedRewardNotification() override;

    // Binds the continue button, the page list, the toggles and the emblem.
    void Init() override;
    void OnUpdate(const Timestep& timestep) override;

    // The id of the 0-based page: "ITEM_1" for page 0.
    static Symbol PageName(int index);

    // Appends a page made from `layout` with its title and description; the
    // toggle named `page` shows the thumbnail, unlocked when `unlock` is set.
    void AddItem(const Symbol& page, const CString& layout, const Symbol& title, const Symbol& description,
                 const CString& thumbnail, const Symbol& unlock);
    void SelectItem(const Symbol& page);
    void OnPageChanged(int from, int to);
    void PageImageSelected(const UIToggle* toggle);

    const std::shared_ptr<PagedScrollList>& GetScroller() const { return m_Scroller; }
    const std::shared_ptr<UIToggleGroup>& GetToggles() const { return m_Toggles; }

private:
    std::unordered_map<Symbol, Symbol> m_PageTitles;
    std::shared_ptr<PagedScrollList> m_Scroller;
    std::shared_ptr<UIToggleGroup> m_Toggles;
};

} // namespace qf::app
