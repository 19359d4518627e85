// A model's skeleton dumped into the debug shape batch: bones become axes,
// crosses and lines; their names are never drawn.
#include "world/model/DebugGraphicsVisualDump.h"

#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"

#include "microedition/m3g/Group.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
using qf::debug::DebugGraphics;

TEST(DebugGraphicsVisualDump, BonesBecomeAxesCrossesAndLinesWithoutNames)
{
    ReferenceCountedPointer<::m3g::Group> root(test::AddGroup(nullptr, "root"));
    ::m3g::Group* arm = test::AddGroup(root.get(), "arm");
    arm->SetTranslation(0, 10, 0);

    DebugGraphics batch;
    DebugGraphics::VisualDumpTreeInterface dump(batch);
    EXPECT_FALSE(dump.IsHighlight(arm));
    Model::VisualDumpTree(root.get(), root.get(), dump);

    // Two transforms of three axes and the arm's line; no node is
    // highlighted, so no cross.
    EXPECT_TRUE(batch.m_Texts.empty());
    ASSERT_EQ(batch.m_Lines.size(), 3u + 1u + 3u);
    const DebugGraphics::Line& xAxis = batch.m_Lines[0];
    EXPECT_EQ(xAxis.m_End.getX() - xAxis.m_Start.getX(), 1.0f);
    EXPECT_EQ(xAxis.m_Colour.GetARGB(), Color::RED.GetARGB());
    const DebugGraphics::Line& bone = batch.m_Lines[3];
    EXPECT_EQ(bone.m_Start.getY(), 0.0f);
    EXPECT_EQ(bone.m_End.getY(), 10.0f);
    EXPECT_EQ(bone.m_End.getW(), 1.0f);
    EXPECT_EQ(batch.m_Lines[4].m_Start.getY(), 10.0f) << "the arm's axes";

    const float at[3] = {0, 10, 0};
    dump.DrawMarker(at, qf::app::VisualDumpTreeInterface::Colour{255, 255, 0, 255});
    dump.DrawText("arm", at);
    ASSERT_EQ(batch.m_Lines.size(), 10u);
    EXPECT_TRUE(batch.m_Texts.empty());
    const DebugGraphics::Line& crossArm = batch.m_Lines[7];
    EXPECT_EQ(crossArm.m_Start.getX(), -8.0f);
    EXPECT_EQ(crossArm.m_End.getX(), 8.0f);
    EXPECT_EQ(crossArm.m_Colour.GetARGB(), Color::YELLOW.GetARGB());
}

} // namespace
} // namespace qf::app
