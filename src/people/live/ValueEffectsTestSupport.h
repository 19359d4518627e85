// Test support for what a person's gains and costs show: the floating values
// the icon layer is asked for and the texts the telemetry is given.
#pragma once

#include "worldview/ui/IconLayer.h"
#include "zorb/LogTelemetry.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace qf::app::test {

// The floating values shown, as "money:-5", "lsp:3", "xp:7" or "skill:0.5".
class ValueIconsRecorder final : public IconLayer {
public:
    void AddMoneyEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("money:" + std::to_string(amount));
    }
    void AddLifeStylePointEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("lsp:" + std::to_string(amount));
    }
    void AddXPEffect(const MapObject*, const Vectormath::Aos::Point3&, int amount, int) override
    {
        m_Shown.push_back("xp:" + std::to_string(amount));
    }
    void AddHobbySkillEffect(const MapObject*, const Vectormath::Aos::Point3&, float amount, int) override
    {
        m_Shown.push_back("skill:" + std::to_string(amount).substr(0, 4));
    }
    std::vector<std::string> m_Shown;
};

// The texts the telemetry is given while the recorder lives.
class TelemetryTextRecorder {
public:
    TelemetryTextRecorder()
    {
        zorb::InstallTelemetrySink([this](const zorb::TelemetryEvent& event) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Texts.push_back(event.m_Value2);
        });
    }
    ~TelemetryTextRecorder() { zorb::InstallTelemetrySink(nullptr); }
    TelemetryTextRecorder(const TelemetryTextRecorder&) = delete;
    TelemetryTextRecorder& operator=(const TelemetryTextRecorder&) = delete;

    std::vector<std::wstring> Texts() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Texts;
    }
    bool Heard(const std::wstring& text) const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end();
    }
    bool Silent() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Texts.empty();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::wstring> m_Texts;
};

} // namespace qf::app::test
