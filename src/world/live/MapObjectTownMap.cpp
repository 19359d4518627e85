// A placed object of the town map bound to its nodes of the town mesh: a
// building's model, position and facing from the mesh (its icon and state
// are the building's behaviour's), a lake's model, and the centre the town
// map's icons stand on.
#include "world/live/MapObject.h"

#include "house/live/HouseExternalMesh.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transform.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "world/live/TownMapBuildingBehaviour.h"
#include "world/live/ZebWorld.h"
#include "world/model/MeshUtil.h"
#include "worldgrid/Facing.h"

#include <algorithm>

namespace qf::app {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;

// Places a town object by the nodes of the town mesh and works out the point where its icon
// stands. InitMacromapObject assembles the model from the nodes, takes position and facing from a
// reference node, copies them into the save's house record, and lets the building behaviour add
// its icon and restore its state before the model is set. An object whose type names a mesh of its
// own leaves at once with just a model update. InitLakeObject is the shorter path for lakes and
// takes its position from GetMacroMapCenter.
void MapObject::InitMacromapObject(::m3g::Group* townRoot, ::m3g::Node* buildingNode, ::m3g::Node* emptyNode,
                                   ::m3g::Node* constructionNode, ::m3g::Node* walkTo)
{
    const ObjectType* type = m_TypeDefinition;
    if (type && type->m_Mesh && !type->m_Mesh->empty()) {
        UpdateModel();
        return;
    }
    Model* model = GetModelCreate();
    model->AssembleMacromap(buildingNode, emptyNode, constructionNode);

    ::m3g::Node* reference = walkTo;
    // The player's home stands on its building node even when a walk-to node is given; for other
    // objects the building node is just the fallback.
    if (!reference || IsType(Symbol(OBJECT_MM_PLAYER_HOME)))
        reference = buildingNode;
    ::m3g::Transform transform;
    // Without a reference, a root or a path between the two, the object keeps the position and
    // facing it already has.
    if (reference && townRoot && reference->GetTransformTo(townRoot, &transform)) {
        const Matrix4& matrix = transform.GetMatrix();
        // The occupied tiles must be released before the move, while the footprint still describes
        // the old place.
        RemovePathfindOccupiedFootprint();
        MoveTo(Point3(matrix.getTranslation()));
        m_BoundsDirty = true;
        m_TransformDirty = true;
        RefreshFootprint();
        ApplyPathfindOccupiedFootprint(true);
        const int facing = Facing::GetFacingFromVector(matrix.getCol2().getXYZ());
        if (facing != m_Facing) {
            m_Facing = facing;
            m_BoundsDirty = true;
            m_TransformDirty = true;
            RefreshFootprint();
        }
    }
    if (::m3g::Node* root = model->GetNode())
        MeshUtil::UpdateWorldTransform(root, Matrix4::identity());

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (HasObjectFlag(House) && save) {
        if (const std::shared_ptr<HouseRecord> house = save->GetHouses().GetHouseRecordWithTownObjectType(m_Type)) {
            // The cast drops the fraction towards zero: 12.7 is stored as 12 and -3.7 as -3.
            house->SetTownX(int(m_Position.getX()));
            house->SetTownZ(int(m_Position.getZ()));
            house->SetTownRot(Facing::FacingToRotation(m_Facing));
        }
    }

    TownMapBuildingBehaviour* building = GetBehaviour<TownMapBuildingBehaviour>();
    if (building != nullptr)
        building->CreateIcon(*model);
    // Cleared before RestoreState, so no number from an earlier set-up is in place when the state
    // is restored.
    m_StateNumber = -1;
    if (buildingNode && building != nullptr)
        building->RestoreState();
    SetModel(model);
    UpdateModel();
}

void MapObject::InitLakeObject(::m3g::Node* node)
{
    Model* model = GetModelCreate();
    model->AssembleObject(node, false, false);
    model->CalculateBoundingBox(Matrix4::identity());
    // The model must be set before GetMacroMapCenter is called, because that method reads the
    // bounds from m_Model.
    SetModel(model);
    m_UseMacroMapBounds = true;
    SetPos(GetMacroMapCenter());
    UpdateModel();
}

// Tries three sources in turn: the model's town map bounds, the exterior mesh of the house in the
// current save, and last the object's own world box. The first two take their height from the
// bounds, the last from the object's position.
Point3 MapObject::GetMacroMapCenter() const
{
    if (m_Model && m_Model->GetMacroMapBoundsCount() >= 1) {
        const Point3 a = m_Model->GetMacroMapBounds(0);
        const Point3 b = m_Model->GetMacroMapBounds(1);
        const Point3 c = m_Model->GetMacroMapBounds(2);
        // Points 0 and 1 are corners in no fixed order, hence min and max: x values of 10 and 4
        // give 7. The height comes from point 2.
        return Point3((std::min(a.getX(), b.getX()) + std::max(a.getX(), b.getX())) * 0.5f, c.getY(),
                      (std::min(a.getZ(), b.getZ()) + std::max(a.getZ(), b.getZ())) * 0.5f);
    }
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    ZebWorld* world = GetZebWorld();
    if (save && world) {
        const std::shared_ptr<HouseRecord> house = save->GetHouses().GetHouseRecordWithTownObjectType(m_Type);
        const std::shared_ptr<HouseExternalMesh> mesh = house ? world->GetExternalMeshForHouseRecord(house) : nullptr;
        // A vacant lot's record has no rooms, so its exterior has no box to
        // stand on: the lot's own bounds place it.
        if (mesh && house->GetRoomCount() > 0) {
            // Joins the exterior's two boxes into one and takes its middle, at the top: x ranges 0
            // to 4 and 2 to 10 give 5.
            const Point3 minimum = Vectormath::Aos::minPerElem(mesh->GetBoxMin(0), mesh->GetBoxMin(1));
            const Point3 maximum = Vectormath::Aos::maxPerElem(mesh->GetBoxMax(0), mesh->GetBoxMax(1));
            return Point3((minimum.getX() + maximum.getX()) * 0.5f, maximum.getY(),
                          (minimum.getZ() + maximum.getZ()) * 0.5f);
        }
    }
    Point3 minimum, maximum;
    GetWorldBoundingBox(minimum, maximum);
    return Point3((minimum.getX() + maximum.getX()) * 0.5f, m_Position.getY(), (minimum.getZ() + maximum.getZ()) * 0.5f);
}

} // namespace qf::app
