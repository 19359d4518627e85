// For the model shops' tests: a save whose one adult, ZEB_BUYER, lives at
// the player's home, with the object types a test gives in place of the
// household's, the engine pointing at the save, recorded message boxes and
// a layer stack for the shop.
#pragma once

#include "RecordingMessageBoxes.h"
#include "qf/layer/LayerStack.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGameZebsTestSupport.h"

#include <functional>
#include <memory>

namespace qf::app::test {

class ModelShopSaveTest : public SaveGameZebsTest {
protected:
    void SetUpShopSave(const std::function<void(ObjectsDatabaseBuilder&)>& addTypes)
    {
        ObjectsDatabaseBuilder types;
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB");
        addTypes(types);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/shop_types.sb", types.Image()));
        m_ShopObjects = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_ShopObjects->GetObjectsDatabase().Reload("/tmp/shop_types.sb"));

        SaveGame& game = Game();
        RemoveAllZebs(game);
        AddZeb(game, "ZEB_BUYER", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
        // The fixture owns the save; the engine only points at it.
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &game));
    }
    void TearDown() override
    {
        m_Stack.Clear();
        m_Engine.SetSaveGame(nullptr);
        m_ShopObjects.reset();
        SaveGameZebsTest::TearDown();
    }

    TestAppEngine m_Engine;
    std::unique_ptr<ObjectFactory> m_ShopObjects;
    RecordingMessageBoxes m_Boxes;
    LayerStack m_Stack;
};

} // namespace qf::app::test
