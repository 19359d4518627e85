// The camera's frame allocates nothing: while a flag of this test is set,
// every allocation of the test's thread through the global operator new is
// counted, over frames that switch profiles with and without a blend while
// the dolly is dragged, the boom pinched and the yaw twisted. Under a
// sanitizer, which owns operator new, the count is not taken.
#include "worldview/ui/gamecamera/BoomSplineController.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"
#include "worldview/ui/gamecamera/YawController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZT_CAMERA_COUNTS_ALLOCATIONS 0
#else
#define ZT_CAMERA_COUNTS_ALLOCATIONS 1
#endif

#if ZT_CAMERA_COUNTS_ALLOCATIONS
namespace {

thread_local bool t_CountCameraAllocations = false;
thread_local int t_CameraAllocations = 0;

void* CountedAllocation(std::size_t size)
{
    if (t_CountCameraAllocations)
        ++t_CameraAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

// Replaced for the whole test program; they count only inside the frames
// of the test below.
void* operator new(std::size_t size)
{
    return CountedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocation(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
#endif

namespace {

using namespace qf::app::gamecamera;

TEST(GameCamera, FramesAllocateNothingWhileSwitchingAndMoving)
{
#if !ZT_CAMERA_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns operator new";
#else
    Camera camera(std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/data/camera.sb");
    const char* const names[] = {"houseMode", "townMode", "buildMode", "houseFocusMode", "zebsTalking"};
    std::shared_ptr<CameraProfile> profiles[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        profiles[i] = camera.ResolveProfile(names[i]);
        ASSERT_NE(profiles[i], nullptr) << names[i];
    }
    SlowInSlowOutTransition transition;
    camera.SetProfile(profiles[0], nullptr);
    camera.Update(0.016f);

    t_CameraAllocations = 0;
    t_CountCameraAllocations = true;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 40 == 0) {
            transition.m_Duration = 0.5f;
            camera.SetProfile(profiles[(frame / 40) % std::size(profiles)], frame % 80 ? &transition : nullptr);
        }
        const std::shared_ptr<CameraProfile>& profile = camera.GetProfile();
        if (DollyController* dolly = profile->GetController<DollyController>().get()) {
            if (frame % 10 < 6)
                dolly->ResetTargetPosition(dolly->m_Target + Vectormath::Aos::Vector3(3.0f, 0.0f, -2.0f), true, false);
            else if (frame % 10 == 6)
                dolly->CalculateTargetFromVelocity();
        }
        if (BoomSplineController* boom = profile->GetController<BoomSplineController>().get())
            boom->m_SplineTime = float(frame % 20) / 20.0f;
        if (YawController* yaw = profile->GetController<YawController>().get())
            yaw->IncrementYaw(0.01f, frame % 3 == 0);
        camera.Update(0.016f);
    }
    t_CountCameraAllocations = false;
    EXPECT_EQ(t_CameraAllocations, 0);
#endif
}

} // namespace
