// The picture cache: main-thread bookkeeping of entries and waiting
// deliveries, one worker thread that downloads and decodes one picture at a
// time, and the JPEG files in the SDK's Caches folder.
#include "zorb/core/PictureImageCache.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"

#include "qf/MainThreadQueue.h"
#include "qf/ThreadCryptoState.h"

#include "netlibs/RuckusLibraries.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zorb {

namespace {

struct Download {
    std::vector<uint8_t> m_Bytes;
    bool m_TooLarge = false;
};

size_t WriteDownload(char* data, size_t size, size_t count, void* context)
{
    auto* download = static_cast<Download*>(context);
    const size_t bytes = size * count;
    if (download->m_Bytes.size() + bytes > PictureImageCache::kLargestDownload) {
        download->m_TooLarge = true;
        return 0;
    }
    download->m_Bytes.insert(download->m_Bytes.end(), data, data + bytes);
    return bytes;
}

// The picture at `url`, or null: refused addresses, failed transfers, answers
// other than 200, oversized or undecodable bodies.
PictureRef FetchPicture(const std::string& url, const std::string& caFile)
{
    // libcurl is loaded with the first download, so that it and the libraries
    // it brings do not load at every start of the program.
    const qf::ruckus::RuckusCurl* curl = qf::ruckus::RuckusCurl::Get();
    if (!curl || !PictureImageCache::IsFetchableUrl(url))
        return nullptr;
    CURL* handle = curl->m_EasyInit();
    if (!handle)
        return nullptr;
    Download download;
    curl->m_EasySetOpt(handle, CURLOPT_URL, url.c_str());
    curl->m_EasySetOpt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead anywhere: only the address asked for is fetched.
    curl->m_EasySetOpt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl->m_EasySetOpt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->m_EasySetOpt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl->m_EasySetOpt(handle, CURLOPT_CAINFO, caFile.c_str());
    curl->m_EasySetOpt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->m_EasySetOpt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
    curl->m_EasySetOpt(handle, CURLOPT_TIMEOUT, 60L);
    curl->m_EasySetOpt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(PictureImageCache::kLargestDownload));
    curl->m_EasySetOpt(handle, CURLOPT_WRITEFUNCTION, WriteDownload);
    curl->m_EasySetOpt(handle, CURLOPT_WRITEDATA, &download);
    const CURLcode result = curl->m_EasyPerform(handle);
    long status = 0;
    curl->m_EasyGetInfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl->m_EasyCleanup(handle);
    if (result != CURLE_OK || status != 200 || download.m_TooLarge)
        return nullptr;
    return DecodePicture(download.m_Bytes.data(), download.m_Bytes.size());
}

PictureRef LoadPictureFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return DecodePicture(bytes.data(), bytes.size());
}

// Written whole to a temporary name first, so a picture file is never seen
// half-written.
bool WritePictureFile(const std::string& path, const PictureImage& image)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, 80);
    if (jpeg.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        if (!file.good()) {
            file.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

size_t BytesOf(const PictureRef& image)
{
    return image ? image->m_Rgb.size() : 0;
}

} // namespace

PictureImageCache& PictureImageCache::sharedPictureImageCache()
{
    static PictureImageCache cache;
    return cache;
}

PictureImageCache::~PictureImageCache()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Worker.joinable())
        m_Worker.join();
}

bool PictureImageCache::IsFetchableUrl(const std::string& url)
{
    std::string lower(url.size(), '\0');
    std::transform(url.begin(), url.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower.rfind("https://", 0) == 0)
        return lower.size() > 8;
    if (lower.rfind("http://", 0) != 0)
        return false;
    const std::string rest = lower.substr(7);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    // A "user@" part could hide the real host.
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host = authority;
    if (host.rfind("[", 0) == 0)
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    if (host == "localhost" || host == "[::1]")
        return true;
    if (host.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

bool PictureImageCache::IsValidPictureId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

std::string PictureImageCache::FileNameOfUrl(const std::string& url)
{
    std::string digest = ReturnMD5Hash(url);
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return digest + ".jpg";
}

std::string PictureImageCache::FolderPath() const
{
    return GetPreferenceFolder(true);
}

void PictureImageCache::SetCAFile(std::string path)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_CAFile = std::move(path);
}

void PictureImageCache::Queue(Job job)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Jobs.push_back(std::move(job));
    if (!m_Worker.joinable())
        m_Worker = std::thread([this] { WorkerLoop(); });
    m_Wake.notify_one();
}

void PictureImageCache::WorkerLoop()
{
    std::unique_lock<std::mutex> hold(m_Lock);
    for (;;) {
        m_Wake.wait(hold, [this] { return m_Stop || !m_Jobs.empty(); });
        if (m_Stop)
            return;
        Job job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        m_Busy = true;
        const std::string caFile = m_CAFile;
        hold.unlock();
        PictureRef image = FetchPicture(job.m_Url, caFile);
        // A download's TLS leaves the crypto library's state on this thread;
        // the worker may outlive the library's own clean-up at exit, so it
        // lets that state go after each download (the next one makes it again).
        qf::ReleaseThreadCryptoState();
        // The result goes back to the main thread; the worker keeps nothing.
        qf::MainThreadQueue::Get().Run([done = std::move(job.m_Done), image] { done(image); }, false);
        hold.lock();
        m_Busy = false;
        m_Idle.notify_all();
    }
}

