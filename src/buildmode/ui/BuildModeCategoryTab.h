// One button of the catalogue's strip of categories: the category it stands
// for, its title and icon, and the attention look a tutorial asks for.
#pragma once

#include "buildmode/ui/BuildModeData.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BuildModeCategoryTab : public UIListItem {
public:
    explicit BuildModeCategoryTab(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    BuildModeCategoryTab(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BuildModeCategoryTab() override;

    // Takes the tab's category and title, shows its icon (never for the
    // specials, whose layout carries its own picture, nor an empty name)
    // and the title, and gives the button its idle, active and pressing
    // clips.
    void Setup(const BuildModeData::CategoryTabData& tab);
    // The unselected look becomes "ATTENTION"; it plays the next time the
    // button's look is applied.
    void Pulse();

    const BuyCategory& GetCategory() const { return m_Category; }
    const Symbol& GetTitle() const { return m_Title; }

private:
    BuyCategory m_Category;
    Symbol m_Title;
};

} // namespace qf::app
