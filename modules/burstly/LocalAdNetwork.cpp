// The local ad network: loads answer at once from the zone table, so a view
// hears of its ad inside the call that asked for it, as it would hear of a
// cached one.
#include "burstly/LocalAdNetwork.h"

#include "netlibs/RuckusLibraries.h"
#include "qf/Platform.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace qf::burstly {

namespace {
// GetZone gives this name as the failing network of a zone that is not in the table.
const char kServerNetwork[] = "adserve";

// A loopback exchange with the dev services is quick; one that is not
// answered soon is taken as none.
constexpr long kBalanceTimeoutMs = 2000;

// The write callback for libcurl, which may deliver one body in several pieces, so the limit
// counts what has already arrived. Returning less than was offered makes libcurl abort the
// transfer, and ExchangeBalance then reports no answer.
size_t AppendAnswer(char* data, size_t size, size_t count, void* answer)
{
    std::string& text = *static_cast<std::string*>(answer);
    // An answer is one short line; a longer one is no balance.
    if (text.size() + size * count > 64)
        return 0;
    text.append(data, size * count);
    return size * count;
}

// The balance the dev services answer ("balance=N"), after posting `body`
// when it is not empty; false when there is no such answer.
bool ExchangeBalance(const std::string& url, const std::string& body, int& balance)
{
    const ruckus::RuckusCurl* curl = ruckus::RuckusCurl::Get();
    if (!curl)
        return false;
    static std::once_flag s_Init;
    // The global setup must run once per process, and balance calls can come from several threads
    // at the same time.
    std::call_once(s_Init, [curl] { curl->m_GlobalInit(CURL_GLOBAL_DEFAULT); });
    CURL* easy = curl->m_EasyInit();
    if (!easy)
        return false;
    std::string answer;
    curl->m_EasySetOpt(easy, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which is needed when transfers run on
    // several threads.
    curl->m_EasySetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->m_EasySetOpt(easy, CURLOPT_TIMEOUT_MS, kBalanceTimeoutMs);
    curl->m_EasySetOpt(easy, CURLOPT_WRITEFUNCTION, &AppendAnswer);
    curl->m_EasySetOpt(easy, CURLOPT_WRITEDATA, &answer);
    // libcurl copies the body here and turns the request into a POST; with an empty body it stays
    // a GET.
    if (!body.empty())
        curl->m_EasySetOpt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    long status = 0;
    const bool done = curl->m_EasyPerform(easy) == CURLE_OK;
    if (done)
        curl->m_EasyGetInfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl->m_EasyCleanup(easy);
    static const std::string kField = "balance=";
    if (!done || status != 200 || answer.compare(0, kField.size(), kField) != 0)
        return false;
    const std::string digits = answer.substr(kField.size());
    // At most ten digits always fit a long long, so stoll cannot throw; 9999999999 gets this far
    // and is refused by the INT_MAX check. A sign, a space or a trailing newline makes the whole
    // answer invalid.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long value = std::stoll(digits);
    if (value > INT_MAX)
        return false;
    balance = static_cast<int>(value);
    return true;
}

// The width and height of a PNG file from its header; false for anything
// that is not one.
bool ReadPNGSize(const std::filesystem::path& path, uint32_t& width, uint32_t& height)
{
    static const unsigned char kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // Just enough of the file to reach the size: 8 signature bytes, 4 of chunk length, 4 of chunk
    // type, then width and height at 4 bytes each. A shorter file fails the read.
    unsigned char header[24];
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(header), sizeof(header)))
        return false;
    if (!std::equal(kSignature, kSignature + 8, header) || std::string(reinterpret_cast<char*>(header + 12), 4) != "IHDR")
        return false;
    // PNG stores numbers with the high byte first, so the bytes 0, 0, 1, 64 give 320. Widening
    // before the shift keeps a high first byte out of an int's sign bit.
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    width = be32(header + 16);
    height = be32(header + 20);
    return width > 0 && height > 0 && width <= 4096 && height <= 4096;
}
} // namespace

AdManager::AdManager(IAdManagerDelegate* delegate)
    : m_Delegate(delegate)
{
    // The network keeps this raw pointer until the destructor removes it.
    LocalAdNetwork::Get().AddManager(this);
}

AdManager::~AdManager()
{
    LocalAdNetwork::Get().RemoveManager(this);
}

std::string AdManager::GetZone() const
{
    return m_Delegate ? m_Delegate->GetZoneForManager() : std::string();
}

void AdManager::Precache()
{
    ++m_PrecacheCount;
    Load(true);
}

void AdManager::RequestRefreshAd()
{
    ++m_RefreshCount;
    Load(false);
}

