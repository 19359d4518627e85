// A room of the house shown: one rectangle of tiles on a storey, made from its
// room record. It draws its floor into the house's batched meshes (open where
// stairs come up from below), keeps its floor and wall coverings with their
// prices, counts its lights and its people for lighting, and holds its day
// and night tints. Its walls are the house's.
#pragma once

#include "buildmode/Footprint.h"
#include "house/live/AbstractFloorMesh.h"
#include "house/gen/mesh/MeshBatcher.h"
#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vectormath::Aos {
class Point3;
}

namespace qf::app {

class House;
class IZebObject;
class MapObject;
class Price;
class RoomRecord;
struct CameraRay;
struct Tile;

class Room : public AbstractFloorMesh {
public:
    static constexpr uint32_t kDefaultEdgeTint = 0xFFBBBBBBu;

    Room(House* house, const std::shared_ptr<RoomRecord>& record);
    ~Room() override;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    House* GetHouse() const { return m_House; }
    const std::shared_ptr<RoomRecord>& GetRecord() const { return m_Record; }
    const Footprint& GetFootprint() const { return m_Footprint; }

    // ---- The floor ----
    // Builds the floor into the house's batcher (nothing for a mesh room or
    // an undefined floor surface) and drops it again.
    virtual void CreateGeometry();
    void DestroyGeometry();
    // False under the tiles where stairs from a lower storey cut the floor.
    bool IsFloorAt(int32_t column, int32_t row) const override;
    virtual bool IsMeshRoom() const { return false; }
    // Shows or hides the floor.
    virtual void SetVisible(bool visible);
    // Shows the floor when the viewed storey is at least the room's or the
    // house forces its walls full; hides it otherwise.
    virtual void UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey);
    const MeshBatcher::SubmeshPointer& GetFloorSubmesh() const { return m_FloorSubmesh; }

    // ---- Coverings and price ----
    // Change a covering; the price of the change (zero when unchanged).
    CurrencyValue SetFloorType(const Symbol& surface);
    CurrencyValue SetWallType(const Symbol& surface);
    // Floor and wall tiles at their surfaces' prices, at least the area at
    // the room minimum tile cost.
    Price GetPrice() const;

    // ---- Tints, lights and people ----
    // Both ARGB; recolours the floor (the edge tint follows the tint).
    void SetDayNightTint(uint32_t tint, uint32_t litTint);
    uint32_t GetTint() const { return m_Tint; }
    uint32_t GetLitTint() const { return m_LitTint; }
    uint32_t GetEdgeTint() const { return m_EdgeTint; }
    // ARGB: the tint by day; at night the lit tint while a light is on or
    // build mode is active, else the tint.
    uint32_t GetTintInside() const;
    bool IsLit() const;
    void AddLight();
    void RemoveLight();
    int GetLightCount() const { return m_LightCount; }
    // People who count for lighting; the room's lamps follow when the count
    // leaves or reaches 0.
    void AddZeb(IZebObject* zeb);
    void RemoveZeb(IZebObject* zeb);
    int GetZebCount() const { return m_ZebCount; }
    void SetZebCount(int count) { m_ZebCount = count; }
    void UpdateLights();

    // ---- Stairs and objects ----
    // Puts the room's floor or wall texture on the object's replacement meshes.
    void ReplaceTextures(MapObject* object);
    // The stairs within the room, cached by the scene's object-list change count.
    void CollectObjects(std::vector<MapObject*>& out, bool refresh);
    bool IsStairsWithin(const MapObject* object, bool skipInvalid) const;
    bool IsObjectCuttingThough(const MapObject* object, bool skipInvalid) const;
    // Whether the person's tile lies in the footprint.
    bool Contains(const IZebObject* zeb) const;
    // The four corner tiles: (x, z), (x + w, z), (x + w, z + d), (x, z + d).
    void FillCornerPositions(Tile corners[4]) const;
    Vectormath::Aos::Point3 GetCentreInWorldSpace() const;

    // The texture file of the room's floor surface; empty when undefined.
    std::string GetFloorTexture() const;

protected:
    void SetupFloorAppearance();

private:
    // Makes the world recompute and apply its tint on its next update.
    void RequestWorldTint() const;

    House* m_House;
    std::shared_ptr<RoomRecord> m_Record;
    Footprint m_Footprint;
    MeshBatcher::SubmeshPointer m_FloorSubmesh;
    // The texture the floor was added under, so that it leaves the batch
    // under the same key after the record's covering changed.
    std::string m_FloorTextureName;
    uint32_t m_Tint = 0xFFFFFFFFu;
    uint32_t m_LitTint = 0xFFFFFFFFu;
    uint32_t m_EdgeTint = kDefaultEdgeTint;
    int m_LightCount = 0;
    int m_ZebCount = 0;
    std::vector<MapObject*> m_Stairs;
    uint32_t m_StairsStamp = 0;
};

} // namespace qf::app
