// The save-slot screen's stand-in: when it is done it asks its owner once to
// remove it, even when that drops the owner's last reference to it.
#include "network/ui/SelectSaveLayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(SelectSaveLayer, FinishAsksTheOwnerOnceToRemoveIt)
{
    struct Case {
        const char* m_Name;
        bool m_HasHandler;
        int m_Finishes;
        int m_Removals;
    };
    const Case cases[] = {
        { "no owner", false, 1, 0 },
        { "finished once", true, 1, 1 },
        { "finished twice", true, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto layer = std::make_shared<SelectSaveLayer>();
        EXPECT_STREQ(layer->GetName(), "SelectSaveLayer");
        EXPECT_FALSE(layer->IsFinished());
        int removals = 0;
        if (c.m_HasHandler)
            layer->SetDoneHandler([&removals](SelectSaveLayer&) { ++removals; });
        for (int i = 0; i < c.m_Finishes; ++i)
            layer->Finish();
        EXPECT_TRUE(layer->IsFinished());
        EXPECT_EQ(removals, c.m_Removals);
    }
}

TEST(SelectSaveLayer, OwnerMayDropItsLastReferenceWhileRemovingIt)
{
    // The owner's removal releases the screen from inside its own Finish.
    std::shared_ptr<SelectSaveLayer> owned = std::make_shared<SelectSaveLayer>();
    std::weak_ptr<SelectSaveLayer> watch = owned;
    SelectSaveLayer* removed = nullptr;
    owned->SetDoneHandler([&](SelectSaveLayer& layer) {
        removed = &layer;
        owned.reset();
    });
    SelectSaveLayer* raw = owned.get();
    raw->Finish();
    EXPECT_NE(removed, nullptr);
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace qf::app
