// The test lot with build mode active over it and object types for editing
// placed objects: a counter whose two tiles are benchtop slots, kettles that
// stand on it, a lamp, a cot, a chair, a two-tile sofa, stairs, a painting, an
// outdoor plant and a lounger for a pool's rim. The scene makes real objects
// through the save's world and the house, as the game does; only the
// counter's slots are given by the test (a model's locators would).
#pragma once

#include "RecordingSoundManager.h"
#include "SceneGameTestLot.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeHistory.h"
#include "buildmode/live/BuildModeTestSupport.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/actions/ActionAddRemoveObject.h"
#include "buildmode/live/states/StateBase.h"
#include "buildmode/live/states/StatePlacement.h"
#include "house/live/Room.h"
#include "people/OccupiedLock.h"
#include "qf/serialization/Array.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {

// An edited object as picking sees it: the box over its footprint, a
// quarter storey high (a model's bounds would be); a benchtop supplier's
// footprint tiles are its slots, raised a little (a model's locators would
// be).
class EditLotObject : public MapObject {
public:
    static constexpr float kHeight = 24.0f;
    static constexpr float kSlotHeight = 30.0f;
    using MapObject::MapObject;

    bool IsInBounds(CameraRay& ray, float& distance) const override
    {
        const Footprint& footprint = GetFootprint();
        const LotPoint minimum(float(footprint.m_X) * kTileSize,
                               float(footprint.m_Floor) * kStoreyHeight,
                               float(footprint.m_Z) * kTileSize);
        const LotPoint maximum(float(footprint.m_X + footprint.m_Width) * kTileSize,
                               minimum.getY() + kHeight, float(footprint.m_Z + footprint.m_Depth) * kTileSize);
        return ray.HitsBox(minimum, maximum, distance);
    }
    int GetBenchtopCount() const override
    {
        const Footprint& footprint = GetFootprint();
        return IsBenchtopSupplier() ? footprint.m_Width * footprint.m_Depth : 0;
    }
    LotPoint GetBenchtopPosition(int slot) const override
    {
        const Footprint& footprint = GetFootprint();
        if (slot < 0 || slot >= GetBenchtopCount() || footprint.m_Width <= 0)
            return GetPos();
        const Tile tile(footprint.m_X + slot % footprint.m_Width, footprint.m_Z + slot / footprint.m_Width,
                        footprint.m_Floor);
        const LotPoint centre = TileToWorld(tile);
        return LotPoint(centre.getX(), GetPos().getY() + kSlotHeight, centre.getZ());
    }
};

// The lot's scene: the edit types' objects are EditLotObjects, and the
// screen is a tablet's (no phone list shifts the camera between states).
class ObjectEditLotScene : public TestLotScene {
public:
    using TestLotScene::TestLotScene;
    bool UsesLargeScreenZoomLevels() const override { return true; }

protected:
    qf::Ref<MapObject> NewObjectOfClass(CreatedObjectClass kind, const Symbol& type) override
    {
        if (kind == CreatedObjectClass::Plain && std::string(type.c_str()).rfind("OBJECT_EDITTEST_", 0) == 0)
            return qf::Ref<MapObject>(new EditLotObject(type, Symbol()));
        return TestLotScene::NewObjectOfClass(kind, type);
    }
};

