// The log watch: lines put together per channel, each searched for every
// watched text as it ends.
#include "platform/linux/host/LogLineWatch.h"

#include "qf/ConsoleListener.h"

// Joins pieces of log text into lines and remembers, for each watched text, the number of the last
// line that held it. OnMessage adds to the source's partial line and passes it to EndLine, which
// counts, searches and empties it. One lock covers the partial lines, the count and the last-seen
// numbers, so other threads may query meanwhile.
LogLineWatch::LogLineWatch(std::vector<qf::CString> texts)
{
    for (const qf::CString& text : texts)
        m_Texts.emplace_back(text.c_str(), text.size());
    m_LastSeen.assign(m_Texts.size(), 0);
}

LogLineWatch::~LogLineWatch()
{
    if (m_WatchingConsole)
        qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr);
}

void LogLineWatch::WatchConsole()
{
    m_WatchingConsole = true;
    qf::log::ConsoleListener::GetConsoleListener().SetObserver(this);
}

void LogLineWatch::OnMessage(qf::log::LogBuffer* source, qf::log::LogBuffer*, const char* text, int length)
{
    if (!text || length <= 0)
        return;
    std::lock_guard<std::mutex> hold(m_Lock);
    std::string& line = m_Partial[source];
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            EndLine(line);
            continue;
        }
        line += text[i];
        if (line.size() >= kMaxLineBytes)
            EndLine(line);
    }
}

// Runs with m_Lock already held by OnMessage. Counting comes before the search, so the first line
// is 1 and a 0 in m_LastSeen can only mean not seen.
void LogLineWatch::EndLine(std::string& line)
{
    ++m_Lines;
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        if (line.find(m_Texts[i]) != std::string::npos)
            m_LastSeen[i] = m_Lines;
    }
    line.clear();
}

uint64_t LogLineWatch::GetLineCount() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Lines;
}

bool LogLineWatch::SeenAfter(size_t text, uint64_t after) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return text < m_LastSeen.size() && m_LastSeen[text] > after;
}

// Takes no lock because m_Texts does not change after construction.
int LogLineWatch::IndexOf(const qf::CString& text) const
{
    for (size_t i = 0; i < m_Texts.size(); ++i) {
        if (m_Texts[i] == std::string(text.c_str(), text.size()))
            return int(i);
    }
    return -1;
}
