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
class IZebObject;
class ISceneGame;
class UIList;

// The Zebs that share a home, moved together (the oldest first once formed).
using ZebGroup = std::vector<Symbol>;

// Orders a household's members adults first, then tweens, toddlers, infants
// and last pets and anything else; members of one kind keep no particular
// order.
class CompareZebsByAge {
public:
    explicit CompareZebsByAge(const ISceneGame* scene) : m_Scene(scene) {}
    // 0 adult, 1 tween, 2 toddler, 3 infant, 4 anything else (also a Zeb
    // that has no person in the scene).
    int GetAgeSortIndex(const Symbol& zebId) const;
    // The same for the person itself.
    static int AgeSortIndex(const IZebObject* person);
    bool operator()(const Symbol& a, const Symbol& b) const { return GetAgeSortIndex(a) < GetAgeSortIndex(b); }

private:
    const ISceneGame* m_Scene;
};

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

    // The households that could move into the house, each ordered by age,
    // in the order of their first member in the save.
    std::vector<ZebGroup> GetPotentiallyRelocatableZebGroups() const;
    // Appends the Zeb to the first household whose first member shares its
    // home; false when there is none.
    static bool AddToZebGroup(std::vector<ZebGroup>& groups, const Symbol& zebId);
    // At least two living humans, one of them adult.
    static bool IsPotentiallyRelocatableZebGroup(const ZebGroup& group);
    static int GetNumHumanZebsInGroup(const ZebGroup& group);
    // The household's item of the layout for its size, set up, clickable and
    // appended to the row; null when the layout cannot be built.
    std::shared_ptr<HouseOptionItem> AddZebGroupListItem(const ZebGroup& group,
                                                         const std::function<void(HouseOptionItem*)>& setup,
                                                         std::function<void()> click);

    // Whether the Zeb or the household may move in; `interactive` also asks
    // for the price and tells the player why not.
    bool CanRelocateZeb(const Symbol& zebId, bool interactive);
    bool CanRelocateZebGroup(const ZebGroup& group, bool interactive);
    // The relocation items' presses: the move, paid, then the target house.
    void OnRelocateZeb(const Symbol& zebId);
    void OnRelocateZebGroup(const ZebGroup& group);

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
    // The item of the layout, set up, clickable and appended to the row.
    std::shared_ptr<HouseOptionItem> AddItemOfLayout(const Symbol& identifier, const char* layout,
                                                     const std::function<void(HouseOptionItem*)>& setup,
                                                     std::function<void()> click);
    // After a move: the town map's counts, then the house's lot.
    void FinishMove();

    std::shared_ptr<UIList> m_List;
    IMapObject* m_MapObject = nullptr;
    Symbol m_HouseId;
    bool m_InSubList = false;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallHouseOptionsDialogBuilder();

} // namespace qf::app
