// The paged reward notice: pages in a paged list, one toggle per page, and
// the title of the page shown.
#include "goals/ui/PagedRewardNotification.h"

#include "data/Triggers.h"
#include "qf/Timestep.h"
#include "toolkit/PagedScrollList.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIToggle.h"
#include "toolkit/UIToggleGroup.h"

#include <algorithm>
#include <string>

namespace qf::app {

PagedRewardNotification::PagedRewardNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, kNotificationType, kNotificationPriority, kNotificationFlags)
{
}

PagedRewardNotification::~PagedRewardNotification() = default;

// Turns a page index counted from 0 into the id shared by a page, its toggle and its title: index
// 0 gives ITEM_1.
Symbol PagedRewardNotification::PageName(int index)
{
    return Symbol(("ITEM_" + std::to_string(index + 1)).c_str());
}

// Connects the scroller and the toggles in both directions: turning a page selects its toggle, and
// selecting a toggle scrolls to its page. Either part may be absent from the layout.
void PagedRewardNotification::Init()
{
    NotificationWidget::Init();
    SetMethodForButton("BTN_CONTINUE", [this](const UIButton*, uint32_t) { CloseNotification(); }, Symbol());
    // The scroller sits inside a holder widget, so it takes two lookups to reach it.
    if (std::shared_ptr<LayoutWidget> holder = GetCastNodeNoCreate<LayoutWidget>(CString("SCROLLER_WIDGET")))
        m_Scroller = holder->GetCastNodeNoCreate<PagedScrollList>(CString("SCROLLER"));
    if (m_Scroller) {
        m_Scroller->SetSelectionMode(ListSelectionMode(0));
        // The handler receives the new page, so the lambda keeps the previous one itself, starting
        // at 0. Moving to page 2 and then to 1 reports (0, 2) and then (2, 1). It must be mutable
        // to update that copy.
        m_Scroller->SetPageChangedHandler([this, last = 0](int page, int) mutable {
            OnPageChanged(last, page);
            last = page;
        });
    }
    m_Toggles = GetCastNodeNoCreate<UIToggleGroup>(CString("TOGGLE_PAGES"));
    if (m_Toggles)
        m_Toggles->AddSelectionChangedHandler([this](const UIToggle* toggle) { PageImageSelected(toggle); });
    if (scene2d_new::NodePtr emblem = GetCastNodeNoCreate<scene2d_new::Node>(CString("EMBLEM")))
        emblem->SetAnimation(qf::Symbol("LOOP"), 0.0f, false, 1.0f);
}

void PagedRewardNotification::OnUpdate(const Timestep& timestep)
{
    // Caps the step passed to the base class, so that after a long frame the notice advances by at
    // most kMaxFrameMilliseconds instead of jumping ahead.
    NotificationWidget::OnUpdate(Timestep(std::min(timestep.GetMilliseconds(), kMaxFrameMilliseconds)));
}

// The page id must have the form that PageName gives, in the order the pages are added, since page
// changes find the toggle and title by that name. The list page and the toggle are handled
// separately, so a failed page layout does not stop the toggle from being set up.
void PagedRewardNotification::AddItem(const Symbol& page, const CString& layout, const Symbol& title,
                                      const Symbol& description, const CString& thumbnail, const Symbol& unlock)
{
    if (std::shared_ptr<UIListItem> item = UILayoutFactory::CreateLayoutOfType<UIListItem>(page, layout)) {
        item->SetStringID("TITLE", title);
        item->SetStringID("DESCRIPTION", description);
        if (m_Scroller)
            m_Scroller->AddListItem(item);
    }
    if (!m_Toggles)
        return;
    // Toggles are not created here: the layout must already hold one under the page's id, and it
    // is made visible once its page is added.
    std::shared_ptr<UIToggle> toggle = m_Toggles->GetCastNodeNoCreate<UIToggle>(CString(page.c_str()));
    if (!toggle)
        return;
    toggle->SetVisible(true);
    // Stored after the toggle checks, so a page without a toggle has no entry and OnPageChanged
    // sets an empty title for it.
    m_PageTitles[page] = title;
    if (std::shared_ptr<Thumbnail> image = toggle->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"))) {
        image->SetIcon(thumbnail);
        image->OnEvaluateLayout();
    }
    // An empty unlock id means there is no condition to test, and the toggle keeps its ordinary
    // animations. Otherwise the trigger is checked once, at the time the page is added.
    if (unlock != Symbol() && Triggers::Get().IsTriggered(unlock, Triggers::s_empty))
        toggle->SetAnimations(Symbol("IDLE_UNLOCKED"), Symbol("PRESSING_UNLOCKED"), Symbol("ACTIVE_UNLOCKED"));
}

void PagedRewardNotification::SelectItem(const Symbol& page)
{
    if (m_Toggles && page != Symbol())
        m_Toggles->Select(page);
}

// Brings the toggle and the title into line with the page now shown. A page without a stored title
// clears the text rather than leaving the previous page's title.
void PagedRewardNotification::OnPageChanged(int from, int to)
{
    (void)from;
    const Symbol page = PageName(to);
    SelectItem(page);
    const auto found = m_PageTitles.find(page);
    SetStringID("TITLE", found == m_PageTitles.end() ? Symbol() : found->second);
}

void PagedRewardNotification::PageImageSelected(const UIToggle* toggle)
{
    if (!toggle || !m_Scroller)
        return;
    const Symbol id(toggle->GetIdentifier());
    // Scrolls only when the toggle belongs to another page: on page index 1, picking ITEM_2 does
    // nothing. This also ends the round trip when a page change selects the toggle of the page
    // already shown.
    if (id != PageName(m_Scroller->GetCurentPage()))
        m_Scroller->ScrollToItem(id);
}

} // namespace qf::app
