// The ticker answer's download and reading.
#include "data/TickerAnswer.h"

#include "symbols/DataUpdater.h"

#include "qf/Log.h"
#include "qf/MemoryBufferStream.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/URLResource.h"

#include <algorithm>
#include <string>

namespace qf::app {

namespace {
// A field the record lacks becomes an empty wide string, so a line with no "url", say, is still
// kept.
std::wstring WideField(const serialization::Object& record, const char* name)
{
    const String text = StringFromCString(CString(record.Get(name, "")));
    return std::wstring(text.c_str(), text.size());
}
} // namespace

TickerAnswer::TickerAnswer() = default;

TickerAnswer::~TickerAnswer() = default;

void TickerAnswer::Begin(const std::shared_ptr<ruckus::RuckusSession>& client)
{
    // A second call during a download changes nothing. Poll drops the settled request, after which
    // Begin can start another.
    if (m_Request || !client)
        return;
    m_Request = client->GetGameAsset(DataUpdater::MakeURI(kFileName).c_str());
}

bool TickerAnswer::Poll()
{
    if (!m_Request)
        return true;
    if (!m_Request->IsSettled())
        return false;
    std::vector<zorb::Ticker> tickers;
    if (m_Request->IsSucceeded() && Read(m_Request->GetBuffer(), tickers))
        zorb::SetTickerAnswer(zorb::TickerOutcome::Finish, std::move(tickers));
    else {
        // The requests waiting for the lines end failed: the ticker hides.
        log::info.GetStream() << "TickerAnswer: no news lines (" << m_Request->GetFailure() << ")\n";
        zorb::SetTickerAnswer(zorb::TickerOutcome::Fail, {});
    }
    // The request goes last, because the log line above still reads its failure.
    m_Request.reset();
    return true;
}

bool TickerAnswer::Read(const MemoryBuffer& body, std::vector<zorb::Ticker>& out)
{
    // Emptied before any check, so that a refused body leaves none of the caller's earlier lines
    // behind.
    out.clear();
    MemoryBufferStream stream(body);
    serialization::Database database(stream);
    if (!database.IsValid())
        return false;
    const serialization::Array records = database.GetRoot().GetArray("tickers");
    if (!records.IsValid())
        return false;
    // The limit counts records, not lines: of 70 records the first 64 are looked at, and an
    // invalid one among them is skipped without a later one taking its place.
    const int count = std::min(records.Size(), kMaxTickers);
    for (int i = 0; i < count; ++i) {
        const serialization::Object record = records.GetObject(i);
        if (!record.IsValid())
            continue;
        out.push_back({record.Get<int32_t>("id", 0), WideField(record, "title"), WideField(record, "url"),
                       WideField(record, "message")});
    }
    return true;
}

} // namespace qf::app