// Answers the delegate before returning, in one of three ways: failed, precached, or loaded with a
// size change if there was one. The entry is a copy, so the network's lock is not held while the
// delegate runs and it may call the network back.
void AdManager::Load(bool precache)
{
    if (!m_Delegate)
        return;
    const AdZoneEntry entry = LocalAdNetwork::Get().GetZone(m_Delegate->GetZoneForManager());
    if (!entry.m_FailingNetwork.empty()) {
        m_Delegate->OnAdFailed(*this, entry.m_FailingNetwork);
        return;
    }
    // A precache leaves m_View as it was; only a refresh puts the zone's size and picture there.
    if (precache) {
        m_Delegate->OnAdPrecached(*this);
        return;
    }
    // Kept for the size report: going from 320x50 to 728x90 reports both sizes, while a reload at
    // 320x50 reports only the load.
    const float oldWidth = m_View.m_Width;
    const float oldHeight = m_View.m_Height;
    m_View.m_Width = entry.m_Width;
    m_View.m_Height = entry.m_Height;
    m_View.m_Picture = entry.m_Picture;
    // Each step may end the delegate's interest (it may clear itself).
    m_Delegate->OnAdLoaded(*this, entry.m_Interstitial);
    if (m_Delegate && (oldWidth != entry.m_Width || oldHeight != entry.m_Height))
        m_Delegate->OnAdSizeChanged(*this, entry.m_Width, entry.m_Height, oldWidth, oldHeight);
}

LocalAdNetwork& LocalAdNetwork::Get()
{
    // The running game's zones are the content's ad pictures.
    static LocalAdNetwork* network = [] {
        // The network is never deleted, so a manager destroyed late in the program can still
        // unregister. The pictures are loaded through the new object, since calling Get here would
        // re-enter the initialisation of the static.
        auto* made = new LocalAdNetwork;
        if (Platform* platform = Platform::GetPlatform())
            made->LoadZonePictures(std::string(platform->GetResourcePath().c_str()) + "/published/ads");
        return made;
    }();
    return *network;
}

void LocalAdNetwork::SetLogLevel(int level)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Levels outside 0 to 3 are pulled to the nearer end, so 7 is stored as 3.
    m_LogLevel = std::clamp(level, 0, 3);
}

int LocalAdNetwork::GetLogLevel() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_LogLevel;
}

void LocalAdNetwork::SetZone(const std::string& zone, const AdZoneEntry& entry)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Zones[zone] = entry;
}

void LocalAdNetwork::ClearZones()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Zones.clear();
}

bool LocalAdNetwork::LoadZonePictures(const std::string& folder)
{
    std::error_code error;
    // With the error code a missing folder gives false instead of an exception, and the zone table
    // stays as it was.
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return false;
    for (const auto& file : it) {
        const std::filesystem::path& path = file.path();
        uint32_t width = 0;
        uint32_t height = 0;
        // The extension is compared exactly, so a file ending in .PNG is skipped, as is one whose
        // header cannot be used.
        if (path.extension() != ".png" || !ReadPNGSize(path, width, height))
            continue;
        AdZoneEntry entry;
        entry.m_Width = static_cast<float>(width);
        entry.m_Height = static_cast<float>(height);
        entry.m_Picture = path.string();
        // The file name without its extension is the zone, so wall.png fills the zone "wall" and
        // replaces an entry of that name. SetZone takes m_Lock itself, so this loop must not hold
        // it.
        SetZone(path.stem().string(), entry);
    }
    return true;
}

AdZoneEntry LocalAdNetwork::GetZone(const std::string& zone) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = m_Zones.find(zone);
    if (found != m_Zones.end())
        return found->second;
    AdZoneEntry failing;
    failing.m_FailingNetwork = kServerNetwork;
    return failing;
}

std::vector<AdManager*> LocalAdNetwork::GetManagers(const std::string& zone) const
{
    std::vector<AdManager*> managers;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        managers = m_Managers;
    }
    // The zone is asked of each view outside the lock, which views take
    // their own lock for.
    std::erase_if(managers, [&zone](AdManager* manager) { return manager->GetZone() != zone; });
    return managers;
}

// Tells each view of the zone in the order the managers were made, without holding m_Lock. The
// delegate is fetched just before each call because an earlier call may have cleared it. The
// result says whether a view has this zone.
bool LocalAdNetwork::PresentFullScreen(const std::string& zone)
{
    const std::vector<AdManager*> managers = GetManagers(zone);
    for (AdManager* manager : managers) {
        if (IAdManagerDelegate* delegate = manager->GetDelegate())
            delegate->OnFullScreenPresented(*manager, "local");
    }
    return !managers.empty();
}

