/*
 * Makes table cells by layout name and applies layouts to them. cellFromNibNamed has the cell
 * classes registered, finds the factory for the name and builds the cell; only when a layout
 * exists does the cell take its size and pass through takeLayout. initialize comes last in either
 * case.
 */
#include "zorb/ui/KOTAN_TableViewCell.h"

#include "zorb/ui/KOTAN_CellClasses.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"

#include <map>

namespace zorb {

namespace {

std::map<std::string, KOTAN_TableViewCell::Factory>& Factories()
{
    // Created on the first call, so it exists whenever a class registers.
    static std::map<std::string, KOTAN_TableViewCell::Factory> factories;
    return factories;
}

} // namespace

KOTAN_TableViewCell::KOTAN_TableViewCell(std::string reuseIdentifier, const qf::ui::Rect& frame)
    : TableViewCell(std::move(reuseIdentifier))
{
    setFrame(frame);
}

KOTAN_TableViewCell::~KOTAN_TableViewCell() = default;

void KOTAN_TableViewCell::registerCellClass(const std::string& nibName, Factory factory)
{
    Factories()[nibName] = std::move(factory);
}

std::shared_ptr<KOTAN_TableViewCell> KOTAN_TableViewCell::cellFromNibNamed(const std::string& name)
{
    RegisterKOTANCellClasses();
    const auto found = Factories().find(name);
    if (name.empty() || found == Factories().end())
        return nullptr;
    std::shared_ptr<KOTAN_TableViewCell> cell = found->second();
    if (!cell)
        return nullptr;
    const qf::ui::Size size = cell->frame().size;
    const KOTAN_LayoutSource source(name.c_str(), size);
    if (source.hasLayout()) {
        const qf::ui::Size own = source.view()->frame().size;
        // Must come before takeLayout, which sizes the art from the cell's frame.
        cell->setFrame(qf::ui::MakeRect(0, 0, own.width, own.height));
        cell->takeLayout(source);
    }
    cell->initialize();
    return cell;
}

void KOTAN_TableViewCell::setHighlighted(bool highlighted, bool)
{
    // Clearing the highlight is ignored too while the cell is not selectable.
    if (!mIsSelectable)
        return;
    m_Highlighted = highlighted;
    highlightCell(highlighted);
}

void KOTAN_TableViewCell::takeLayout(const KOTAN_LayoutSource& source)
{
    const qf::ui::Size own = frame().size;
    source.view()->setFrame(qf::ui::MakeRect(0, 0, own.width, own.height));
    // Index 0 puts the art behind the cell's other subviews.
    insertSubviewAtIndex(source.view(), 0);
}

void KOTAN_TableViewCell::placeOutlet(const KOTAN_LayoutSource& source, const char* outlet, qf::ui::View& view)
{
    // An outlet missing from the layout keeps the view's present frame.
    view.setFrame(source.frame(outlet, view.frame()));
}

} // namespace zorb
