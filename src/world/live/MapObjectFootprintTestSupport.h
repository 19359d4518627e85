// Test support for placed objects in the grid: a world of two storeys, a
// scene that registers it, and the shipped object definitions.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app::test {

// The registered scene: the world, the house mode, and the objects found at
// tiles by type as the test lists them.
class FootprintTestScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return m_TownMap; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    bool IsHouseMode() const override { return m_HouseMode; }
    MapObject* GetObjectAtByType(const Symbol& type, const Tile& tile, bool) const override
    {
        for (MapObject* object : m_Objects) {
            if (object->IsType(type) && object->ContainsTile(tile))
                return object;
        }
        return nullptr;
    }
    MapObject* GetObjectAt(const Tile& tile, bool) const override
    {
        for (MapObject* object : m_Objects) {
            if (object->ContainsTile(tile))
                return object;
        }
        return nullptr;
    }
    bool IsObjectAt(const Symbol& type, const Vectormath::Aos::Point3& point, bool) const override
    {
        return GetObjectAtByType(type, WorldToTile(point), true) != nullptr;
    }
    void FindObjectsByType(const Symbol& type, std::vector<MapObject*>& out) const override
    {
        out.clear();
        for (MapObject* object : m_Objects) {
            if (object->IsType(type))
                out.push_back(object);
        }
    }
    // Moved by the test whenever it changes the list, as the scene does.
    uint32_t GetObjectChangeCounter() const override { return m_ObjectChangeCounter; }

    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }

    ZebWorld* m_World = nullptr;
    std::vector<IZebObject*> m_People;
    bool m_HouseMode = true;
    bool m_TownMap = false;
    std::vector<MapObject*> m_Objects;
    uint32_t m_ObjectChangeCounter = 0;
};

class PlacedObjectGridTest : public ::testing::Test {
protected:
    static constexpr int32_t kLotTiles = 16;

    void SetUp() override
    {
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/content_footprint"));
        // The fixtures draw from the lot's corner at tile (0, 0).
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 0, kLotTiles, kLotTiles));
        ASSERT_TRUE(SetCornerAttributeLayer(m_World, 1, kLotTiles, kLotTiles));
        m_Scene.m_World = &m_World;
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    void TearDown() override { IPlacedObjectScene::SetCurrent(m_SceneBefore); }

    const ObjectType* Type(const char* id) const
    {
        const ObjectType* type = m_Factory->GetObjectType(Symbol(id));
        EXPECT_NE(type, nullptr) << id;
        return type;
    }

    // An object of the shipped type on the tile, facing as given, centred.
    qf::Ref<MapObject> Place(const char* type, const Tile& tile, int facing, const ObjectType* definition = nullptr)
    {
        qf::Ref<MapObject> object(new MapObject(Symbol(type), Symbol()));
        if (!definition)
            definition = Type(type);
        object->SetObjectType(definition);
        object->SetObjectFlags(definition ? definition->GetFlags() : 0);
        object->SetFacing(facing);
        object->SetPos(TileToWorld(tile));
        object->CenterObject();
        return object;
    }

    uint32_t At(int32_t x, int32_t z, int32_t floor = 0) const { return m_World.GetAttribute(Tile(x, z, floor)); }

    std::unique_ptr<ObjectFactory> m_Factory;
    ZebWorld m_World;
    FootprintTestScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
};

} // namespace qf::app::test
