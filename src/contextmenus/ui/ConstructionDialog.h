// ConstructionDialog: the offer to build a workplace, a business (the school
// among them) or a social building on an empty town-map site. Build checks
// the requirements in order (another building under way, Zebcoins, Zebs in
// town with the lifestyle-point offer) and starts the construction; a social
// building asks for friends instead, or lifestyle points.
#pragma once

#include "contextmenus/ui/AbstractConstructionDialog.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ConstructionDialog : public AbstractConstructionDialog {
public:
    static constexpr const char* kWorkplaceLayout = "_hud_construct_building_build";
    static constexpr const char* kBusinessLayout = "_hud_construct_building_build2";
    static constexpr const char* kSocialLayout = "_hud_construct_building_build3";

    explicit ConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ConstructionDialog() override;

    void AppendChild(const NodePtr& child) override;
    // The base's removal, then the camera stops following anything.
    void OnNotificationRemoved() override;

    // The lot's Zebcoins, Zebs and town value; -1 each without a lot.
    int GetZebcoinCost() const override;
    int GetSecondaryCost() const override;
    int GetTownValueIncrease() const override;
    void OnSetup() override;
    // The site's lot: the workplace or business row as many as the town
    // has, the social building by its id; null without a site or a row.
    const BuildableLot* GetLotData() const override;

    void SetupWorkplace();
    void SetupSocialBuilding();

    void Build();
    void BuildSocial();
    void BuildForExtraLP(int lifestylePoints);
    // Pays the social building with lifestyle points once its dialog has
    // gone: the unlock box's buy button.
    static void TryBuildSocialBuilding(IMapObject* site, const BuildableLot* lot, int lifestylePoints);

    // The layout of a site's dialog; null for a site that is no workplace,
    // business or social building.
    static const char* LayoutFor(const IMapObject& site);

private:
    // Refuses a build while another town building is under way: the box
    // naming both, and the dialog closes. False when none is.
    bool RefuseWhileAnotherIsBuilt();

    std::shared_ptr<UIButton> m_BuildButton;
};

// Installs the director's builder of the dialog; the application calls it at
// start-up.
void InstallConstructionDialogBuilder();

} // namespace qf::app
