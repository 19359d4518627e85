// Small pictures of the social overlay (avatars, game icons, thumbnails),
// each downloaded once on a worker thread, kept in memory (bounded) and in
// the SDK's Caches folder, and handed to whoever asked on the main thread.
// Every call is made on the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorb {

// A decoded picture: 8-bit RGB rows, top first.
struct PictureImage {
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Rgb;
};
using PictureRef = std::shared_ptr<const PictureImage>;

// A JPEG or PNG picture of at most 4096 by 4096 pixels; null for anything else.
PictureRef DecodePicture(const uint8_t* bytes, size_t size);
// JPEG bytes of `image` at `quality` (0 to 100); empty on failure.
std::vector<uint8_t> EncodeJpeg(const PictureImage& image, int quality);

// A URL-keyed delivery: the picture (null when there is none) and its URL.
struct PictureDelivery {
    PictureRef image;
    std::string url;
};
// An id-keyed delivery: the request's URL and id, and the picture when it
// decoded.
struct PictureIdDelivery {
    std::string url;
    std::string imageID;
    PictureRef image;
};

class PictureImageCache {
public:
    // Pictures in memory are given up, least recently used first, past this.
    static constexpr size_t kMemoryLimit = size_t(32) << 20;
    // Larger downloads are refused.
    static constexpr size_t kLargestDownload = size_t(4) << 20;

    static PictureImageCache& sharedPictureImageCache();
    ~PictureImageCache();
    PictureImageCache(const PictureImageCache&) = delete;
    PictureImageCache& operator=(const PictureImageCache&) = delete;

    // Delivers the picture of `url` to `action` (when `delegate` is given)
    // on the main thread: at once from memory or disk, else when its one
    // download ends. Without a delegate the picture is only fetched and kept.
    void getImageWithDelegate(const void* delegate, std::function<void(const PictureDelivery&)> action,
                              const std::string& url);
    // Removes the delegate's waiting deliveries, of every URL or of one.
    void cancelDelegate(const void* delegate);
    void cancelDelegate(const void* delegate, const std::string& url);
    // The picture kept under "<id>.jpg" when that file exists; else null,
    // and the picture is downloaded, handed to `action` and kept under the id.
    PictureRef cachedImageWithID(const std::string& id, const std::string& url,
                                 std::function<void(const PictureIdDelivery&)> action);

    // Only https (its certificate verified) and plain addresses of this
    // machine (127.0.0.0/8, localhost, [::1]) are fetched.
    static bool IsFetchableUrl(const std::string& url);
    // 1 to 64 letters, digits, "_" or "-".
    static bool IsValidPictureId(const std::string& id);
    // "<MD5 of the URL text, upper-case hex>.jpg".
    static std::string FileNameOfUrl(const std::string& url);

    // Tests: a file of the CA that https downloads trust besides the
    // system's; forgetting what is in memory (as a new run starts), after
    // the running downloads ended; the bytes of pictures in memory.
    void SetCAFile(std::string path);
    void ForgetMemory();
    size_t MemoryInUse() const { return m_MemoryInUse; }

private:
    struct Waiting {
        const void* m_Delegate;
        std::function<void(const PictureDelivery&)> m_Action;
    };
    struct Entry {
        std::string m_Url;
        std::string m_ImageFilePath;
        PictureRef m_Image;
        std::vector<Waiting> m_WaitingDelegates;
        bool m_IsLoading = false;
        std::list<std::string>::iterator m_Use;
        bool m_InUse = false;
    };
    struct Job {
        std::string m_Url;
        std::function<void(PictureRef)> m_Done;
    };

    PictureImageCache() = default;
    void Queue(Job job);
    void WorkerLoop();
    void DownloadDone(const std::string& key, PictureRef image);
    void CallDelegates(Entry& entry, const std::string& key);
    void Keep(Entry& entry, const std::string& key, PictureRef image);
    std::string FolderPath() const;

    std::map<std::string, Entry> m_ImageCache;
    std::list<std::string> m_UseOrder;
    size_t m_MemoryInUse = 0;

    // The worker's queue; the worker touches nothing else of the cache.
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<Job> m_Jobs;
    bool m_Busy = false;
    bool m_Stop = false;
    std::string m_CAFile;
    std::thread m_Worker;
};

// The core's entries of the URL-keyed path.
void GetImageFromCache(const std::string& url, const void* target, std::function<void(const PictureDelivery&)> action);
void CancelGetImageFromCache(const void* target);

} // namespace zorb
