// The process-wide record of the languages set.
#include "zorb/SetLanguage.h"

#include <mutex>

namespace qf::zorb {

namespace {

std::mutex s_LanguageLock;
std::vector<std::string>& LanguageRecord()
{
    static std::vector<std::string>* s_Record = new std::vector<std::string>;
    return *s_Record;
}

} // namespace

void SetLanguage(const char* languageCode)
{
    std::lock_guard<std::mutex> lock(s_LanguageLock);
    LanguageRecord().push_back(languageCode ? languageCode : "");
}

std::vector<std::string> GetSetLanguages()
{
    std::lock_guard<std::mutex> lock(s_LanguageLock);
    return LanguageRecord();
}

void ClearSetLanguages()
{
    std::lock_guard<std::mutex> lock(s_LanguageLock);
    LanguageRecord().clear();
}

} // namespace qf::zorb
