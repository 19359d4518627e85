// The edit-Zeb screen of the salon, the costume shop and the character-
// creation shop: the Zeb selection first, then the shop widget, the camera's
// transition clips hiding one menu, moving the Zeb and showing the other.
// Which layouts, scenes and cameras it uses comes from the shop's data.
#pragma once

#include "maz/ui/EditZebLayer.h"
#include "maz/ui/IMAZSalonLayer.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::app {

class MAZWidgetSalon;
class MAZWidgetSelectZeb;
struct MAZItem;

class MAZSalonLayer : public EditZebLayer, public IMAZSalonLayer {
public:
    // The menus' results.
    static constexpr MenuWidget::MenuResult kResultAccepted = 1;
    static constexpr MenuWidget::MenuResult kResultBack = 2;
    static constexpr MenuWidget::MenuResult kResultGoToTown = 3;
    static constexpr MenuWidget::MenuResult kResultStore = 4;

    // The next load of the game starts at the salon's building; the salon
    // and the costume shop remember that they were visited.
    MAZSalonLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame);
    ~MAZSalonLayer() override;

    // The salon layer that exists now; null without one.
    static MAZSalonLayer* GetInstance() { return s_Singleton; }

    MAZDescription GetMAZDescription(MAZDescription::Type type) const override;
    // Then says once in the log each time a menu stands and takes taps, for
    // whoever drives the screen from outside (a scripted run waits for it).
    bool OnUpdate(const Timestep& timestep) override;

    // The shop widget's item queries, on the editor's Default description.
    const vnstl::vector<MAZItem>* GetItemList(const MAZDescription::PartType& type) const override;
    Symbol GetSelectedPart(const MAZDescription::PartType& type) const override;
    Symbol GetPartSelectedColor(const MAZDescription::PartType& type) const override;
    const MAZItem* GetSelectedMAZItem(const MAZDescription::PartType& type) const;

    // Tries the item on.
    void SetPart(const MAZDescription::PartType& type, const MAZItem* item);
    void SetPart(const MAZDescription::PartType& type, const MAZItem& item) override { SetPart(type, &item); }
    const EditZebLayerData& GetShopLayerData() const override { return GetLayerData(); }
    // The shop widget showed a panel: the camera (and the clothes) follow.
    void OnPanelShown(const Symbol& category);

    void ZebSelectResultHandler(MenuWidget::MenuResult result);
    void OnZebSelected(const std::shared_ptr<ZebRecord>& zeb);
    void ShopResultHandler(MenuWidget::MenuResult result);
    // Swaps the menus and moves the Zeb as the camera's clips say.
    void OnCameraAnimTrigger(const Symbol& trigger) override;

    const std::shared_ptr<MAZWidgetSelectZeb>& GetSelectWidget() const { return m_SelectWidget; }
    const std::shared_ptr<MAZWidgetSalon>& GetShopWidget() const { return m_ShopWidget; }

protected:
    void OnZebRecordChanged() override {}
    void DoLayerSetup() override;

private:
    // Leaves the shop through a reload of the game.
    void LeaveShop();
    void SetupShopWidget();
    // The selected effect's "type": false without an effect; the clothes
    // stay on for no type or "Head".
    bool GetSelectedEffectType(Symbol& type) const;

    std::shared_ptr<MAZWidgetSelectZeb> m_SelectWidget;
    std::shared_ptr<MAZWidgetSalon> m_ShopWidget;
    // The menu that last took taps; null while none does.
    const MenuWidget* m_MenuTakingTaps = nullptr;

    static MAZSalonLayer* s_Singleton;
};

} // namespace qf::app
