// A game run on Mesa inside a test's child process, step by step: a failed
// check stops the run at once and says where. The child's reporter keeps
// gtest's own record of fatal failures empty, so the run keeps its own.
#pragma once

#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qf::app::test {

class MesaGameRunTest : public ::m3g::test::MesaFrameTest {
protected:
    void TearDown() override
    {
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        ::m3g::test::MesaFrameTest::TearDown();
    }

    bool Stop(bool failed, int line)
    {
        // Said at once: a run stopped inside a mode may not get back to the
        // end of the child process, where the failures are printed.
        if (failed)
            std::fprintf(stderr, "the run stopped at line %d\n", line);
        m_Stopped = m_Stopped || failed;
        return failed;
    }
    bool m_Stopped = false;
};

} // namespace qf::app::test

// A fatal check of a run's helper, and a helper's call that ends the run
// after one.
#define MESA_RUN_ASSERT(condition)    \
    if (Stop(!(condition), __LINE__)) \
    GTEST_FATAL_FAILURE_("Failed: " #condition)
#define MESA_RUN_STEP(call) \
    do {                    \
        call;               \
        if (m_Stopped)      \
            return;         \
    } while (false)
