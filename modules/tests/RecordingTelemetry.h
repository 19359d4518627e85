// Recorders of the platform SDK's telemetry and language calls for tests:
// while one lives it is the installed sink and keeps, in order, what the game
// sent. One of each kind at a time.
#pragma once

#include "zorb/LogTelemetry.h"
#include "zorb/SetLanguage.h"

#include <mutex>
#include <string>
#include <vector>

namespace qf::zorb {

class RecordingTelemetry {
public:
    RecordingTelemetry()
    {
        InstallTelemetrySink([this](const TelemetryEvent& event) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Events.push_back(event);
        });
    }
    // Returns once no event is still being recorded here.
    ~RecordingTelemetry() { InstallTelemetrySink(nullptr); }
    RecordingTelemetry(const RecordingTelemetry&) = delete;
    RecordingTelemetry& operator=(const RecordingTelemetry&) = delete;

    // Every event logged since the last clear, oldest first.
    std::vector<TelemetryEvent> Get() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Events.clear();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<TelemetryEvent> m_Events;
};

class RecordingLanguages {
public:
    RecordingLanguages()
    {
        InstallLanguageSink([this](const char* languageCode) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Codes.emplace_back(languageCode != nullptr ? languageCode : "");
        });
    }
    // Returns once no code is still being recorded here.
    ~RecordingLanguages() { InstallLanguageSink(nullptr); }
    RecordingLanguages(const RecordingLanguages&) = delete;
    RecordingLanguages& operator=(const RecordingLanguages&) = delete;

    // Every code set since the last clear, oldest first (a null code as "").
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Codes;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Codes.clear();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Codes;
};

} // namespace qf::zorb
