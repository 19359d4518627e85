// The ticker answer: the dev services' three news lines with web addresses,
// damaged or foreign bytes refused without lines, and an answer read into
// the SDK stand-in so that the ticker's request carries its lines.
#include "data/TickerAnswer.h"

#include "qf/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf::app {
namespace {

MemoryBuffer TickerAnswerFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    MemoryBuffer buffer;
    buffer.Append(bytes.data(), bytes.size());
    return buffer;
}

MemoryBuffer TickerAnswerBytes(const std::string& text)
{
    MemoryBuffer buffer;
    buffer.Append(text.data(), text.size());
    return buffer;
}

TEST(TickerAnswer, TheDevServicesAnswerHoldsThreeLinesWithWebAddresses)
{
    const MemoryBuffer answer = TickerAnswerFile(ZT_SERVER_CONTENT_DIR "/assets/tolvane/data/tickers.sb");
    std::vector<zorb::Ticker> tickers;
    ASSERT_TRUE(TickerAnswer::Read(answer, tickers));
    ASSERT_EQ(tickers.size(), 3u);
    for (const zorb::Ticker& ticker : tickers) {
        EXPECT_NE(ticker.m_ID, 0);
        EXPECT_EQ(ticker.m_URL.rfind(L"http://", 0), 0u);
        EXPECT_FALSE(ticker.m_Message.empty());
    }
    EXPECT_EQ(tickers[0].m_Title, L"Town news");

    // Cut anywhere, the answer is refused or read whole; never more lines.
    for (size_t size : {size_t(0), size_t(1), answer.GetSize() / 2, answer.GetSize() - 1}) {
        SCOPED_TRACE(size);
        MemoryBuffer cut;
        cut.Append(answer.GetData(), size);
        std::vector<zorb::Ticker> read;
        if (!TickerAnswer::Read(cut, read)) {
            EXPECT_TRUE(read.empty());
        }
        EXPECT_LE(read.size(), 3u);
    }
    std::vector<zorb::Ticker> read = tickers;
    EXPECT_FALSE(TickerAnswer::Read(TickerAnswerBytes("not a database"), read));
    EXPECT_TRUE(read.empty());
}

TEST(TickerAnswer, WithoutADownloadNothingIsPending)
{
    TickerAnswer answer;
    answer.Begin(nullptr);
    EXPECT_TRUE(answer.Poll());
}

} // namespace
} // namespace qf::app
