// The scene's people bookkeeping on its own: what a replaced person leaves
// behind.
#include "app/SceneZebRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

// Checks that storing a new person under a used id removes the old one from the registry's
// non-owning lists and leaves a bystander alone. A small struct held by shared_ptr plays the
// person, so a weak_ptr can show when the old object dies. Both activation routes are run, as a
// pass decides which map takes the entry.
struct RegistryTestZeb {
    int m_Number = 0;
};

using RegistryTestRegistry = SceneZebRegistry<RegistryTestZeb, std::shared_ptr<RegistryTestZeb>>;

TEST(SceneZebRegistry, AReplacedPersonLeavesTheActivePeopleAndThePendingLists)
{
    for (const bool passRunning : { false, true }) {
        SCOPED_TRACE(passRunning ? "activated during a pass" : "activated");
        RegistryTestRegistry registry;
        const Symbol id("ZEB_REPLACED");
        const Symbol other("ZEB_OTHER");
        std::weak_ptr<RegistryTestZeb> old;
        {
            auto first = std::make_shared<RegistryTestZeb>(RegistryTestZeb { 1 });
            old = first;
            // Moved in, so that the registry becomes the only owner and `old` can expire on
            // replacement.
            RegistryTestZeb* stored = registry.Store(id, std::move(first));
            registry.Activate(id, stored, passRunning);
            registry.FlagForRemoval(stored);
            registry.FlagForBackgroundAddition(stored);
        }
        RegistryTestZeb* bystander = registry.Store(other, std::make_shared<RegistryTestZeb>(RegistryTestZeb { 3 }));
        registry.Activate(other, bystander, false);
        registry.FlagForRemoval(bystander);

        RegistryTestZeb* second = registry.Store(id, std::make_shared<RegistryTestZeb>(RegistryTestZeb { 2 }));
        // The map held the only reference: nothing may still point at it.
        EXPECT_TRUE(old.expired());
        EXPECT_EQ(registry.Get(id), second);
        EXPECT_EQ(registry.FindActive(id), nullptr);
        EXPECT_EQ(registry.GetPendingActive().Find(id), nullptr);
        // The list held the first person and then the bystander, so only the matching pointer was
        // taken out.
        EXPECT_EQ(registry.GetRemovalList(), (std::vector<RegistryTestZeb*> { bystander }));
        EXPECT_TRUE(registry.GetBackgroundAdditionList().empty());
        EXPECT_EQ(registry.FindActive(other), bystander);
    }
}

} // namespace
} // namespace qf::app
