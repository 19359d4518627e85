// The dev services' answers. Asset files are read by exact name and only when
// their resolved path still lies inside the answers folder, so neither a path
// trick nor a link in the folder serves anything from outside it.
#include "DevServicesRouter.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zt {

namespace {

HttpAnswer DevServicesStatus(int status)
{
    HttpAnswer answer;
    answer.m_Status = status;
    return answer;
}

std::string DevServicesRealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool DevServicesParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 15)
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

} // namespace

bool ParseTimeAnswer(const std::string& text, TimeAnswer& answer)
{
    if (text == "ok")
        answer = TimeAnswer::Ok;
    else if (text == "no-number")
        answer = TimeAnswer::NoNumber;
    else if (text == "status-500")
        answer = TimeAnswer::Status500;
    else if (text == "close")
        answer = TimeAnswer::Close;
    else
        return false;
    return true;
}

DevServicesRouter::DevServicesRouter(std::string answersFolder) : m_AnswersFolder(std::move(answersFolder))
{
    // The answer's form comes from the answers folder when it holds one.
    std::ifstream in(m_AnswersFolder + "/rux/time.xml", std::ios::binary);
    std::ostringstream text;
    if (in && text << in.rdbuf()) {
        std::string form = text.str();
        if (form.find(kTimePlaceholder) != std::string::npos)
            m_TimeForm = form;
    }
}

void DevServicesRouter::SetTimeAnswer(TimeAnswer answer, int64_t offsetMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_TimeAnswer = answer;
    m_OffsetMilliseconds = offsetMilliseconds;
}

bool DevServicesRouter::IsAssetPathAllowed(const std::string& path)
{
    if (path.empty() || path.size() > kMaxAssetPathBytes || path.find("..") != std::string::npos
        || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        return false;
    for (char c : path) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
                       || c == '.' || c == '/' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

HttpAnswer DevServicesRouter::Route(const HttpRequest& request)
{
    // The target is matched as sent: no decoding, so "%2e%2e" is just a name
    // the asset rule refuses.
    const std::string& target = request.m_Target;
    static const std::string kAssetPrefix = "/assets/";
    if (request.m_Method == "GET" && target == "/rux/time")
        return AnswerTime();
    if (request.m_Method == "POST" && target == "/_control/time")
        return AnswerControl(request.m_Body);
    if (request.m_Method == "GET" && target.compare(0, kAssetPrefix.size(), kAssetPrefix) == 0)
        return AnswerAsset(target.substr(kAssetPrefix.size()));
    return DevServicesStatus(404);
}

HttpAnswer DevServicesRouter::AnswerTime()
{
    TimeAnswer mode;
    int64_t offset;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        mode = m_TimeAnswer;
        offset = m_OffsetMilliseconds;
    }
    HttpAnswer answer;
    answer.m_ContentType = "application/xml";
    switch (mode) {
    case TimeAnswer::Ok: {
        int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        answer.m_Body = m_TimeForm;
        answer.m_Body.replace(answer.m_Body.find(kTimePlaceholder), kTimePlaceholder.size(), std::to_string(now + offset));
        break;
    }
    case TimeAnswer::NoNumber:
        answer.m_Body = "<Time><epochMilliseconds></epochMilliseconds></Time>";
        break;
    case TimeAnswer::Status500:
        answer.m_Status = 500;
        answer.m_Body = "<Error>unavailable</Error>";
        break;
    case TimeAnswer::Close:
        answer.m_Close = true;
        break;
    }
    return answer;
}

HttpAnswer DevServicesRouter::AnswerControl(const std::string& body)
{
    TimeAnswer mode;
    int64_t offset;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        mode = m_TimeAnswer;
        offset = m_OffsetMilliseconds;
    }
    // "answer=status-500&offset-ms=0": either field may be left out; any
    // unknown field or value refuses the whole request and changes nothing.
    std::istringstream fields(body);
    std::string field;
    while (std::getline(fields, field, '&')) {
        size_t equals = field.find('=');
        if (equals == std::string::npos)
            return DevServicesStatus(400);
        std::string key = field.substr(0, equals);
        std::string value = field.substr(equals + 1);
        if (key == "answer") {
            if (!ParseTimeAnswer(value, mode))
                return DevServicesStatus(400);
        } else if (key == "offset-ms") {
            if (!DevServicesParseInteger(value, offset))
                return DevServicesStatus(400);
        } else {
            return DevServicesStatus(400);
        }
    }
    SetTimeAnswer(mode, offset);
    return DevServicesStatus(204);
}

HttpAnswer DevServicesRouter::AnswerAsset(const std::string& path)
{
    if (!IsAssetPathAllowed(path))
        return DevServicesStatus(404);
    std::string folder = DevServicesRealPath(m_AnswersFolder + "/assets");
    std::string file = DevServicesRealPath(m_AnswersFolder + "/assets/" + path);
    struct stat info {};
    if (folder.empty() || file.empty() || file.compare(0, folder.size() + 1, folder + "/") != 0
        || stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return DevServicesStatus(404);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in)
        return DevServicesStatus(404);
    HttpAnswer answer;
    answer.m_ContentType = "application/octet-stream";
    answer.m_Body = bytes.str();
    return answer;
}

} // namespace zt
