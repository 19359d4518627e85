// The news lines of the platform SDK's ticker service until the SDK exists:
// the game downloads the ticker answer from the game-asset server beside its
// content update ("tolvane/data/tickers.sb", an object database whose root
// holds "tickers": records of "id", "title", "url" and "message") and hands
// the lines to the SDK's stand-in, whose ticker requests then answer with
// them. Without an answer the requests answer with no lines.
#pragma once

#include "qf/MemoryBuffer.h"
#include "qf/RefCounted.h"
#include "zorb/Tickers.h"

#include <memory>
#include <vector>

namespace qf::ruckus {
class RuckusSession;
class URLResource;
} // namespace qf::ruckus

namespace qf::app {

class TickerAnswer {
public:
    static constexpr const char* kFileName = "tickers";
    // At most this many lines are taken from an answer.
    static constexpr int kMaxTickers = 64;

    TickerAnswer();
    ~TickerAnswer();
    TickerAnswer(const TickerAnswer&) = delete;
    TickerAnswer& operator=(const TickerAnswer&) = delete;

    // Starts the download unless one is under way; nothing without a client.
    void Begin(const std::shared_ptr<ruckus::RuckusSession>& client);
    // Once the download has settled: a readable answer becomes the stand-in's
    // lines. True when nothing is pending any more.
    bool Poll();

    // The lines of an answer, in order; false (and no lines) when the bytes
    // are not a database with a "tickers" array.
    static bool Read(const MemoryBuffer& body, std::vector<zorb::Ticker>& out);

private:
    Ref<ruckus::URLResource> m_Request;
};

} // namespace qf::app
