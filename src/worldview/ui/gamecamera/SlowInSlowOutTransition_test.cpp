// The blend on its own: a callback set from the end callback belongs to the
// next blend, a blend of no duration ends at once, and frustum planes that
// were never set up stay zero through a blend.
#include "worldview/ui/gamecamera/SlowInSlowOutTransition.h"

#include "worldview/ui/gamecamera/CameraData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qf::app::gamecamera::CameraData;
using qf::app::gamecamera::Frustum;
using qf::app::gamecamera::SlowInSlowOutTransition;

TEST(SlowInSlowOutTransition, EndCallbackMaySetTheNextBlendsCallback)
{
    SlowInSlowOutTransition transition;
    CameraData from, to, out;
    to.m_Position = Vectormath::Aos::Point3(0.0f, 0.0f, 10.0f);
    int first = 0;
    int second = 0;
    transition.SetOnTransitionEnd([&] {
        ++first;
        transition.SetOnTransitionEnd([&second] { ++second; });
    });
    transition.m_Duration = 0.5f;
    EXPECT_EQ(transition.Update(from, to, out, 0.25f), 0);
    EXPECT_EQ(transition.Update(from, to, out, 0.25f), 1);
    EXPECT_EQ(transition.Update(from, to, out, 0.25f), 1) << "ended blends stay ended";
    transition.Reset();
    EXPECT_EQ(transition.Update(from, to, out, 0.5f), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(SlowInSlowOutTransition, NoDurationEndsAtOnceAndZeroPlanesStayZero)
{
    SlowInSlowOutTransition transition;
    CameraData from, to, out;
    to.m_Position = Vectormath::Aos::Point3(0.0f, 0.0f, 10.0f);
    EXPECT_EQ(transition.Update(from, to, out, 0.0f), 1);
    EXPECT_FLOAT_EQ(out.m_Position.getZ(), 10.0f);
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const Vectormath::Aos::Vector4& plane = out.m_Frustum.GetPlane(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plane[k], 0.0f) << i << " " << k;
    }
}

} // namespace
