// The menu a pet's "relocate" entry opens: the adult Zebs, each standing for
// the home they live in, then an entry that puts the pet up for adoption.
// Choosing a home without a pet of the same kind moves the pet there; a home
// that has one explains why not; adoption removes the pet after a question.
#pragma once

#include "store/ui/ZebSelectList.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IZebObject;

class RelocatePetContextMenu : public ZebSelectList, public ZebSelectListStrategy {
public:
    static constexpr const char* kLayout = "hud_caryard_zeb_base";
    static constexpr const char* kItemLayout = "hud_caryard_zeb_details";

    explicit RelocatePetContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelocatePetContextMenu() override;

    // Keeps the pet, finds the "BASE" node that keeps the menu open, lists
    // the adults and puts the adoption entry last.
    void Setup(IZebObject* pet);
    bool IsEmpty() const override { return false; }

    // ZebSelectListStrategy: adults only.
    bool ZebShouldBeInList(const ZebRecord& zeb) override;
    void OnDeselectZebList() override;
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override;

    std::shared_ptr<ZebSelectItem> CreateAdoptionItem();
    // The pet's new home is the Zeb's; the menu closes.
    void OnNewHomeSelected(const Symbol& zebId);
    // The Zeb's home has a pet of that kind: a message; the menu stays.
    void OnFullHomeSelected(const Symbol& zebId);
    // Asks before the pet goes.
    void OnAdoptSelected();
    // The pet of the id stops what it does and leaves the game; the menu
    // closes. Nothing for a pet that is no longer in the scene.
    static void DoAdoptPet(const Symbol& petId);
    // Whether a press at (x, y), in the menu's parent's coordinates, keeps
    // the menu open: always without a "BASE" node.
    bool BlockerHitTest(int x, int y) const;

private:
    NodePtr m_Blocker;
    IZebObject* m_Pet = nullptr;
    Symbol m_PetId;
};

} // namespace qf::app
