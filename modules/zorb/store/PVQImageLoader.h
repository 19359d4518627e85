// The more-games panel's image loader: a queue of files to fetch into the
// Caches folder's "images", one at a time on a 0.05-second timer, each given
// up after five failed attempts in a row; its finished flag gates the
// offline page copy. Main thread only.
#pragma once

#include "zorb/store/PanelTransfer.h"

#include "qf/MainThreadQueue.h"

#include <map>
#include <memory>
#include <string>

namespace zorb {

inline constexpr double kImageLoaderSeconds = 0.05;
inline constexpr long kImageTimeoutSeconds = 120;

class PVQImageLoader : public std::enable_shared_from_this<PVQImageLoader> {
public:
    ~PVQImageLoader();

    // Queues `fileName` (a plain file name; others are refused and logged)
    // from `imageURL` and clears the finished flag.
    void addImage(const std::string& imageURL, const std::string& fileName);
    void Run();
    void downloadImage();

    bool imgLoadingFinished() const { return m_ImgLoadingFinished; }
    void setImgLoadingFinished(bool finished) { m_ImgLoadingFinished = finished; }
    void setExitLoader(bool exit) { exitLoader = exit; }

    const std::map<std::string, std::string>& cachedImagesList() const { return m_CachedImagesList; }
    int noOfAttempts() const { return m_NoOfAttempts; }
    bool requestStarted() const { return m_RequestStarted; }

    void connectionDidFinishLoading(const std::string& bytes);
    void didFailWithError(const std::string& error);

private:
    void Answered(const PanelAnswer& answer);

    std::map<std::string, std::string> m_CachedImagesList;
    qf::MainThreadQueue::TimerId m_CacheTimer = 0;
    std::string m_FileName;
    std::string m_PrevFileName;
    std::string m_ImgURL;
    bool exitLoader = false;
    bool m_RequestStarted = false;
    int m_NoOfAttempts = 0;
    bool m_ImgLoadingFinished = false;
};

} // namespace zorb
