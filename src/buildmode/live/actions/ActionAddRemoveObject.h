// Adds an object to the lot (bought, or taken from the inventory) or removes
// one; each form's undo is the other. Removing a benchtop supplier sends the
// objects in its slots to the inventory as steps of their own.
#pragma once

#include "buildmode/live/actions/ActionAlterObject.h"

#include <memory>
#include <vector>

namespace qf::app {

class ActionMoveToInventory;
class ObjectType;

class ActionAddRemoveObject : public ActionAlterObject {
public:
    // The adding form: a new object of the type at the tile and facing.
    ActionAddRemoveObject(BuildMode* buildMode, const ObjectType* type, const Tile& tile, int32_t facing,
                          bool fromInventory);
    // The removal form: the object as it stands.
    ActionAddRemoveObject(BuildMode* buildMode, MapObject* object, bool isSubAction);
    ~ActionAddRemoveObject() override;

    void Perform() override;
    void Rollback() override;

    // The object the last add created; null after a removal. Only a cache:
    // the placement state reads it once, right after pushing the add.
    MapObject* GetObject() const { return m_Object; }
    const Symbol& GetType() const { return m_Type; }
    const Tile& GetTile() const { return m_Tile; }
    int32_t GetFacing() const { return m_Facing; }
    bool IsAdd() const { return m_Add; }
    bool IsFromInventory() const { return m_FromInventory; }
    size_t GetBenchtopActionCount() const { return m_BenchtopActions.size(); }

private:
    void AddObject();
    void RemoveObject();

    Symbol m_Type;
    Tile m_Tile;
    int32_t m_Facing = 0;
    bool m_Add = false;
    bool m_FromInventory = false;
    bool m_IsSubAction = false;
    bool m_WasValid = false;
    bool m_WasInvalid = false;
    MapObject* m_Object = nullptr;
    std::vector<std::unique_ptr<ActionMoveToInventory>> m_BenchtopActions;
};

} // namespace qf::app
