// The buff component's own answers that need no person: which buffs the
// held ones exclude.
#include "people/live/ZebBuffs.h"

#include "savegame/Buff.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

std::unique_ptr<Buff> MakeExcluding(const char* id, std::initializer_list<const char*> excludes)
{
    auto buff = std::make_unique<Buff>();
    buff->m_ID = Symbol(id);
    for (const char* excluded : excludes)
        buff->m_Excludes.push_back(Symbol(excluded));
    return buff;
}

TEST(ZebBuffs, ABuffIsExcludedOnlyWhenAHeldBuffListsIt)
{
    const std::unique_ptr<Buff> calm = MakeExcluding("BUFF_TEST_CALM", {"BUFF_TEST_ANGRY", "BUFF_TEST_SAD"});
    const std::unique_ptr<Buff> tired = MakeExcluding("BUFF_TEST_TIRED", {"BUFF_TEST_ENERGETIC"});
    const std::unique_ptr<Buff> plain = MakeExcluding("BUFF_TEST_PLAIN", {});
    struct Case {
        const char* m_Buff;
        std::vector<const Buff*> m_Held;
        bool m_Excluded;
    };
    const Case cases[] = {
        {"BUFF_TEST_ANGRY", {}, false},
        {"BUFF_TEST_ANGRY", {calm.get()}, true},
        {"BUFF_TEST_SAD", {plain.get(), calm.get()}, true},
        {"BUFF_TEST_ENERGETIC", {calm.get(), tired.get()}, true},
        // A buff never excludes itself by being held, and what the held
        // buffs do not list stays free.
        {"BUFF_TEST_CALM", {calm.get()}, false},
        {"BUFF_TEST_HAPPY", {calm.get(), tired.get(), plain.get()}, false},
        // A gap in the held list is skipped.
        {"BUFF_TEST_ANGRY", {nullptr, calm.get()}, true},
        {"BUFF_TEST_ANGRY", {nullptr}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZebBuffs::IsExcludedByCurrentBuffs(Symbol(c.m_Buff), c.m_Held), c.m_Excluded)
            << c.m_Buff << " with " << c.m_Held.size() << " held";
}

} // namespace
} // namespace qf::app
