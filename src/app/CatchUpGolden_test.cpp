// The day-long catch-up of the dev save "away-24h" kept as a trace: the save
// opened a day after everybody in it was last brought up to date, the
// scene's catch-up run as the lot's load runs it, and every pass of every
// person written down (action, phase, time used) with everybody's needs and
// queue at the end. The trace must equal catchup_24h.trace in the tests' data folder;
// ZT_UPDATE_GOLDEN=1 writes it anew.
#include "AwaySave.h"
#include "LotSimulation.h"
#include "TestSupport.h"

#include "app/SceneGame.h"
#include "definitions/Action.h"
#include "people/live/ActionData.h"
#include "people/live/ZebObject.h"
#include "savegame/Motive.h"
#include "savegame/ZebRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::Symbol;

constexpr const char* kCatchUpGoldenFile = ZT_APP_TESTDATA_DIR "/catchup_24h.trace";

std::string CatchUpGoldenFloat(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", value);
    return text;
}

// What the person is doing: the action and the phase it stands in.
std::string CatchUpGoldenDoing(const qf::app::ZebObject& zeb)
{
    const qf::app::ActionData* action = zeb.GetCurrentActionData();
    if (action == nullptr)
        return "action= phase=-1:";
    return std::string("action=") + (action->m_Action ? action->m_Action->GetID().c_str() : "") +
           " phase=" + std::to_string(action->m_PhaseIndex) + ":" + action->m_CurrentPhase.GetID().c_str();
}

// A person who writes down each of its catch-up calls; a call is one pass,
// as the scene calls each person at most once a pass.
class CatchUpGoldenZeb final : public qf::app::ZebObject {
public:
    CatchUpGoldenZeb(qf::app::ISceneGame* scene, std::shared_ptr<qf::app::ZebRecord> record,
                     std::vector<std::string>& trace)
        : ZebObject(scene, std::move(record)), m_Trace(trace)
    {
    }

    bool RestoreRealTimeActionState(float seconds) override
    {
        const std::string before = CatchUpGoldenDoing(*this);
        const int64_t start = m_LastUpdateTime;
        const bool more = ZebObject::RestoreRealTimeActionState(seconds);
        m_Trace.push_back("pass=" + std::to_string(++m_Passes) + " zeb=" + GetID().c_str() + " " + before +
                          " used_ms=" + std::to_string(m_LastUpdateTime - start) + " then " +
                          CatchUpGoldenDoing(*this) + (more ? " more" : " done"));
        return more;
    }

private:
    std::vector<std::string>& m_Trace;
    int m_Passes = 0;
};

class CatchUpGoldenScene final : public qf::app::SceneGame {
public:
    CatchUpGoldenScene(qf::app::AppEngine* engine, std::vector<std::string>& trace)
        : SceneGame(engine), m_Trace(trace)
    {
    }
    qf::Ref<qf::app::ZebObject> NewZebObject(std::shared_ptr<qf::app::ZebRecord> record) override
    {
        return qf::Ref<qf::app::ZebObject>(new CatchUpGoldenZeb(this, std::move(record), m_Trace));
    }

private:
    std::vector<std::string>& m_Trace;
};

// Opens the dev save at its time; the lot's load catches everybody up.
// The trace of the passes, then each person's needs and queue.
std::string CatchUpGoldenRun()
{
    std::vector<std::string> trace;
    zt::LotSimulationOptions options;
    options.m_SaveFile = ZT_AWAY_SAVE_FILE;
    options.m_Location = zt::kAwaySaveLot;
    options.m_StartUTC = zt::kAwaySaveNowUTC;
    options.m_MakeScene = [&trace](qf::app::AppEngine* engine) -> std::unique_ptr<qf::app::SceneGame> {
        return std::make_unique<CatchUpGoldenScene>(engine, trace);
    };
    zt::LotSimulation simulation(options);
    EXPECT_TRUE(simulation.IsReady()) << simulation.GetError();
    std::string text;
    for (const std::string& line : trace)
        text += line + "\n";
    for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot()) {
        text += std::string("end zeb=") + zeb->GetID().c_str() + " needs";
        // By name: the keeper's order is the order the needs were made in.
        std::vector<std::string> needs;
        if (qf::app::ZebRecord* record = zeb->GetZebRecord()) {
            for (const qf::app::Motive* motive : record->GetMotiveKeeper().GetMotives())
                needs.push_back(std::string(motive->GetID().c_str()) + "=" +
                                CatchUpGoldenFloat(record->GetMotiveLevel(motive->GetID())));
        }
        std::sort(needs.begin(), needs.end());
        for (const std::string& need : needs)
            text += " " + need;
        text += " queue";
        for (const std::shared_ptr<qf::app::ActionData>& entry : zeb->GetActionQueue())
            text += std::string(" ") + (entry->m_Action ? entry->m_Action->GetID().c_str() : "?") + "@" +
                    std::to_string(entry->m_PhaseIndex);
        text += "\n";
    }
    return text;
}

TEST(CatchUpGolden, AwayADayGivesTheKeptTrace)
{
    const std::string trace = CatchUpGoldenRun();
    ASSERT_NE(trace.find("pass=1 "), std::string::npos) << "nobody was caught up:\n" << trace;
    const char* update = std::getenv("ZT_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(kCatchUpGoldenFile, std::ios::binary) << trace;
        GTEST_SKIP() << "wrote " << kCatchUpGoldenFile;
    }
    const std::string kept = zt::ReadFile(kCatchUpGoldenFile);
    const std::string difference = zt::FirstTraceDifference(kept, trace, "kept", "now");
    if (!difference.empty()) {
        const std::string written = zt::MakeTempDir("catchup-golden") + "/catchup_24h.trace";
        std::ofstream(written, std::ios::binary) << trace;
        ADD_FAILURE() << "the catch-up left the kept trace at " << difference << "\nthe new trace is in "
                      << written << " (left after the run with ZT_KEEP_TEST_TMP=1); ZT_UPDATE_GOLDEN=1 keeps it";
    }
}

TEST(CatchUpGolden, TwoRunsInOneProcessCatchUpAlike)
{
    const std::string first = CatchUpGoldenRun();
    const std::string second = CatchUpGoldenRun();
    EXPECT_EQ(zt::FirstTraceDifference(first, second, "kept", "now"), "");
}

} // namespace
