/*
 * Stacks rows of varying height in a scroll view and keeps cells only for those that cross the
 * visible band. reloadData asks for counts and heights and stores them as row tops; the geometry
 * queries, the hit lookup and the layout of visible rows all read those tops, so they answer from
 * the last reload. Scrolling runs the layout again, which moves cells between the visible map and
 * the reuse lists.
 */
#include "viewkit/TableView.h"

#include <algorithm>

namespace qf::ui {

TableViewCell::TableViewCell(std::string reuseIdentifier) : m_ReuseIdentifier(std::move(reuseIdentifier)) {}

TableView::TableView() = default;

TableView::TableView(const Rect& frame) : TableView()
{
    setFrame(frame);
}

TableView::~TableView() = default;

void TableView::setTableDelegate(TableViewDelegate* delegate)
{
    m_TableDelegate = delegate;
    // The scroll view keeps its own pointer for scroll notices, so both are set together.
    setDelegate(delegate);
}

void TableView::reloadData()
{
    // Every cell goes back to the waiting ones.
    for (auto& [path, cell] : m_Visible) {
        cell->removeFromSuperview();
        m_Reusable[cell->reuseIdentifier()].push_back(cell);
    }
    m_Visible.clear();
    m_Sections.clear();
    float y = 0.0f;
    if (m_DataSource != nullptr) {
        const int sections = std::max(0, m_DataSource->numberOfSectionsInTableView(*this));
        for (int s = 0; s < sections; ++s) {
            // Holds one entry more than the section has rows. Two rows of 44 from y = 0 give 0,
            // 44, 88, so a row's height is the next entry minus its own.
            std::vector<float> tops;
            const int rows = std::max(0, m_DataSource->numberOfRowsInSection(*this, s));
            for (int r = 0; r < rows; ++r) {
                tops.push_back(y);
                float height = m_TableDelegate != nullptr
                                   ? m_TableDelegate->heightForRowAtIndexPath(*this, IndexPath{s, r})
                                   : -1.0f;
                // A height of 0 is kept as it is; only a negative one falls back to the table's
                // row height.
                y += height >= 0.0f ? height : m_RowHeight;
            }
            tops.push_back(y);
            m_Sections.push_back(std::move(tops));
        }
    }
    // The new tops must be in place by now: if the offset gets clamped, didScroll lays out rows
    // from them at once.
    setContentSize(Size{frame().size.width, y});
    // Needed even so, because an unchanged offset does not call didScroll.
    layoutVisibleRows();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier)
{
    auto it = m_Reusable.find(identifier);
    if (it == m_Reusable.end() || it->second.empty())
        return nullptr;
    // The cell leaves the list here, so it cannot be handed out for two rows.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath path) const
{
    auto it = m_Visible.find(path);
    return it != m_Visible.end() ? it->second : nullptr;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto& entry : m_Visible)
        paths.push_back(entry.first);
    return paths;
}

int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    // The last entry is the section's end, not a row. An empty section still has that entry and
    // gives 0.
    return static_cast<int>(m_Sections[static_cast<size_t>(section)].size()) - 1;
}

Rect TableView::rectForRowAtIndexPath(IndexPath path) const
{
    // A bad section is caught as well, since its row count is 0.
    if (path.row < 0 || path.row >= numberOfRowsInSection(path.section))
        return Rect{};
    const auto& tops = m_Sections[static_cast<size_t>(path.section)];
    const float top = tops[static_cast<size_t>(path.row)];
    return MakeRect(0.0f, top, frame().size.width, tops[static_cast<size_t>(path.row) + 1] - top);
}

bool TableView::indexPathForRowAtPoint(Point point, IndexPath& path) const
{
    if (point.x < 0.0f || point.x >= frame().size.width)
        return false;
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& tops = m_Sections[static_cast<size_t>(s)];
        // An empty section has a single entry and cannot hold the point.
        if (tops.size() < 2 || point.y < tops.front() || point.y >= tops.back())
            continue;
        // Finds the first top below the point; the row before it holds the point. With tops 0, 44,
        // 88, y = 44 finds 88 at index 2 and gives row 1, so a shared edge belongs to the lower
        // row.
        const auto above = std::upper_bound(tops.begin(), tops.end(), point.y);
        path = IndexPath{s, static_cast<int>(above - tops.begin()) - 1};
        return true;
    }
    return false;
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation)
{
    for (const auto& path : paths)
        m_RowChanges.push_back(RowChange{true, path, animation});
    // The paths are only recorded; the new counts come from the data source.
    reloadData();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation)
{
    for (const auto& path : paths)
        m_RowChanges.push_back(RowChange{false, path, animation});
    reloadData();
}

std::shared_ptr<View> TableView::hitTest(Point point)
{
    auto hit = ScrollView::hitTest(point);
    if (!hit || hit.get() == this)
        return hit;
    // A cell itself is the table's; a touchable view inside it, its own.
    return dynamic_cast<TableViewCell*>(hit.get()) != nullptr ? shared_from_this() : hit;
}

void TableView::touchesEnded(const Touch& touch)
{
    // Runs first because it takes in the touch's last position, which can still turn a tap into a
    // drag.
    ScrollView::touchesEnded(touch);
    IndexPath path;
    if (!wasTap() || m_TableDelegate == nullptr || !indexPathForRowAtPoint(locationOfTouch(touch), path))
        return;
    if (const std::optional<IndexPath> chosen = m_TableDelegate->willSelectRowAtIndexPath(*this, path))
        m_TableDelegate->didSelectRowAtIndexPath(*this, *chosen);
}

void TableView::didScroll()
{
    // The delegate hears of the scroll before the rows are laid out, so cells it looks up then are
    // those of the former offset.
    ScrollView::didScroll();
    layoutVisibleRows();
}

void TableView::layoutVisibleRows()
{
    if (m_DataSource == nullptr)
        return;
    const float top = contentOffset().y;
    const float bottom = top + frame().size.height;
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRowsInSection(s); ++r) {
            const Rect rect = rectForRowAtIndexPath(IndexPath{s, r});
            // A row that only touches an edge of the band is out: at offset 88, the row from 44 to
            // 88 gets no cell.
            if (rect.maxY() > top && rect.minY() < bottom)
                wanted.push_back(IndexPath{s, r});
        }
    }
    // Rows that left the view give their cells back first, so the new rows
    // can reuse them.
    for (auto it = m_Visible.begin(); it != m_Visible.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            it->second->removeFromSuperview();
            m_Reusable[it->second->reuseIdentifier()].push_back(it->second);
            it = m_Visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& path : wanted) {
        // Rows that stay in view keep their cell and frame, and the data source is not asked
        // again.
        if (m_Visible.count(path) != 0)
            continue;
        auto cell = m_DataSource->cellForRowAtIndexPath(*this, path);
        // A row without a cell is not recorded, so the next layout asks for it again.
        if (!cell)
            continue;
        cell->setFrame(rectForRowAtIndexPath(path));
        addSubview(cell);
        m_Visible[path] = cell;
    }
}

} // namespace qf::ui
