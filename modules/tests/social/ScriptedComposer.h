// A message composer that tests script: it answers whether a message can be
// sent from a list of answers, records what it was shown with, and keeps the
// close handler so a test closes the composer when it chooses.
#pragma once

#include "twitter/Twitter.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zt {

class ScriptedComposer : public qf::twitter::IComposer {
public:
    struct Shown {
        qf::String m_Text;
        qf::CString m_Link;
        std::shared_ptr<const qf::PlatformImage> m_Image;
    };

    // Answers to CanSendTweet in order; the last one stays once the others
    // are used up.
    void ScriptCanSend(std::deque<bool> answers)
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_CanSend = std::move(answers);
    }
    // Closes the open composer with the result (nothing when none is open).
    void Close(int result)
    {
        std::function<void(int)> done;
        {
            std::lock_guard<std::mutex> guard(m_Mutex);
            done = std::move(m_Done);
            m_Done = nullptr;
        }
        if (done)
            done(result);
    }
    std::vector<Shown> GetShown() const
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        return m_Shown;
    }

    // Forgets the records (and the pictures they hold).
    void ClearShown()
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Shown.clear();
    }

    bool CanSendTweet() const override
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        const bool answer = m_CanSend.empty() ? true : m_CanSend.front();
        if (m_CanSend.size() > 1)
            m_CanSend.pop_front();
        return answer;
    }
    void Show(const qf::String& text, const qf::CString& link, const std::shared_ptr<const qf::PlatformImage>& image,
              std::function<void(int)> done) override
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Shown.push_back({ text, link, image });
        m_Done = std::move(done);
    }

private:
    mutable std::mutex m_Mutex;
    mutable std::deque<bool> m_CanSend;
    std::vector<Shown> m_Shown;
    std::function<void(int)> m_Done;
};

} // namespace zt
