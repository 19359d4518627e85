// Construction of a list that scrolls a page at a time.
#include "toolkit/PagedScrollList.h"

namespace qf::app {

PagedScrollList::PagedScrollList(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : LayoutWidget(entity)
{
}

PagedScrollList::~PagedScrollList() = default;

} // namespace qf::app
