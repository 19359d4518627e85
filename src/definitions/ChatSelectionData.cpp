// Reading chat selection files into weighted choices per trigger.
#include "definitions/ChatSelectionData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <memory>

namespace qf::app {

namespace {

// Keeps one table for the whole process, which AddDatabase creates on first use and fills file by
// file, and which GetInstance hands out. Loading walks a file's "distributions" in order and
// stores each entry under its trigger, so among entries of one trigger the last one loaded wins.
// GetDistribution then answers from memory without touching the files.
std::unique_ptr<ChatSelectionData>& ChatSelectionInstance()
{
    static std::unique_ptr<ChatSelectionData> s_Instance;
    return s_Instance;
}

} // namespace

void ChatSelectionData::AddDatabase(const CString& path)
{
    std::unique_ptr<ChatSelectionData>& instance = ChatSelectionInstance();
    if (!instance)
        instance = std::make_unique<ChatSelectionData>();
    // The table exists before the file is opened, so GetInstance is non-null afterwards even when
    // the path does not load.
    instance->LoadDatabase(path);
}

ChatSelectionData* ChatSelectionData::GetInstance()
{
    return ChatSelectionInstance().get();
}

void ChatSelectionData::LoadDatabase(const CString& path)
{
    // The table keeps only symbols and weights: the database goes at the end.
    serialization::Database database(path);
    if (!database.IsValid())
        return;
    const serialization::Array entries = database.GetRoot().GetArray("distributions");
    const int count = entries.Size();
    for (int index = 0; index < count; ++index)
        AddDistribution(entries.GetObject(index));
}

void ChatSelectionData::AddDistribution(const serialization::Object& entry)
{
    Distribution& distribution = m_Distributions[entry.Get<Symbol>("trigger", Symbol())];
    // Cleared first, so that elements of an earlier entry do not mix with the new ones. An entry
    // with an empty array leaves an empty distribution, which is still found and not null.
    distribution = Distribution();
    const serialization::Array elements = entry.GetArray("elements");
    const int count = elements.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = elements.GetObject(index);
        // Elements keep their file order as slots. One without a "chance" takes a slot too, with
        // weight 0.
        distribution.Add(float(element.Get<int32_t>("chance", 0)), element.Get<Symbol>("item", Symbol()));
    }
}

const ChatSelectionData::Distribution* ChatSelectionData::GetDistribution(const Symbol& trigger) const
{
    const auto found = m_Distributions.find(trigger);
    // The pointer leads into the table, so a later entry of the same trigger changes what it
    // shows.
    return found == m_Distributions.end() ? nullptr : &found->second;
}

} // namespace qf::app