template <class TScene = ObjectEditLotScene>
class SceneGameObjectEditTestLot : public SceneGameTestLot<TScene> {
public:
    using Base = SceneGameTestLot<TScene>;

    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        ASSERT_TRUE(LoadEditTypes());
        this->BuildLot();
        BuildMode* mode = Mode();
        ASSERT_NE(mode, nullptr);
        if (mode->GetWorld() != this->m_World.get())
            mode->Init(this->m_Scene.get(), this->m_World.get());
        this->m_Scene->GotoBuildMode();
        ASSERT_TRUE(mode->IsActive());
        m_Layer = std::make_unique<ScriptedBuildModeScreen>(mode);
        m_Layer->SetInventoryButtonBounds({900, 700, 100, 60});
        // The screen has come in with its panel.
        m_Layer->UpdateTransitions();
    }
    void TearDown() override
    {
        if (BuildMode* mode = this->m_Scene ? Mode() : nullptr)
            mode->Deactivate();
        m_Layer.reset();
        Base::TearDown();
    }

    BuildMode* Mode() const { return this->m_Scene->GetBuildMode(); }
    BuildModeHistory* History() const { return Mode()->GetHistory(); }
    Inventory& Stock() const { return this->m_Save->GetInventory(); }
    const ObjectType* Type(const char* id) const { return ObjectFactory::GetInstance()->GetObjectType(Symbol(id)); }

    // The scene's objects of the type (or derived from it), in its order.
    std::vector<MapObject*> ObjectsOf(const char* type) const
    {
        std::vector<MapObject*> found;
        this->m_Scene->VisitMapObjects([&](MapObject& object) {
            if (object.IsType(Symbol(type)))
                found.push_back(&object);
        });
        return found;
    }
    // The one object of the type on the lot; null (and a failure) unless
    // exactly one stands there.
    MapObject* Only(const char* type) const
    {
        const std::vector<MapObject*> found = ObjectsOf(type);
        EXPECT_EQ(found.size(), 1u) << type;
        return found.size() == 1 ? found.front() : nullptr;
    }
    static Tile TileOf(const MapObject& object) { return WorldToTile(object.GetPos()); }
    static bool Invalid(const MapObject& object) { return object.GetRuntimeFlag(BuildMode::kFlagInvalidPlacement); }
    static bool Tinted(const MapObject& object)
    {
        return object.GetRuntimeFlag(BuildMode::kFlagInvalidPlacement | BuildMode::kFlagValidPlacement);
    }

    // A cost in Zebcoins only.
    static CurrencyValue Coins(int32_t amount)
    {
        CurrencyValue value;
        value.m_Zebcoins = amount;
        return value;
    }
    // Pushes the adding step of a bought (or stored) object; its object.
    MapObject* Add(const char* type, const Tile& tile, int facing = 0, bool fromInventory = false)
    {
        return History()
            ->PushAction(new ActionAddRemoveObject(Mode(), Type(type), tile, facing, fromInventory))
            ->GetObject();
    }
    // The flights to the inventory land.
    void Land() { Mode()->ClearInterpolators(); }
    // Pushes the step and lands what it sent to the inventory.
    template <class T>
    T* Push(T* action)
    {
        History()->PushAction(action);
        Land();
        return action;
    }
    // Undoes the last step and lands what its undo sent away.
    void Undo()
    {
        History()->UndoLastStep();
        Land();
    }
    // A one-finger touch event at the centre of the tile, to build mode.
    void Pointer(int type, const Tile& tile)
    {
        Mode()->ProcessInput(type, this->TapAt(this->ScreenOf(this->TileCentre(tile))));
    }
    // One frame of build mode.
    void Frame(int32_t ms = 16) { Mode()->Update(ms); }
    // The catalogue's click: the build-mode camera looks at the middle of
    // the rooms (the lot's camera has no dolly to follow), and the layer
    // pushes the placement state for a new object of the type.
    StatePlacement* Buy(const char* type, bool fromInventory = false)
    {
        Mode()->SetCameraTarget(this->TileCentre(Tile(4, 3, 0)), false);
        auto* state = new StatePlacement(Mode(), Type(type), fromInventory);
        Mode()->PushState(state);
        return state;
    }

    std::unique_ptr<ScriptedBuildModeScreen> m_Layer;
    sound::RecordingSoundManager m_Sounds;
    // Set before SetUp: the edit types carry catalogue categories.
    bool m_BuyCategories = false;

    // Free tiles of the two rooms (the baby stands on (2, 2), the table
    // covers (9, 2) and (10, 2), Bob stands on (9, 4)).
    static constexpr Tile kFree {4, 1, 0};
    static constexpr Tile kFree2 {7, 1, 0};