bool LocalAdNetwork::DismissFullScreen(const std::string& zone)
{
    const std::vector<AdManager*> managers = GetManagers(zone);
    for (AdManager* manager : managers) {
        if (IAdManagerDelegate* delegate = manager->GetDelegate())
            delegate->OnFullScreenDismissed(*manager, "local");
    }
    return !managers.empty();
}

bool LocalAdNetwork::ClickAd(const std::string& zone)
{
    const std::vector<AdManager*> managers = GetManagers(zone);
    for (AdManager* manager : managers) {
        if (IAdManagerDelegate* delegate = manager->GetDelegate())
            delegate->OnAdClicked(*manager);
    }
    return !managers.empty();
}

void LocalAdNetwork::SetPublisherID(const std::string& id)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_PublisherID = id;
}

std::string LocalAdNetwork::GetPublisherID() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_PublisherID;
}

void LocalAdNetwork::SetCurrencyDelegate(ICurrencyDelegate* delegate)
{
    // Waits for a report in progress, so the old delegate may go after this.
    std::lock_guard<std::mutex> report(m_DelegateLock);
    // A delegate must not call this from within OnBalanceUpdated: the report holds the same
    // non-recursive lock, and the thread would wait for itself.
    m_CurrencyDelegate = delegate;
}

void LocalAdNetwork::CheckForBalanceUpdate()
{
    std::string url;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        url = m_BalanceURL;
    }
    int kept = 0;
    // Asked outside the lock: the exchange may take its time.
    const bool fetched = !url.empty() && ExchangeBalance(url, std::string(), kept);
    // Counting, storing and reading happen under one lock, so the reported number is the one this
    // check settled on. Without a fetched answer the local balance stands and is still reported.
    const int balance = [&] {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_BalanceChecks;
        if (fetched)
            m_Balance = kept;
        return m_Balance;
    }();
    // m_Lock is already released here, so the delegate may read the balance. Reports from several
    // threads reach it one at a time.
    std::lock_guard<std::mutex> report(m_DelegateLock);
    if (m_CurrencyDelegate)
        m_CurrencyDelegate->OnBalanceUpdated(balance);
}

int LocalAdNetwork::GetCurrentBalance() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Balance;
}

void LocalAdNetwork::DecreaseBalance(int amount)
{
    std::string url;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Comparing before subtracting keeps the balance at 0 or above: 30 from 25 gives 0, 3 from
        // 7 gives 4. Zero and negative amounts change nothing and are not posted.
        if (amount > 0)
            m_Balance = amount >= m_Balance ? 0 : m_Balance - amount;
        url = m_BalanceURL;
    }
    int left = 0;
    // The post runs on the caller's thread and may hold it until the timeout. Its answer is not
    // used: the local balance stands until a later check fetches another.
    if (amount > 0 && !url.empty())
        ExchangeBalance(url, "decrease=" + std::to_string(amount), left);
}

void LocalAdNetwork::SetBalanceURL(const std::string& url)
{
    // Only the loopback dev services: the balance is nobody else's to read.
    // The port must end the host part, so that "http://127.0.0.1:1@host/"
    // (a user name before another host) is no loopback address.
    static const std::string kLoopback[] = { "http://127.0.0.1:", "http://localhost:" };
    const bool loopback = std::any_of(std::begin(kLoopback), std::end(kLoopback), [&](const std::string& prefix) {
        if (url.compare(0, prefix.size(), prefix) != 0)
            return false;
        const size_t end = url.find_first_not_of("0123456789", prefix.size());
        return end > prefix.size() && end <= prefix.size() + 5 && end < url.size() && url[end] == '/';
    });
    std::lock_guard<std::mutex> guard(m_Lock);
    // A refused URL also clears the one set before, and balance checks then use only the local
    // number.
    m_BalanceURL = loopback ? url : std::string();
}

void LocalAdNetwork::SetBalance(int balance)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Balance = std::max(balance, 0);
}

int LocalAdNetwork::GetBalanceCheckCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_BalanceChecks;
}

void LocalAdNetwork::ResetForTest()
{
    // Registered managers and the currency delegate are left in place, since they belong to
    // objects that may still be alive; a test has to release those itself.
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Zones.clear();
    m_LogLevel = 3;
    m_PublisherID.clear();
    m_Balance = 0;
    m_BalanceURL.clear();
    m_BalanceChecks = 0;
}

void LocalAdNetwork::AddManager(AdManager* manager)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Managers.push_back(manager);
}

void LocalAdNetwork::RemoveManager(AdManager* manager)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    std::erase(m_Managers, manager);
}

} // namespace qf::burstly
