/*
 * Checks the names given to states and events, and the ids a module registry hands out, at the
 * edges of their ranges. Each registry is a local object passed in explicitly, so the tests do not
 * depend on what is registered in the process or on their own order.
 */
#include "zorb/core/CoreStates.h"
#include "zorb/core/ModuleRegistry.h"

#include <gtest/gtest.h>

namespace {

// A module with empty request handlers, since these tests register modules and ask for names but
// send no requests.
class NamedModule : public zorb::MTX_Module {
public:
    void PrepareRequest(int, zorb::Value&) override {}
    void OnNetworkDone(int, int, const zorb::Value&) override {}
    void OnNetworkError(int, int, const zorb::Value&) override {}
    std::string GetStateName(int moduleState) const override { return "SOCIAL_" + std::to_string(moduleState); }
};

TEST(ZorbCoreStates, StatesAreNamedByTheTableOrTheirModule) {
    // Left empty while the table runs, so that the row with 65536 meets an id nobody holds; the
    // module is added afterwards.
    zorb::ModuleRegistry modules;
    NamedModule social;
    struct Case {
        int state, moduleId, moduleState;
        const char* name;
    } cases[] = {
        {0, -1, -1, "MTX_STATE_NONE"},
        {3, -1, -1, "MTX_STATE_GETVNUID"},
        {8, -1, -1, "MTX_STATE_GETHWID"},
        {71, -1, -1, "MTX_STATE_SOCIALEND"},
        {73, -1, -1, "MTX_STATE_GET_IPLOCATION"},
        {82, -1, -1, "MTX_STATE_GETVNDEVICEID"},
        {72, -1, -1, "UNDEFINED MODULE"},
        {72, 65536, -1, "UNDEFINED MODULE"},
        {72, 65536, 4, "UNKNOWN MODULE ID, 65536"},
        {83, -1, -1, "UNKNOWN STATE ID, 83"},
        {-1, -1, -1, "UNKNOWN STATE ID, -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorb::GetStateName(c.state, c.moduleId, c.moduleState, modules), c.name) << c.state;

    modules.Add(&social);
    // The first module added receives 65536, so the same arguments that gave "UNKNOWN MODULE ID,
    // 65536" in the table now reach its own GetStateName.
    EXPECT_EQ(zorb::GetStateName(72, 65536, 4, modules), "SOCIAL_4");
    EXPECT_EQ(zorb::GetStateName(72, 65537, 4, modules), "UNKNOWN MODULE ID, 65537");
}

TEST(ZorbCoreStates, EventsWithoutANameAreNamedByTheirNumber) {
    struct Case {
        int event;
        const char* name;
    } cases[] = {
        {0, "Event_None"},
        {15, "Event_PurchaseItemBegin"},
        {16, "UNKNOWN EVENT ID, 16"},
        {17, "Event_PurchaseItemDone"},
        {37, "Event_ServerError"},
        {57, "Event_ServerUnavailable"},
        {189, "Event_GetVNDeviceIdError"},
        {190, "UNKNOWN EVENT ID, 190"},
        // A live event of the chains, still unnamed here.
        {212, "UNKNOWN EVENT ID, 212"},
        {-5, "UNKNOWN EVENT ID, -5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zorb::GetEventIDName(c.event), c.name);
    EXPECT_EQ(zorb::Event_GeneralError, 66);
    EXPECT_EQ(zorb::MTX_STATE_GET_VELORA_DEFENSIVE_SWITCHES, 52);
}

TEST(ZorbModuleRegistry, IdsFollowTheOrderOfRegistrationAndNeedTheModuleBit) {
    zorb::ModuleRegistry modules;
    NamedModule first, second;
    modules.Add(&first);
    modules.Add(&second);
    // Adding a module again keeps its id, and adding null is ignored. Neither takes a place: ids
    // are 65536 plus the index, and 65538 finds nothing below.
    modules.Add(&first);
    modules.Add(nullptr);
    EXPECT_EQ(first.m_ModuleId, 65536);
    EXPECT_EQ(second.m_ModuleId, 65537);
    EXPECT_EQ(modules.GetModuleFromId(65536), &first);
    EXPECT_EQ(modules.GetModuleFromId(65537), &second);
    // Index 1 without the bit, past the end, or negative: nothing.
    EXPECT_EQ(modules.GetModuleFromId(1), nullptr);
    EXPECT_EQ(modules.GetModuleFromId(65538), nullptr);
    // In two's complement -1 has the 65536 bit set, so testing that bit alone would not reject it.
    EXPECT_EQ(modules.GetModuleFromId(-1), nullptr);
}

} // namespace