void PictureImageCache::ForgetMemory()
{
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Idle.wait(hold, [this] { return m_Jobs.empty() && !m_Busy; });
    }
    // Results handed back but not yet delivered arrive with the next pump
    // and find no entry: they are dropped.
    m_ImageCache.clear();
    m_UseOrder.clear();
    m_MemoryInUse = 0;
}

void PictureImageCache::Keep(Entry& entry, const std::string& key, PictureRef image)
{
    if (entry.m_InUse) {
        m_UseOrder.erase(entry.m_Use);
        entry.m_InUse = false;
    }
    m_MemoryInUse -= BytesOf(entry.m_Image);
    entry.m_Image = std::move(image);
    if (!entry.m_Image)
        return;
    m_MemoryInUse += BytesOf(entry.m_Image);
    m_UseOrder.push_back(key);
    entry.m_Use = std::prev(m_UseOrder.end());
    entry.m_InUse = true;
    // The least recently used pictures leave memory; their files stay.
    while (m_MemoryInUse > kMemoryLimit && m_UseOrder.front() != key) {
        Entry& oldest = m_ImageCache[m_UseOrder.front()];
        m_MemoryInUse -= BytesOf(oldest.m_Image);
        oldest.m_Image.reset();
        oldest.m_InUse = false;
        m_UseOrder.pop_front();
    }
}

void PictureImageCache::getImageWithDelegate(const void* delegate, std::function<void(const PictureDelivery&)> action,
                                             const std::string& url)
{
    const std::string& key = url;
    Entry& entry = m_ImageCache[key];
    if (entry.m_Url.empty())
        entry.m_Url = url;
    if (delegate && action)
        entry.m_WaitingDelegates.push_back({delegate, std::move(action)});

    if (!entry.m_ImageFilePath.empty()) {
        if (entry.m_Image) {
            Keep(entry, key, entry.m_Image);
            CallDelegates(entry, key);
            return;
        }
        // Given up to the memory bound: read back from its file.
        if (PictureRef image = LoadPictureFile(entry.m_ImageFilePath)) {
            Keep(entry, key, std::move(image));
            CallDelegates(entry, key);
            return;
        }
        entry.m_ImageFilePath.clear();
    }
    if (entry.m_IsLoading)
        return;
    const std::string folder = FolderPath();
    const std::string path = folder.empty() ? std::string() : folder + "/" + FileNameOfUrl(url);
    if (!path.empty()) {
        if (PictureRef image = LoadPictureFile(path)) {
            entry.m_ImageFilePath = path;
            entry.m_IsLoading = false;
            Keep(entry, key, std::move(image));
            CallDelegates(entry, key);
            return;
        }
    }
    entry.m_IsLoading = true;
    Queue({url, [this, key](PictureRef image) { DownloadDone(key, std::move(image)); }});
}

void PictureImageCache::DownloadDone(const std::string& key, PictureRef image)
{
    const auto found = m_ImageCache.find(key);
    if (found == m_ImageCache.end())
        return;
    Entry& entry = found->second;
    entry.m_IsLoading = false;
    if (image) {
        const std::string folder = FolderPath();
        const std::string path = folder.empty() ? std::string() : folder + "/" + FileNameOfUrl(entry.m_Url);
        // Ready even when no folder is named or the write failed: the
        // picture is in memory for this run.
        entry.m_ImageFilePath = path.empty() || !WritePictureFile(path, *image) ? std::string("memory:") : path;
        Keep(entry, key, std::move(image));
    }
    // A failure is not kept: the waiting get nothing and the next request
    // downloads again.
    CallDelegates(entry, key);
}

void PictureImageCache::CallDelegates(Entry& entry, const std::string&)
{
    const PictureDelivery result{entry.m_Image, entry.m_Url};
    std::vector<Waiting> waiting;
    waiting.swap(entry.m_WaitingDelegates);
    for (Waiting& delivery : waiting)
        qf::MainThreadQueue::Get().Run([action = std::move(delivery.m_Action), result] { action(result); }, false);
}

void PictureImageCache::cancelDelegate(const void* delegate)
{
    for (auto& [key, entry] : m_ImageCache)
        std::erase_if(entry.m_WaitingDelegates, [delegate](const Waiting& w) { return w.m_Delegate == delegate; });
}

void PictureImageCache::cancelDelegate(const void* delegate, const std::string& url)
{
    const auto found = m_ImageCache.find(url);
    if (found != m_ImageCache.end())
        std::erase_if(found->second.m_WaitingDelegates,
                      [delegate](const Waiting& w) { return w.m_Delegate == delegate; });
}

PictureRef PictureImageCache::cachedImageWithID(const std::string& id, const std::string& url,
                                                std::function<void(const PictureIdDelivery&)> action)
{
    // An id that does not make a plain file name is never used as one.
    const std::string folder = FolderPath();
    const bool named = IsValidPictureId(id) && !folder.empty();
    const std::string path = named ? folder + "/" + id + ".jpg" : std::string();
    if (named)
        if (PictureRef image = LoadPictureFile(path))
            return image;
    Queue({url, [url, id, path, action = std::move(action)](PictureRef image) {
               if (action)
                   action(PictureIdDelivery{url, id, image});
               if (image && !path.empty())
                   WritePictureFile(path, *image);
           }});
    return nullptr;
}

void GetImageFromCache(const std::string& url, const void* target, std::function<void(const PictureDelivery&)> action)
{
    PictureImageCache::sharedPictureImageCache().getImageWithDelegate(target, std::move(action), url);
}

void CancelGetImageFromCache(const void* target)
{
    PictureImageCache::sharedPictureImageCache().cancelDelegate(target);
}

} // namespace zorb