private:
    bool LoadEditTypes()
    {
        DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "ObjectZeb", "Selectable", "BuildSelectable", "BuildWall",
                                          "BuildBenchtopCreate", "BuildBenchtop", "BuildBenchtopOptional",
                                          "BuildOutside", "BuildPoolside"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        // A run that drives the real screens lists the edit types in a
        // catalogue's categories.
        if (m_BuyCategories)
            types.DeclareEnum("BuyCategory", {"Living", "Kitchen", "OutdoorGarden"});
        const auto sell = [&types, this](serialization::Object type, const char* category) {
            if (m_BuyCategories)
                type.Set<int32_t>("buy_category", types.Bits("BuyCategory", {category}));
        };
        // The people the save's lot holds, as the save's tests declare them.
        types.AddObjectType("OBJECT_ABSTRACT_ZEB", nullptr, {});
        types.AddObjectType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB", {});
        types.AddObjectType("OBJECT_ADULT", "OBJECT_ADULT_ZEB", {});
        types.AddObjectType("OBJECT_TWEEN", "OBJECT_ABSTRACT_ZEB", {});
        types.AddObjectType("OBJECT_TODDLER", "OBJECT_ABSTRACT_ZEB", {});
        types.AddObjectType("OBJECT_INFANT", "OBJECT_ABSTRACT_ZEB", {});
        types.AddObjectType("OBJECT_SPECIAL_ZEB", "OBJECT_ABSTRACT_ZEB", {});
        types.AddObjectType("OBJECT_POOL_CLEANER", "OBJECT_SPECIAL_ZEB", {});
        types.AddObjectType("OBJECT_ABSTRACT_PET", nullptr, {});
        types.AddObjectType("OBJECT_CAT", "OBJECT_ABSTRACT_PET", {});
        // What build mode edits.
        const std::initializer_list<const char*> furniture = {"Object", "Selectable", "BuildSelectable"};
        types.AddObjectType("OBJECT_ABSTRACT_LAMP", nullptr, {});
        types.AddObjectType("OBJECT_ABSTRACT_COT", nullptr, {});
        types.AddObjectType("OBJECT_ABSTRACT_CHAIR", nullptr, {});
        sell(types.AddObjectType("OBJECT_EDITTEST_COUNTER", nullptr,
                                 {"Object", "Selectable", "BuildSelectable", "BuildBenchtopCreate"}, 2, 1),
             "Kitchen");
        sell(types.AddObjectType("OBJECT_EDITTEST_KETTLE", nullptr,
                                 {"Object", "Selectable", "BuildSelectable", "BuildBenchtop", "BuildBenchtopOptional"}),
             "Kitchen");
        sell(types.AddObjectType("OBJECT_EDITTEST_LAMP", "OBJECT_ABSTRACT_LAMP", furniture), "Living");
        sell(types.AddObjectType("OBJECT_EDITTEST_COT", "OBJECT_ABSTRACT_COT", furniture), "Living");
        serialization::Object chair = types.AddObjectType("OBJECT_EDITTEST_CHAIR", "OBJECT_ABSTRACT_CHAIR", furniture);
        chair.Set<int32_t>("buy_price_zebcoins", 1500);
        sell(chair, "Living");
        sell(types.AddObjectType("OBJECT_EDITTEST_SOFA", nullptr, furniture, 2, 1), "Living");
        // A plant that grows only outdoors.
        sell(types.AddObjectType("OBJECT_EDITTEST_PLANT", nullptr,
                                 {"Object", "Selectable", "BuildSelectable", "BuildOutside"}),
             "OutdoorGarden");
        // A lounger that reaches over a pool's rim, its anchor one tile
        // behind it on the paving.
        serialization::Object lounger = types.AddObjectType(
            "OBJECT_EDITTEST_LOUNGER", nullptr, {"Object", "Selectable", "BuildSelectable", "BuildPoolside"});
        lounger.GetOrCreateObject("extra").Set<int32_t>("poolside_anchor_z", -1);
        // A basin stays put until the hand-washing goal is done.
        types.AddObjectType("OBJECT_ABSTRACT_BASIN", nullptr, {});
        types.AddObjectType("OBJECT_EDITTEST_BASIN", "OBJECT_ABSTRACT_BASIN", furniture);
        // Stairs stand on two storeys.
        types.AddObjectType("OBJECT_ABSTRACT_STAIRS", nullptr, {});
        types.AddObjectType("OBJECT_EDITTEST_STAIRS", "OBJECT_ABSTRACT_STAIRS", furniture);
        // A painting that may turn on its wall.
        serialization::Object painting = types.AddObjectType("OBJECT_EDITTEST_PAINTING", nullptr,
                                                             {"Object", "Selectable", "BuildSelectable", "BuildWall"});
        serialization::Array rotations = painting.GetOrCreateObject("extra").GetOrCreateArray(
            "additional_rotations", serialization::FieldType(serialization::TYPE_INT32, 0), 1);
        rotations.Set<int32_t>(0, 90);
        const std::string path = this->m_Root + "/tmp/edit_types.sb";
        if (!zt::WriteFile(path, types.Image("object_types", 1)))
            return false;
        ObjectFactory* factory = ObjectFactory::GetInstance();
        return factory != nullptr && factory->GetObjectsDatabase().Reload("/tmp/edit_types.sb") &&
               factory->GetObjectType(Symbol("OBJECT_EDITTEST_COUNTER")) != nullptr;
    }
};

} // namespace qf::app::test
