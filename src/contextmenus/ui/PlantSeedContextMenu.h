// The pick list a Zeb opens before planting, cooking or proposing: every
// object type of one abstract kind (seeds, meals or rings) as a scrolling
// column of entries; choosing one queues the matching action on the Zeb and
// closes the list. Its scroll position is remembered per kind by the game
// layer, so the next list of that kind opens where this one was left.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IMapObject;
class IZebObject;
class Inventory;
class ObjectType;
class Scrollable;
class UIList;

class PlantSeedContextMenu : public LayoutWidget {
public:
    explicit PlantSeedContextMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PlantSeedContextMenu() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;
    virtual bool IsEmpty() const;

    // Keeps who acts and on what, shows the title, fills the list from the
    // save's inventory and scrolls it to the remembered place.
    void Setup(const Symbol& titleId, const Symbol& abstractType, IZebObject* zeb, IMapObject* target);
    void PopulateList(const Inventory& inventory);
    void AddItem(UIList& list, const ObjectType* type, int quantity, bool unlocked);
    // Queues the kind's action with the chosen type and closes the list.
    void OnListItemClicked(const UIButton* button);
    // Whether a press at (x, y) keeps the list open: always without a
    // "POINTER_BLOCKER" node.
    bool BlockerHitTest(int x, int y) const;

    // The kind's action, item layout and remembered-offset key; empty
    // symbols and a null layout for any other kind.
    static Symbol GetActionFor(const Symbol& abstractType);
    static const char* GetItemLayoutFor(const Symbol& abstractType);
    static Symbol GetOffsetKeyFor(const Symbol& abstractType);

    const std::shared_ptr<UIList>& GetList() const { return m_List; }
    const Symbol& GetAbstractType() const { return m_AbstractType; }
    IMapObject* GetTarget() const { return m_Target; }

private:
    std::shared_ptr<UIList> m_List;
    std::shared_ptr<Scrollable> m_ScrollArea;
    NodePtr m_Blocker;
    IZebObject* m_Zeb = nullptr;
    IMapObject* m_Target = nullptr;
    Symbol m_AbstractType;
};

} // namespace qf::app
