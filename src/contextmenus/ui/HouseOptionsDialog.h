// HouseOptionsDialog: what the player can do with a built house on the town
// map, as one scrolling row of options: add a new Zeb, relocate a Zeb or a
// household into it, view it, demolish it. It is also where the currency
// store brings the player back after a relocation the player could not pay.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class HouseOptionItem;
class IMapObject;
class UIList;

class HouseOptionsDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "hud_store_house_main";

    explicit HouseOptionsDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HouseOptionsDialog() override;

    // Fills the dialog with the main row for the house (not owned: the town
    // keeps it); also the way back from a relocation row.
    void Setup(IMapObject* mapObject);

    void OnPressClose();
    void OnAddNewZeb();
    void AddNewZebForLP(const CurrencyValue& price);
    void OnViewHouse();
    void OnDemolishHouse();
    void DoDemolishHouse();
    void OnRelocateZebOrZebGroup(bool household);

    // True when the player can pay the cost; otherwise the not-enough-
    // currency box, whose store brings back a dialog for the same house.
    bool CheckMoney(const CurrencyValue& cost, const char* storeContext);

    // The item of the layout "btn_item_house_relocate", set up, clickable
    // and appended to the row; null when the layout cannot be built.
    std::shared_ptr<HouseOptionItem> AddListItem(const Symbol& identifier,
                                                 const std::function<void(HouseOptionItem*)>& setup,
                                                 std::function<void()> click);

    // The households that could move into the house, each ordered by age.
    std::vector<std::vector<Symbol>> GetPotentiallyRelocatableZebGroups() const;

    // The base's removal, then the camera stops following anything.
    void OnNotificationRemoved() override;

    IMapObject* GetMapObject() const { return m_MapObject; }
    const Symbol& GetHouseId() const { return m_HouseId; }
    bool IsInSubList() const { return m_InSubList; }
    const std::shared_ptr<UIList>& GetList() const { return m_List; }

private:
    // Back to the main row from a relocation row, else closes.
    void Finish();
    // The relocation row in place of the main row; the close button leads
    // back.
    void SetupRelocateZebOrZebGroup(bool household);
    // A new empty row, handed to the scroll area.
    void NewList();

    std::shared_ptr<UIList> m_List;
    IMapObject* m_MapObject = nullptr;
    Symbol m_HouseId;
    bool m_InSubList = false;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallHouseOptionsDialogBuilder();

} // namespace qf::app
