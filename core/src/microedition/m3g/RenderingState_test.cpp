// Tests of the rendering state objects: compositing and polygon modes, fog,
// backgrounds and the world's background, with their class identities,
// fixed-point storage and duplication.
#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using m3g::Background;
using m3g::CompositingMode;
using m3g::Fog;
using m3g::Object3D;
using m3g::PolygonMode;
using midp::ReferenceCountedPointer;

// Checks the state objects by setting values, duplicating and comparing the copy with the source
// or with construction values. The helper below turns a raw duplicate into a counted pointer of
// the source's own type, which then owns the copy. Sources mostly live on the stack, while the
// world is held by a counted pointer. Values are moved off their defaults before duplication,
// because otherwise a field that was not copied would look the same as one that was.
template <class T>
ReferenceCountedPointer<T> DuplicateOf(T& source)
{
    // The cast holds because a duplicate has the same class as its source. A failed duplication
    // arrives as null, which is why callers assert on the pointer before using it.
    return ReferenceCountedPointer<T>(static_cast<T*>(source.Duplicate()));
}

TEST(RenderingState, ClassIdentities)
{
    CompositingMode compositing;
    PolygonMode polygon;
    Fog fog;
    Background background;
    struct Case {
        Object3D* object;
        int unique, cast, mask;
    };
    const Case cases[] = {
        {&compositing, 6, 0x6, 0x1F},
        {&polygon, 8, 0xE, 0x1F},
        {&fog, 7, 0x7, 0x1F},
        {&background, 4, 0x4, 0x1F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->GetM3GUniqueClassID(), c.unique);
        EXPECT_EQ(c.object->GetM3GCastID(), c.cast) << c.unique;
        EXPECT_EQ(c.object->GetM3GCastMask(), c.mask) << c.unique;
    }
    EXPECT_EQ(m3g::m3g_cast<Fog>(static_cast<Object3D*>(&fog)), &fog);
    // The masked ID must equal the class ID exactly. The bits of 0x4 are all contained in 0x7, but
    // 0x4 is not 0x7, so a background is no fog.
    EXPECT_EQ(m3g::m3g_cast<Fog>(static_cast<Object3D*>(&background)), nullptr);
    EXPECT_EQ(m3g::m3g_cast<PolygonMode>(static_cast<Object3D*>(&compositing)), nullptr);
}

TEST(CompositingMode, NewModeReplacesAndTestsAndWritesEverything)
{
    CompositingMode mode;
    EXPECT_EQ(mode.GetBlending(), CompositingMode::REPLACE);
    EXPECT_EQ(mode.GetAlphaThreshold(), 0.0f);
    EXPECT_TRUE(mode.IsDepthTestEnabled());
    EXPECT_TRUE(mode.IsDepthWriteEnabled());
    EXPECT_TRUE(mode.IsColorWriteEnabled());
    EXPECT_TRUE(mode.IsAlphaWriteEnabled());
    EXPECT_EQ(mode.GetDepthOffsetFactor(), 0.0f);
    EXPECT_EQ(mode.GetDepthOffsetUnits(), 0.0f);
}

TEST(CompositingMode, ThresholdAndOffsetsAreStoredIn16Dot16)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        float value;
        int32_t stored;
    };
    // The stored value is the input times 65536 with the fraction dropped: 0.5 gives 32768 =
    // 0x8000, and 0.75001 gives about 49152.66, stored as 49152 = 0xC000. For -0.00001 the product
    // is about -0.66, which becomes 0; rounding down would give -1.
    const Case cases[] = {
        {0.5f, 0x8000},
        {0.00001f, 0}, // below one step: truncated to 0
        {1.0f, 0x10000},
        {-0.5f, -0x8000},
        {-0.00001f, 0}, // truncated toward zero, not down
        {0.75001f, 0xC000},
        // Out of range and NaN saturate or read 0 instead of converting out of range.
        {1e10f, kMax},
        {-1e10f, kMin},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        CompositingMode mode;
        mode.SetAlphaThreshold(c.value);
        // The units get the negated value, so each row tests both signs.
        mode.SetDepthOffset(c.value, -c.value);
        EXPECT_EQ(mode.GetAlphaThresholdFixed(), c.stored) << c.value;
        // Expected from the stored integer, not from the input, since the getter can only return
        // what survived the truncation.
        EXPECT_EQ(mode.GetAlphaThreshold(), static_cast<float>(c.stored) / 65536.0f) << c.value;
        EXPECT_EQ(mode.GetDepthOffsetFactor(), static_cast<float>(c.stored) / 65536.0f) << c.value;
        // Rows at the limits are left out because the int32 limits are not each other's negatives:
        // kMin is -kMax - 1. Rows stored as 0 expect -0.0f, which compares equal to 0.0f.
        if (c.stored != kMin && c.stored != kMax) {
            EXPECT_EQ(mode.GetDepthOffsetUnits(), -static_cast<float>(c.stored) / 65536.0f) << c.value;
        }
    }
}

