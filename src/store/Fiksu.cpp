// The install tracker's launch and purchase events, written to the store's
// log channel.
#include "store/Fiksu.h"

#include "game/GameLogChannels.h"
#include "platform/linux/PlatformImpl.h"
#include "qf/LogBuffer.h"

#include <atomic>
#include <ostream>
#include <string>

namespace qf::fiksu {

namespace {
std::atomic<int> s_FiksuInitCount { 0 };

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}
} // namespace

void Init()
{
    s_FiksuInitCount.fetch_add(1);
    std::ostream& out = app::traceMTX.GetStream();
    out << "Install tracker: application launch";
    // The shared pointer lives until the loop ends, which keeps the options alive while they are
    // written. With a null pointer the loop is skipped and the line holds the launch text alone,
    // still ended by the newline below.
    if (const std::shared_ptr<const LaunchOptions> options = GetLaunchOptions())
        for (const auto& [key, value] : *options)
            out << " " << key.c_str() << "=" << value.c_str();
    out << "\n";
}

int GetInitCount()
{
    return s_FiksuInitCount.load();
}

void LogPurchase(const std::wstring& itemId, double price, const std::wstring& currency)
{
    app::traceMTX.GetStream() << "Install tracker: purchase " << Narrow(itemId) << " " << price << " "
                              << Narrow(currency) << "\n";
}

} // namespace qf::fiksu
