// The table: its rows through the data source, cells only for rows in view
// and reused by identifier as it scrolls, selection by a tap as the delegate
// allows it, and the recorded row changes.
#include "viewkit/TableView.h"

#include "viewkit/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using qf::ui::Button;
using qf::ui::IndexPath;
using qf::ui::MakeRect;
using qf::ui::Point;
using qf::ui::RowAnimation;
using qf::ui::TableView;
using qf::ui::TableViewCell;
using qf::ui::Touch;

// Acts as data source and delegate at once, counting the cells it has to make and logging the rows
// it is asked about and those selected.
class Rows : public qf::ui::TableViewDataSource, public qf::ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(m_Rows.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return m_Rows[static_cast<size_t>(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override
    {
        // Asks for a waiting cell first, so m_Made grows only when none is free.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>("row");
            ++m_Made;
        }
        // Marks the cell with the row it now stands for, such as 102 for section 1, row 2; a
        // reused cell left with its old content would show up by its tag.
        cell->setTag(path.section * 100 + path.row);
        return cell;
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView& table, IndexPath path) override
    {
        m_Asked.push_back(path);
        // With no function set, the default answer of the delegate interface is used.
        return m_WillSelect ? m_WillSelect(path) : TableViewDelegate::willSelectRowAtIndexPath(table, path);
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath path) override { m_Selected.push_back(path); }

    std::function<std::optional<IndexPath>(IndexPath)> m_WillSelect;
    std::vector<IndexPath> m_Asked;
    std::vector<int> m_Rows{10, 5};
    int m_Made = 0;
    std::vector<IndexPath> m_Selected;
};

TEST(ViewKitTable, ShowsRowsInViewAndReusesTheirCells)
{
    Rows rows;
    auto table = std::make_shared<TableView>(MakeRect(0, 0, 320, 100));
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    table->reloadData();
    // Ten and five rows at the default height of 44 make 660.
    EXPECT_EQ(table->contentSize().height, 15 * 44.0f);
    struct Case {
        float m_Offset;
        std::vector<IndexPath> m_Visible;
    };
    // At offset 200 the band runs to 300: row 4 spans 176 to 220 and row 6 spans 264 to 308, so
    // both are partly in view. The offset of 10000 is clamped to 660 - 100 = 560. Section 1 starts
    // at 440, so its row 2, from 528 to 572, is the first one showing.
    const Case cases[] = {
        {0, {{0, 0}, {0, 1}, {0, 2}}},
        {200, {{0, 4}, {0, 5}, {0, 6}}},
        {10000, {{1, 2}, {1, 3}, {1, 4}}}, // clamped to the last rows
        {0, {{0, 0}, {0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Offset);
        table->setContentOffset(Point{0, c.m_Offset}, false);
        EXPECT_EQ(table->indexPathsForVisibleRows(), c.m_Visible);
        for (const auto& path : c.m_Visible) {
            const auto cell = table->cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->tag(), path.section * 100 + path.row);
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(path));
        }
        // Cells that went back for reuse must also have left the table's subviews.
        EXPECT_EQ(table->subviews().size(), c.m_Visible.size());
    }
    // Three rows in view at most: three cells made, then only reused.
    EXPECT_EQ(rows.m_Made, 3);
}

TEST(ViewKitTable, ATapSelectsItsRowAndADragScrolls)
{
    Rows rows;
    auto table = std::make_shared<TableView>(MakeRect(0, 0, 320, 100));
    table->setDataSource(&rows);
    table->setTableDelegate(&rows);
    table->reloadData();
    // A press on a cell is the table's; on a button inside it, the button's.
    auto cell = table->cellForRowAtIndexPath(IndexPath{0, 1});
    auto button = std::make_shared<Button>(MakeRect(0, 0, 20, 20));
    cell->addSubview(button);
    // Row 1 covers 44 to 88, so y = 50 lies 6 points into its cell: inside the button at x = 5,
    // beside it at x = 100.
    EXPECT_EQ(table->hitTest(Point{100, 50}), table);
    EXPECT_EQ(table->hitTest(Point{5, 50}), button);

    table->touchesBegan(Touch{Point{100, 50}, 0});
    // A move of 2 by 2 is about 2.8 points, under the drag threshold of 10, so this is still a
    // tap.
    table->touchesEnded(Touch{Point{102, 52}, 0});
    table->touchesBegan(Touch{Point{100, 90}, 0});
    table->touchesMoved(Touch{Point{100, 40}, 0});
    // The end position counts as a move too. The finger went from 90 to 10, so the offset becomes
    // 0 + 80, measured from the start of the touch.
    table->touchesEnded(Touch{Point{100, 10}, 0});
    // Only the tap is here; the drag selected nothing.
    EXPECT_EQ(rows.m_Selected, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_FLOAT_EQ(table->contentOffset().y, 80.0f);

    // The data changes before the table is told, since each call below reloads from it.
    rows.m_Rows = {11, 4};
    table->insertRowsAtIndexPaths({{0, 10}}, RowAnimation::Fade);
    table->deleteRowsAtIndexPaths({{1, 4}}, RowAnimation::Left);
    // The log keeps both calls in order, across the reload each of them makes.
    EXPECT_EQ(table->rowChanges(), (std::vector<TableView::RowChange>{{true, {0, 10}, RowAnimation::Fade},
                                                                      {false, {1, 4}, RowAnimation::Left}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
}

// Each answer is tried on a fresh table with the same tap and drag, so only the delegate's reply
// differs.
TEST(ViewKitTable, TheDelegateChoosesTheRowATapSelectsOrNone)
{
    struct Answer {
        const char* m_Name;
        std::function<std::optional<IndexPath>(IndexPath)> m_WillSelect;
        std::vector<IndexPath> m_Selected;
    };
    // The row chosen instead, section 1 row 3, starts at 440 + 3 * 44 = 572, outside the 100
    // points in view: a row needs no cell to be selected.
    const Answer answers[] = {
        {"no answer of its own: the tapped row", nullptr, {{0, 1}}},
        {"the tapped row", [](IndexPath path) { return std::optional<IndexPath>(path); }, {{0, 1}}},
        {"another row", [](IndexPath) { return std::optional<IndexPath>(IndexPath{1, 3}); }, {{1, 3}}},
        {"none", [](IndexPath) { return std::optional<IndexPath>(); }, {}},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.m_Name);
        Rows rows;
        rows.m_WillSelect = answer.m_WillSelect;
        auto table = std::make_shared<TableView>(MakeRect(0, 0, 320, 100));
        table->setDataSource(&rows);
        table->setTableDelegate(&rows);
        table->reloadData();
        table->touchesBegan(Touch{Point{100, 50}, 0});
        // With no scrolling yet, y = 50 falls in row 1 of section 0.
        table->touchesEnded(Touch{Point{100, 50}, 0});
        // A drag is no tap: nothing is asked.
        table->touchesBegan(Touch{Point{100, 90}, 0});
        table->touchesMoved(Touch{Point{100, 40}, 0});
        table->touchesEnded(Touch{Point{100, 10}, 0});
        // The tapped row is logged whatever the answer, while m_Selected holds only what the
        // answer allowed.
        EXPECT_EQ(rows.m_Asked, (std::vector<IndexPath>{{0, 1}}));
        EXPECT_EQ(rows.m_Selected, answer.m_Selected);
    }
}

} // namespace
