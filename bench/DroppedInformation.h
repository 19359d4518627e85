// While it lives, the information channel's lines are dropped: a benchmark
// whose step logs a line each time keeps only its figures in its output, and
// measures no writing of log lines.
#pragma once

#include "qf/LogBuffer.h"

namespace zt::bench {

class DroppedInformation final : public qf::log::ILogListener {
public:
    DroppedInformation() : m_Previous(qf::log::info.SetListener(this)) {}
    ~DroppedInformation() override { qf::log::info.SetListener(m_Previous); }
    DroppedInformation(const DroppedInformation&) = delete;
    DroppedInformation& operator=(const DroppedInformation&) = delete;
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char*, int) override {}

private:
    qf::log::ILogListener* m_Previous;
};

} // namespace zt::bench