TEST(CompositingMode, DuplicateCopiesEveryField)
{
    CompositingMode source;
    source.SetBlending(CompositingMode::MODULATE_X2);
    // 0.25, 1.5 and -2.0 are whole numbers of 1/65536 steps, so they come back exactly and can be
    // compared without a tolerance.
    source.SetAlphaThreshold(0.25f);
    source.SetDepthOffset(1.5f, -2.0f);
    // All four switches start as true, so only false can show that they were copied.
    source.SetDepthTestEnable(false);
    source.SetDepthWriteEnable(false);
    source.SetColorWriteEnable(false);
    source.SetAlphaWriteEnable(false);
    source.SetUserID(9);
    ReferenceCountedPointer<CompositingMode> copy = DuplicateOf(source);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), &source);
    EXPECT_EQ(copy->GetBlending(), CompositingMode::MODULATE_X2);
    EXPECT_EQ(copy->GetAlphaThreshold(), 0.25f);
    EXPECT_EQ(copy->GetDepthOffsetFactor(), 1.5f);
    EXPECT_EQ(copy->GetDepthOffsetUnits(), -2.0f);
    EXPECT_FALSE(copy->IsDepthTestEnabled());
    EXPECT_FALSE(copy->IsDepthWriteEnabled());
    EXPECT_FALSE(copy->IsColorWriteEnabled());
    EXPECT_FALSE(copy->IsAlphaWriteEnabled());
    EXPECT_EQ(copy->GetUserID(), 9);
}

TEST(PolygonMode, DefaultsAndDuplicate)
{
    PolygonMode source;
    EXPECT_EQ(source.GetCulling(), PolygonMode::CULL_BACK);
    EXPECT_EQ(source.GetWinding(), PolygonMode::WINDING_CCW);
    EXPECT_FALSE(source.IsTwoSidedLightingEnabled());
    EXPECT_FALSE(source.IsLocalCameraLightingEnabled());
    EXPECT_FALSE(source.IsPerspectiveCorrectionEnabled());

    // Each of the five settings is moved away from its default before the copy is made.
    source.SetCulling(PolygonMode::CULL_NONE);
    source.SetWinding(PolygonMode::WINDING_CW);
    source.SetTwoSidedLightingEnable(true);
    source.SetLocalCameraLightingEnable(true);
    source.SetPerspectiveCorrectionEnable(true);
    ReferenceCountedPointer<PolygonMode> copy = DuplicateOf(source);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetCulling(), PolygonMode::CULL_NONE);
    EXPECT_EQ(copy->GetWinding(), PolygonMode::WINDING_CW);
    EXPECT_TRUE(copy->IsTwoSidedLightingEnabled());
    EXPECT_TRUE(copy->IsLocalCameraLightingEnabled());
    EXPECT_TRUE(copy->IsPerspectiveCorrectionEnabled());
}

// Fog and backgrounds have no duplication of their own: a copy keeps only
// the scene-object part and construction values for the rest.
TEST(RenderingState, FogAndBackgroundDuplicatesKeepConstructionValues)
{
    Fog fog;
    EXPECT_EQ(fog.GetMode(), Fog::LINEAR);
    EXPECT_EQ(fog.GetDensity(), 1.0f);
    EXPECT_EQ(fog.GetNearDistance(), 0.0f);
    EXPECT_EQ(fog.GetFarDistance(), 1.0f);
    EXPECT_EQ(fog.GetColor(), 0);
    fog.SetMode(Fog::EXPONENTIAL);
    fog.SetLinear(10.0f, 50.0f);
    fog.SetUserID(3);
    EXPECT_EQ(fog.GetNearDistance(), 10.0f);
    EXPECT_EQ(fog.GetFarDistance(), 50.0f);
    ReferenceCountedPointer<Fog> fogCopy = DuplicateOf(fog);
    ASSERT_NE(fogCopy.get(), nullptr);
    // The ID belongs to the scene-object part and is copied, whereas the mode and distances set
    // above fall back to LINEAR and 1.0.
    EXPECT_EQ(fogCopy->GetUserID(), 3);
    EXPECT_EQ(fogCopy->GetMode(), Fog::LINEAR);
    EXPECT_EQ(fogCopy->GetFarDistance(), 1.0f);

    Background background;
    EXPECT_EQ(background.GetColor(), 0);
    EXPECT_TRUE(background.IsColorClearEnabled());
    EXPECT_TRUE(background.IsDepthClearEnabled());
    // 0xFF102030 does not fit a positive int, so it is cast going in and compared as unsigned
    // coming out.
    background.SetColor(static_cast<int>(0xFF102030u));
    background.SetColorClearEnable(false);
    background.SetDepthClearEnable(false);
    background.SetName("sky");
    EXPECT_EQ(static_cast<uint32_t>(background.GetColor()), 0xFF102030u);
    ReferenceCountedPointer<Background> backgroundCopy = DuplicateOf(background);
    ASSERT_NE(backgroundCopy.get(), nullptr);
    EXPECT_EQ(backgroundCopy->GetName(), qf::CString("sky"));
    EXPECT_EQ(backgroundCopy->GetColor(), 0);
    EXPECT_TRUE(backgroundCopy->IsColorClearEnabled());
    EXPECT_TRUE(backgroundCopy->IsDepthClearEnabled());
}

TEST(RenderingState, WorldHoldsItsBackgroundCountedAndDoesNotCopyIt)
{
    ReferenceCountedPointer<m3g::World> world(new m3g::World());
    EXPECT_EQ(world->GetBackground(), nullptr);
    world->SetBackground(new Background());
    // Setting the background it alone keeps alive again leaves it alive.
    world->SetBackground(world->GetBackground());
    ASSERT_NE(world->GetBackground(), nullptr);
    // Exactly one count, the world's own: setting the same background again neither added a count
    // nor lost one.
    EXPECT_EQ(world->GetBackground()->GetReferenceCount(), 1);

    midp::array<Object3D*> none;
    // The background is set at this point and still not listed among the world's references.
    EXPECT_EQ(world->GetReferences(none), 0);
    ReferenceCountedPointer<m3g::World> copy(static_cast<m3g::World*>(world->Duplicate()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetBackground(), nullptr);

    // A second count keeps the background alive when the world lets go of it; the count of 1 below
    // is then this pointer's.
    ReferenceCountedPointer<Background> kept(world->GetBackground());
    world->SetBackground(nullptr);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
}

} // namespace
