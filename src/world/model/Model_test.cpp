// What the scene reads of a model: a person's box from its pose.
#include "world/model/Model.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

TEST(Model, ZebBoundingBoxSpansThePose)
{
    Model model;
    model.CalculateZebBoundingBox();
    EXPECT_EQ(model.GetBoundingBoxMax().getY(), 0.0f);
    model.SetPosePoints({Model::Point3(1.0f, 0.0f, -2.0f), Model::Point3(-3.0f, 60.0f, 4.0f)});
    model.CalculateZebBoundingBox();
    EXPECT_EQ(model.GetBoundingBoxMin().getX(), -3.0f);
    EXPECT_EQ(model.GetBoundingBoxMin().getZ(), -2.0f);
    EXPECT_EQ(model.GetBoundingBoxMax().getY(), 60.0f);
    EXPECT_EQ(model.GetBoundingBoxMax().getZ(), 4.0f);
}

} // namespace
} // namespace qf::app
