// The shipped world models assembled as the game assembles them and drawn on
// Mesa by the renderer: a row of door, TV, lamp, stove and fridge with the TV
// and the lamp on and the door half open, checked at probe pixels and against
// a kept reference frame.
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/ZebSymbol.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qf::app {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 96;
constexpr float kSpacing = 40.0f;

using ModelsOnMesa = test::PublishedModelsFrameTest;

TEST_F(ModelsOnMesa, ShippedModelsInARowWithTheTvAndLampOnAndTheDoorHalfOpen)
{
    const char* names[] = {"door_basic.m3g", "tv_basic.m3g", "lamp_floor.m3g", "stove_basic.m3g", "fridge_basic.m3g"};
    std::vector<midp::ReferenceCountedPointer<Model>> models;
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    for (size_t i = 0; i < std::size(names); ++i) {
        midp::ReferenceCountedPointer<Model> model(new Model());
        model->AssembleObject(names[i], "", Symbol(), false, false);
        ASSERT_EQ(model->GetAssemblyKind(), Model::KIND_OBJECT) << names[i];
        model->GetNode()->SetTranslation((float(i) - 2.0f) * kSpacing, 0.0f, 0.0f);
        world->AddChild(model->GetNode());
        models.push_back(model);
    }
    // The door opens for 6 of its 12 frames: 45 degrees, away from its
    // front, so it faces away from the camera.
    Model& door = *models[0];
    door.GetNode()->SetOrientation(180.0f, 0.0f, 1.0f, 0.0f);
    door.GetAnimPlayer()->StartAnim(Symbol("ANIM_DOOR_OPEN"), AnimPlayer3D::OPTION_NO_BLENDING);
    door.UpdateAnim(0, false);
    for (int frame = 0; frame < 6; ++frame)
        door.UpdateAnim(40, false);
    // The TV shows its action screen, as the TV's state does.
    Model& tv = *models[1];
    tv.SetNodeRenderingEnable(int(Symbol(USERID_MESH_SCREEN_OFF)), false);
    tv.SetNodeRenderingEnable(int(Symbol(USERID_MESH_SCREEN_ON_ACTION)), true);
    models[2]->SwitchRoot(Symbol(USERID_NODE_MODEL_ON));

    // Above the row and to its right, looking down at its middle.
    const qf::m3g::FramePixels pixels = RenderRow(*world, kWidth, kHeight, 25.0f, 30.0f, 100.0f);

    struct Probe {
        const char* m_What;
        int m_X, m_Y;
        uint32_t m_Rgba;
    };
    const Probe probes[] = {
        {"the background", 5, 5, 0x4060A0FFu},
        {"the door's frame", 43, 25, 0x7C5F43E6u},
        {"the door's panel, swung out in front of its frame", 55, 50, 0x9F7348E6u},
        {"the TV's action screen", 90, 46, 0xCF5E22E6u},
        {"the TV's cabinet", 90, 62, 0x2B2B2BE6u},
        {"the lamp's lit shade", 127, 29, 0xE6D89FE6u},
        {"the lamp's light added over the background", 118, 55, 0xA0B4D0FFu},
        {"the stove", 160, 75, 0xBBBBBBE6u},
        {"the fridge", 200, 60, 0xD8D8D8E6u},
    };
    for (const Probe& probe : probes) {
        const uint32_t pixel = pixels.GetPixel(probe.m_X, probe.m_Y);
        for (int shift = 0; shift < 32; shift += 8) {
            const int actual = int((pixel >> shift) & 0xFFu);
            const int expected = int((probe.m_Rgba >> shift) & 0xFFu);
            EXPECT_LE(std::abs(actual - expected), 2)
                << probe.m_What << ": " << std::hex << pixel << " not " << probe.m_Rgba;
        }
    }
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/model/testdata/gl-references/ShippedModelsInARow.png"));
}

} // namespace
} // namespace qf::app
