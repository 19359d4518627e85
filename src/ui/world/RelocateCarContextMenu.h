// The list a tapped car opens: the Zebs who could take the car to their
// home. Picking one whose home has no car moves the car there; picking one
// whose home has a car explains that the home is full.
#pragma once

#include "qf/RefCounted.h"
#include "store/ui/ZebSelectList.h"

#include <memory>

namespace qf::app {

class MapObject;

class RelocateCarContextMenu : public ZebSelectList, public ZebSelectListStrategy {
public:
    RelocateCarContextMenu();
    ~RelocateCarContextMenu() override;

    // Keeps the car, finds the "BASE" node that blocks touches and fills the
    // list with the save's Zebs.
    void Setup(MapObject* car);

    // ZebSelectListStrategy
    // An adult whose home is not the lot shown.
    bool ZebShouldBeInList(const ZebRecord& zeb) override;
    // Closes the context menu.
    void OnDeselectZebList() override;
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override;
    bool IsEmpty() const override { return false; }

    void OnFullHomeSelected(const Symbol& zebId);
    // The car goes to the Zeb's home: the lot's house loses its car, the
    // Zeb's home gains its type, the car leaves the lot and a save follows.
    void OnNewHomeSelected(const Symbol& zebId);
    // Whether a touch at (x, y), in the menu's parent's coordinates, belongs
    // to the menu: always without a "BASE" node.
    bool BlockerHitTest(int x, int y) const;

    MapObject* GetCar() const { return m_Car.Get(); }

    // ContextMenuFactory::CreateCarRelocateMenu's builder: the menu for the
    // car, shown until the context menu closes.
    static void Open(MapObject* car);
    static const std::shared_ptr<RelocateCarContextMenu>& GetShown();

private:
    void Close();

    NodePtr m_Blocker;
    // The car may leave the lot while its menu is open.
    qf::WeakRef<MapObject> m_Car;
};

} // namespace qf::app
