// The base of every table cell of the overlay: a cell made from the layout
// named after its class, told its row and given a listener, that highlights
// on touch only while it is selectable, and that each screen sets up again
// when it reuses it.
#pragma once

#include "viewkit/TableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qf::ui {
class View;
}

namespace zorb {

class KOTAN_LayoutSource;

// Every listener of a cell derives from this; a cell finds the interface an
// operation belongs to and skips the call when the listener lacks it.
class KOTAN_CellListener {
public:
    virtual ~KOTAN_CellListener() = default;
};

class KOTAN_TableViewCell : public qf::ui::TableViewCell {
public:
    static constexpr float kDefaultWidth = 320.0f;
    static constexpr float kDefaultHeight = 66.0f;

    explicit KOTAN_TableViewCell(std::string reuseIdentifier, const qf::ui::Rect& frame);
    ~KOTAN_TableViewCell() override;

    // The base has no layout of its own.
    static const char* getNibName() { return ""; }
    // The cell of the layout `name`: the cell class made from that layout,
    // its outlets placed where the layout puts them (at their default places
    // when the layouts lack it), then initialised; null when no cell is
    // made from that layout.
    static std::shared_ptr<KOTAN_TableViewCell> cellFromNibNamed(const std::string& name);
    template <class Cell>
    static std::shared_ptr<Cell> createCell()
    {
        return std::dynamic_pointer_cast<Cell>(cellFromNibNamed(Cell::getNibName()));
    }
    // Each cell class that has a layout says how it is made from it.
    using Factory = std::function<std::shared_ptr<KOTAN_TableViewCell>()>;
    static void registerCellClass(const std::string& nibName, Factory factory);

    virtual void initialize() { mIsSelectable = true; }
    // Ignored while the cell is not selectable.
    void setHighlighted(bool highlighted, bool animated);
    bool isHighlighted() const { return m_Highlighted; }
    virtual void highlightCell(bool) {}
    virtual void viewWillAppear(bool) {}

    // Virtual for the cells that hand the listener on to their own fields.
    virtual void setMDelegate(KOTAN_CellListener* delegate) { mDelegate = delegate; }
    KOTAN_CellListener* getMDelegate() const { return mDelegate; }
    void setMIndexPath(const std::optional<qf::ui::IndexPath>& path) { mIndexPath = path; }
    const std::optional<qf::ui::IndexPath>& getMIndexPath() const { return mIndexPath; }
    void setMIsSelectable(bool selectable) { mIsSelectable = selectable; }
    bool getMIsSelectable() const { return mIsSelectable; }

    // The listener as the interface of an operation, or null.
    template <class Interface>
    Interface* listenerAs() const
    {
        return dynamic_cast<Interface*>(mDelegate);
    }
    // The row's index path, or row 0 of section 0 before it was told one.
    qf::ui::IndexPath indexPathOrFirst() const { return mIndexPath.value_or(qf::ui::IndexPath{}); }

protected:
    // The outlets take their places from the layout (`source` has the
    // cell's own size); the layout's art goes behind them.
    virtual void takeLayout(const KOTAN_LayoutSource& source);
    // `outlet`'s box of `source`, else `fallback`, for the view `view`.
    static void placeOutlet(const KOTAN_LayoutSource& source, const char* outlet, qf::ui::View& view);

    KOTAN_CellListener* mDelegate = nullptr;
    std::optional<qf::ui::IndexPath> mIndexPath;
    bool mIsSelectable = false;

private:
    bool m_Highlighted = false;
};

} // namespace zorb
