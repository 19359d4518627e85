// Linked into every GL test suite: for the whole run, a pass-through layer
// that records nothing stands in front of the driver, so that a GL call from
// a thread without a current context fails the test that made it (a
// destructor or a worker calling GL is caught wherever it happens).
#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class GLCallGuardEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_Guard = std::make_unique<zt::GLPassThrough>();
        m_Guard->SetRecording(false);
    }
    void TearDown() override { m_Guard.reset(); }

private:
    std::unique_ptr<zt::GLPassThrough> m_Guard;
};

[[maybe_unused]] testing::Environment* const kGLCallGuard =
    testing::AddGlobalTestEnvironment(new GLCallGuardEnvironment);

} // namespace
