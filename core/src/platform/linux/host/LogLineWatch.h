// Watches the program's log for lines holding given texts, from any thread
// that logs: the host's waits for a log line ask it which line last held
// each text.
#pragma once

#include "qf/LogBuffer.h"
#include "qf/String.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class LogLineWatch : public qf::log::ILogListener {
public:
    // Lines are numbered from 1 in the order they end.
    explicit LogLineWatch(std::vector<qf::CString> texts);
    // Stops watching when it watches the console.
    ~LogLineWatch() override;
    LogLineWatch(const LogLineWatch&) = delete;
    LogLineWatch& operator=(const LogLineWatch&) = delete;

    // Watches what the log channels write to the console from now on.
    void WatchConsole();

    // Pieces of one channel make up its lines; a line ends at its newline.
    void OnMessage(qf::log::LogBuffer* source, qf::log::LogBuffer* channel, const char* text, int length) override;

    // Lines ended so far.
    uint64_t GetLineCount() const;
    // Whether a line after line `after` held the text of that index.
    bool SeenAfter(size_t text, uint64_t after) const;
    // The index of `text` among the watched; -1 when it is not watched.
    int IndexOf(const qf::CString& text) const;

    // A line longer than this is taken as ended, so that a channel that
    // never ends its line cannot grow the watch without bound.
    static constexpr size_t kMaxLineBytes = 64 * 1024;

private:
    void EndLine(std::string& line);

    std::vector<std::string> m_Texts;
    // The line that last held each text; 0 for none.
    std::vector<uint64_t> m_LastSeen;
    std::map<const qf::log::LogBuffer*, std::string> m_Partial;
    uint64_t m_Lines = 0;
    bool m_WatchingConsole = false;
    mutable std::mutex m_Lock;
};
