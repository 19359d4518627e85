// The Zeb selection list: filled through its strategy, read and picked.
#include "store/ui/ZebSelectList.h"

namespace qf::app {

ZebSelectList::ZebSelectList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

ZebSelectList::~ZebSelectList() = default;

void ZebSelectList::Display(ZebSelectListStrategy* strategy, const std::vector<const ZebRecord*>& zebs)
{
    m_Strategy = strategy;
    m_Items.clear();
    if (!strategy)
        return;
    for (const ZebRecord* zeb : zebs) {
        if (!zeb || !strategy->ZebShouldBeInList(*zeb))
            continue;
        if (std::shared_ptr<ZebSelectItem> item = strategy->CreateZebSelectItem(*zeb))
            m_Items.push_back(std::move(item));
    }
}

void ZebSelectList::Deselect()
{
    if (m_Strategy)
        m_Strategy->OnDeselectZebList();
}

const ZebSelectItem* ZebSelectList::GetItem(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return m_Items[size_t(index)].get();
}

bool ZebSelectList::SelectItem(int index) const
{
    const ZebSelectItem* item = GetItem(index);
    if (!item)
        return false;
    item->Select();
    return true;
}

} // namespace qf::app
