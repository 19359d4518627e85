// The published pets assembled as the game assembles a household's cat or
// dog and the pet shop's turning pet, from the looks the shipped pet types
// give (age, eye, fur and collar) over the published appearance databases,
// and drawn on Mesa: a tabby cat breathing and a brown dog mid-fidget, each
// in its fur and collar, checked against a kept reference frame.
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/MAZModelAssembly.h"
#include "world/model/Model.h"
#include "world/model/PublishedModelsFrameTestSupport.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "microedition/m3g/World.h"
#include "qf/renderer/FramePixels.h"

#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qf::app {
namespace {

constexpr int kPetsWidth = 256;
constexpr int kPetsHeight = 160;
constexpr float kPetsSpacing = 40.0f;

using PetsOnMesa = test::PublishedModelsFrameTest;

TEST_F(PetsOnMesa, ATabbyCatAndABrownDogInTheirFurAndCollars)
{
    MAZModelFactory factory(&m_Cache);
    InstallPublishedAppearances(factory);

    // The looks of the shipped OBJECT_CAT_TABBY and OBJECT_DOG_BROWN, the
    // right eye taking the left one as the scene makes it.
    const struct {
        const Symbol& m_Age;
        const char* m_Fur;
        const char* m_Clip;
        int m_Frames;
    } pets[] = { { MAZDescription::AgeCat, "fur_tabby", "ANIM_IDLE", 0 },
                 { MAZDescription::AgeDog, "fur_brown", "ANIM_IDLE_FIDGET", 12 } };
    std::vector<midp::ReferenceCountedPointer<Model>> models;
    midp::ReferenceCountedPointer<::m3g::World> world(new ::m3g::World());
    for (size_t i = 0; i < std::size(pets); ++i) {
        SCOPED_TRACE(pets[i].m_Age.c_str());
        MAZDescription record;
        record.m_Age = pets[i].m_Age;
        record.m_LeftEye = record.m_RightEye = Symbol("eye_brown");
        record.m_Skin = Symbol(pets[i].m_Fur);
        record.m_Head = Symbol("head");
        record.m_Torso = Symbol("body");
        record.m_Legs = Symbol("legs");
        record.m_Feet = Symbol("paws");
        record.m_Accessory = Symbol("collar");
        record.m_AccessoryColor = Symbol("accessory_red");
        midp::ReferenceCountedPointer<Model> model(new Model());
        model->AssembleZeb(record, 0);
        ASSERT_EQ(model->GetAssemblyKind(), Model::KIND_ZEB);
        ASSERT_TRUE(model->GetNode()) << "no base model for the pet";
        model->GetNode()->SetTranslation((float(i) - 0.5f) * kPetsSpacing, 0.0f, 0.0f);
        // The pets' idle clips that the shipped types name.
        for (const char* clip : { "ANIM_IDLE", "ANIM_IDLE_FIDGET", "ANIM_WALK" })
            EXPECT_TRUE(model->GetAnimPlayer()->HasAnim(Symbol(clip))) << clip;
        model->GetAnimPlayer()->StartAnim(Symbol(pets[i].m_Clip), AnimPlayer3D::OPTION_NO_BLENDING);
        model->UpdateAnim(0, false);
        for (int frame = 0; frame < pets[i].m_Frames; ++frame)
            model->UpdateAnim(40, false);
        world->AddChild(model->GetNode());
        models.push_back(model);
    }

    // In front of the two, a little above and to their right.
    const qf::m3g::FramePixels pixels = RenderRow(*world, kPetsWidth, kPetsHeight, 20.0f, 8.0f, 40.0f);
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/world/model/testdata/gl-references/PetsOnMesa.png"));

    // Each half of the frame holds its pet's fur (warm, red well above
    // blue, over the blue background) and its red collar.
    const auto count = [&pixels](int left, auto&& passes) {
        int found = 0;
        for (int y = 0; y < kPetsHeight; ++y)
            for (int x = left; x < left + kPetsWidth / 2; ++x)
                found += passes(pixels.GetPixel(x, y)) ? 1 : 0;
        return found;
    };
    const auto near = [](uint32_t pixel, int red, int green, int blue) {
        return std::abs(int(pixel >> 24) - red) < 40 && std::abs(int((pixel >> 16) & 0xFFu) - green) < 40 &&
               std::abs(int((pixel >> 8) & 0xFFu) - blue) < 40;
    };
    const struct {
        const char* m_What;
        int m_Left;
        int m_Red, m_Green, m_Blue;
        int m_AtLeast;
    } probes[] = { { "the cat's tabby fur", 0, 0xC0, 0x80, 0x40, 150 },
                   { "the dog's brown fur", kPetsWidth / 2, 0x8B, 0x5A, 0x2B, 150 },
                   { "the cat's red collar", 0, 0xB8, 0x3A, 0x32, 4 },
                   { "the dog's red collar", kPetsWidth / 2, 0xB8, 0x3A, 0x32, 4 } };
    for (const auto& probe : probes) {
        EXPECT_GE(count(probe.m_Left, [&](uint32_t pixel) { return near(pixel, probe.m_Red, probe.m_Green, probe.m_Blue); }),
                  probe.m_AtLeast)
            << probe.m_What;
    }
}

} // namespace
} // namespace qf::app
