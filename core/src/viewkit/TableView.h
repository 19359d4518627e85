// A table: rows in sections, stacked top to bottom in a scroll view. Its
// data source gives the counts and the cells, its delegate the heights and
// hears selections. Only the rows in view have cells; a cell that scrolls
// out waits for reuse under its identifier. Row insertions and deletions are
// recorded with their animation and the table is laid out again.
#pragma once

#include "viewkit/ScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::ui {

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

enum class RowAnimation { None, Fade, Right, Left, Top, Bottom };

class TableViewCell : public View {
public:
    explicit TableViewCell(std::string reuseIdentifier);
    const std::string& reuseIdentifier() const { return m_ReuseIdentifier; }
    // Before the table hands the cell out again.
    virtual void prepareForReuse() {}

private:
    std::string m_ReuseIdentifier;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's row height.
    virtual float heightForRowAtIndexPath(TableView&, IndexPath) { return -1.0f; }
    // Asked before a tapped row is selected: the row to select instead, or
    // none to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath path) { return path; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    struct RowChange {
        bool inserted = false;
        IndexPath path;
        RowAnimation animation = RowAnimation::None;
        bool operator==(const RowChange&) const = default;
    };

    TableView();
    explicit TableView(const Rect& frame);
    ~TableView() override;

    // Neither is owned.
    void setDataSource(TableViewDataSource* dataSource) { m_DataSource = dataSource; }
    void setTableDelegate(TableViewDelegate* delegate);
    void setRowHeight(float height) { m_RowHeight = height; }
    float rowHeight() const { return m_RowHeight; }

    // Asks the data source again and shows the rows in view.
    void reloadData();
    // A waiting cell of that identifier, or null.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a row in view, or null.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath path) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    int numberOfSections() const { return static_cast<int>(m_Sections.size()); }
    int numberOfRowsInSection(int section) const;
    // In the content's coordinates; empty for a row the table lacks.
    Rect rectForRowAtIndexPath(IndexPath path) const;
    // The row at a point of the content; false for none.
    bool indexPathForRowAtPoint(Point point, IndexPath& path) const;

    // The data source already holds the change.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, RowAnimation animation);
    const std::vector<RowChange>& rowChanges() const { return m_RowChanges; }

    // A touch on a cell is the table's (tap to select, drag to scroll); a
    // control inside a cell keeps its own.
    std::shared_ptr<View> hitTest(Point point) override;
    void touchesEnded(const Touch& touch) override;

protected:
    void didScroll() override;

private:
    void layoutVisibleRows();

    TableViewDataSource* m_DataSource = nullptr;
    TableViewDelegate* m_TableDelegate = nullptr;
    float m_RowHeight = 44.0f;
    // Per section, the top of each row and, last, the section's end.
    std::vector<std::vector<float>> m_Sections;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_Visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_Reusable;
    std::vector<RowChange> m_RowChanges;
};

} // namespace qf::ui
