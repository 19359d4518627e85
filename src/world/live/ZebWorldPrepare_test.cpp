// World preparation: the ground layer kept at equal size, unloading that
// clears and keeps the layers, the names a house record may give its scene
// mesh and sky dome, and a light's trigger volume box.
#include "worldgrid/ZebWorld.h"

#include "microedition/m3g/Group.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

TEST(ZebWorldPrepare, AGroundLayerOfEqualSizeIsKeptAndAnotherReplaced)
{
    ZebWorld world;
    world.PrepareWorld(1, 64, 64);
    AttributeLayer* first = world.GetAttributeLayer(0);
    ASSERT_NE(first, nullptr);
    world.SetAttribute(Tile(1, 1, 0), 0x5u);
    world.Unload();
    EXPECT_EQ(world.GetAttributeLayer(0), first);
    EXPECT_EQ(world.GetAttribute(Tile(1, 1, 0)), 0u);
    world.PrepareWorld(1, 64, 64);
    EXPECT_EQ(world.GetAttributeLayer(0), first);
    world.PrepareWorld(1, 128, 128);
    ASSERT_NE(world.GetAttributeLayer(0), nullptr);
    EXPECT_EQ(world.GetAttributeLayer(0)->GetWidth(), 128);
    EXPECT_NE(world.GetWorld(), nullptr);
}

TEST(ZebWorldPrepare, SceneNamesFromSavesAreRefusedUnlessPlain)
{
    struct Case {
        std::string m_Name;
        bool m_Accepted;
    };
    const Case cases[] = {
        {"lot_scene.m3g", true},     {"../x", false},           {"/x", false},
        {std::string(65, 'a'), false}, {std::string(64, 'a'), true}, {"", false},
        {"a..b", false},             {"dir/x.m3g", false},      {"Sky-Dome_2.m3g", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZebWorld::IsSceneNameAcceptable(CString(c.m_Name.c_str())), c.m_Accepted) << c.m_Name;
}

// A scene that makes plain placed objects and keeps them.
class PrepareScene : public IPlacedObjectScene {
public:
    PrepareScene() { SetCurrent(this); }
    ~PrepareScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* CreateObject(const Symbol& type, const Vectormath::Aos::Point3&, int32_t, Symbol,
                            ObjectRecord, bool) override
    {
        m_Made.push_back(Ref<MapObject>(new MapObject(type, Symbol())));
        return m_Made.back().get();
    }
    std::vector<Ref<MapObject>> m_Made;
};

TEST(ZebWorldPrepare, ACameraAlignedLightBelowTheAdditiveNodeBecomesATriggerVolume)
{
    PrepareScene scene;
    ZebWorld world;
    midp::ReferenceCountedPointer<::m3g::Group> additive(new ::m3g::Group());
    additive->SetTranslation(-192.0f, 0.0f, -192.0f);
    midp::ReferenceCountedPointer<::m3g::Group> light(new ::m3g::Group());
    light->SetUserID(int32_t(Symbol("USERID_CAMERA_ALIGNED")));
    light->SetTranslation(0.0f, 64.0f, 0.0f);
    additive->AddChild(light.get());
    world.PrepareLightBoundingVolume(additive.get(), Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(scene.m_Made.size(), 1u);
    Vectormath::Aos::Point3 minimum, maximum;
    scene.m_Made[0]->GetWorldBoundingBox(minimum, maximum);
    EXPECT_FLOAT_EQ(minimum.getX(), -256.0f);
    EXPECT_FLOAT_EQ(minimum.getY(), -128.0f);
    EXPECT_FLOAT_EQ(maximum.getX(), -128.0f);
    EXPECT_FLOAT_EQ(maximum.getY(), 0.0f);
    EXPECT_FALSE(scene.m_Made[0]->IsBoundsDirty());
}

} // namespace
} // namespace qf::app
