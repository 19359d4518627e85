// The process-wide record of the languages set.
#include "zorb/SetLanguage.h"

#include "zorb/CallRecord.h"

namespace qf::zorb {

namespace {

// Never destroyed: a thread may still set the language while the process ends.
CallRecord<std::string>& LanguageRecord()
{
    static auto* s_Record = new CallRecord<std::string>;
    return *s_Record;
}

} // namespace

void SetLanguage(const char* languageCode)
{
    LanguageRecord().Add(languageCode ? languageCode : "");
}

std::vector<std::string> GetSetLanguages()
{
    return LanguageRecord().Get();
}

void ClearSetLanguages()
{
    LanguageRecord().Clear();
}

} // namespace qf::zorb
