// AddHouseDialog: the house designs an empty house lot of the town map can
// take, each an item with its price, town value, build time and
// description, ordered by price. Choosing one pays for it and starts the
// house's construction on the lot; during the add-a-house tutorial only the
// design the tutorial asks for can be chosen.
#pragma once

#include "definitions/BuildableLotData.h"
#include "notifications/ui/NotificationWidget.h"
#include "toolkit/UIListItem.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IMapObject;
class TextBox;
class Thumbnail;
class UIButton;
class UIList;

// One house design of the row, its nodes taken while its layout is built.
class AddZebHouseItem : public UIListItem {
public:
    static constexpr const char* kLayout = "btn_item_store_house";

    AddZebHouseItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AddZebHouseItem() override;

    void AppendChild(const NodePtr& child) override;

    // The press handler, the price (free, Zebcoins or lifestyle points), the
    // level, town value, build time, thumbnail and description of the
    // design; `requirements` are those of the next house (null: no level
    // and no time).
    void Setup(const Symbol& templateId, const BuildableLot* requirements, const HouseCost* costs,
               const std::function<void(const UIButton*, uint32_t)>& handler);
    void SetupHouseDescription(const Symbol& templateId);
    // The help pointer over the item.
    void ShowGuide();

    const std::shared_ptr<TextBox>& GetZebcoinsText() const { return m_ZebcoinsText; }
    const std::shared_ptr<TextBox>& GetLifestyleText() const { return m_LifestyleText; }

private:
    std::shared_ptr<TextBox> m_ZebcoinsText;
    std::shared_ptr<TextBox> m_LifestyleText;
    std::shared_ptr<TextBox> m_TownValueText;
    std::shared_ptr<scene2d_new::Text> m_TimeText;
    std::shared_ptr<scene2d_new::Text> m_DescriptionText;
    std::shared_ptr<TextBox> m_LevelText;
    std::shared_ptr<Thumbnail> m_Thumbnail;
};

class AddHouseDialog : public NotificationWidget {
public:
    // Shared with the house options of a built house.
    static constexpr const char* kLayout = "hud_store_house_main";

    explicit AddHouseDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AddHouseDialog() override;

    // Fills the dialog for the lot (not owned: the town keeps it);
    // `extraLifestyleCost` is charged on top of the design's own price (the
    // caller has tested that the player has it).
    void Setup(IMapObject* mapObject, int extraLifestyleCost);

    void OnPressClose();
    void OnPressAddHouse(const Symbol& templateId);
    // 0 for the first haunted house; else the design's lifestyle points for
    // the current house count.
    int GetBuildHouseLifestyleCost(const Symbol& templateId) const;
    bool CanBuildHasMoney(const Symbol& templateId) const;
    // The not-enough-currency box, whose store brings back a dialog for the
    // same lot and extra price.
    void DisplayStoreDisplayConfirmation(const Symbol& title, const Symbol& text);
    void SetupListItem(const Symbol& templateId, const HouseCost* costs);
    // Points the help guide at the design's item, when the row has it.
    void ShowHelpGuide(const Symbol& templateId);

    // The base's removal, then the camera stops following anything.
    void OnNotificationRemoved() override;

    const std::shared_ptr<UIList>& GetList() const { return m_List; }
    IMapObject* GetMapObject() const { return m_MapObject; }
    int GetExtraLifestyleCost() const { return m_ExtraLifestyleCost; }

    // The house cost row for `houseCount` houses: the last row past the
    // rows, the first below them (as the lot's construction charges); null
    // without rows.
    static const HouseCost* CostsForHouseCount(int houseCount);
    // The design's lifestyle points and Zebcoins in the row; 0, 0 when the
    // row or the design is absent.
    static std::pair<int, int> CostOf(const HouseCost* costs, const Symbol& templateId);
    // Whether the haunted house is still free (its tutorial id not yet
    // disabled in the save).
    static bool IsFreeHauntedHouse(const Symbol& templateId);

private:
    std::shared_ptr<UIList> m_List;
    IMapObject* m_MapObject = nullptr;
    int m_ExtraLifestyleCost = 0;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallAddHouseDialogBuilder();

} // namespace qf::app
