// The descriptor-pack downloads started together and their answers gathered.
#include "zorb/core/CRGetDescriptorPacks.h"

#include "zorb/core/ContentRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbStore.h"

namespace zorb {

// Keeps a table of the downloads still awaited and empties it answer by answer, whatever order
// they come in; the chain is complete once the table is empty. Packs that arrived are gathered by
// address and handed to the store at the end in a single call. Calling this puts the chain back in
// its sending state.
void CRGetDescriptorPacks::initWithURLs(const std::vector<std::string>& urls)
{
    m_FileURLsList = urls;
    m_State = 0;
}

void CRGetDescriptorPacks::sendNextRequest()
{
    for (const std::string& url : m_FileURLsList)
        m_PendingRequestIds.SetText(std::to_string(DownloadPackFromURL(url)), url);
    // Set even when the list was empty: with nothing pending, state 1 already counts as complete,
    // so the chain ends without waiting for an answer.
    m_State = 1;
}

bool CRGetDescriptorPacks::isWaitingForResponseFromRequestId(int requestId, int /*event*/) const
{
    return m_State == 1 && m_PendingRequestIds.Find(std::to_string(requestId)) != nullptr;
}

void CRGetDescriptorPacks::handleResponseFromRequestId(int requestId, int event, const Value& data)
{
    const std::string key = std::to_string(requestId);
    const Value* pending = m_PendingRequestIds.Find(key);
    if (m_State != 1 || !pending)
        return;
    const std::string url = pending->AsText();
    if (event == Event_DownloadDescPackDone) {
        Value pack = Value::MakeDictionary();
        if (const Value* content = data.Find("content"))
            pack.Set("content", *content);
        if (const Value* identifier = data.Find("itemIdentifier"))
            pack.Set("itemIdentifier", *identifier);
        m_ResultsDictionary.Set(url, std::move(pack));
    }
    // A failed download is removed as well; left in the table, it would keep the chain from ever
    // completing.
    m_PendingRequestIds.Remove(key);
}

void CRGetDescriptorPacks::sendCompleteEvent()
{
    ZorbStore().SetDescriptorPacks(m_ResultsDictionary, m_OriginalRequestId);
    finishChainedRequest();
}

std::vector<int> CRGetDescriptorPacks::getSubRequestIds() const
{
    std::vector<int> ids;
    // The keys were written with std::to_string from request ids, so std::stoi reads them back
    // unchanged.
    for (const auto& entry : m_PendingRequestIds.Entries())
        ids.push_back(std::stoi(entry.first));
    return ids;
}

} // namespace zorb
