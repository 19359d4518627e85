#include "zorb/ui/KOTAN_CellClasses.h"

#include "zorb/ui/KOTAN_LoadMoreView.h"

#include <memory>

namespace zorb {

namespace {

template <class Cell>
void Register()
{
    KOTAN_TableViewCell::registerCellClass(Cell::getNibName(), [] { return std::make_shared<Cell>(); });
}

} // namespace

void RegisterKOTANCellClasses()
{
    static const bool registered = [] {
        Register<KOTAN_LoadMoreView>();
        return true;
    }();
    (void)registered;
}

} // namespace zorb
