// The address book file.
#include "platform/linux/AddressBook.h"

#include "qf/Platform.h"

#include <rapidjson/document.h>

#include <fstream>
#include <iterator>

namespace qf {

namespace {

// An address book is small; a larger file is not one.
constexpr std::streamsize kMaxAddressBookBytes = 16 << 20;

// A missing member and one of another kind both give an empty text, so one bad field does not cost
// the whole person. The value must be a JSON object, which ParsePeople checks before calling.
std::string TextOf(const rapidjson::Value& object, const char* name)
{
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return std::string();
    // Passing the length keeps a text whole even if it contains an escaped NUL character.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::vector<std::string> TextsOf(const rapidjson::Value& object, const char* name)
{
    std::vector<std::string> texts;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsArray())
        return texts;
    for (const rapidjson::Value& entry : member->value.GetArray()) {
        // Unusable entries are dropped and the rest keep their order: [1, "", "e@x"] gives just
        // "e@x".
        if (entry.IsString() && entry.GetStringLength() > 0)
            texts.emplace_back(entry.GetString(), entry.GetStringLength());
    }
    return texts;
}

} // namespace

std::vector<AddressBookPerson> AddressBook::ParsePeople(std::string_view json)
{
    std::vector<AddressBookPerson> people;
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    // FindMember may only be called on an object, so a text such as [{}], though valid JSON, has
    // to stop here.
    if (document.HasParseError() || !document.IsObject())
        return people;
    const auto list = document.FindMember("people");
    if (list == document.MemberEnd() || !list->value.IsArray())
        return people;
    for (const rapidjson::Value& entry : list->value.GetArray()) {
        if (!entry.IsObject())
            continue;
        // Entries skipped above do not count towards the limit; once it is reached, the rest of
        // the list is ignored.
        if (people.size() >= kMaxPeople)
            break;
        AddressBookPerson person;
        person.m_FirstName = TextOf(entry, "firstName");
        person.m_LastName = TextOf(entry, "lastName");
        person.m_Picture = TextOf(entry, "picture");
        person.m_Emails = TextsOf(entry, "emails");
        person.m_Phones = TextsOf(entry, "phones");
        people.push_back(std::move(person));
    }
    return people;
}

std::vector<AddressBookPerson> AddressBook::CopyAllPeople()
{
    if (!Platform::IsInitialized())
        return {};
    const Platform* platform = Platform::GetPlatform();
    const CString path = platform ? StringToCString(platform->GetApplicationPropertyString(L"AddressBookFile"))
                                  : CString();
    if (path.empty())
        return {};
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return {};
    std::string text;
    // One byte more than the limit of 16777216 is asked for: a file of exactly that size passes,
    // while a longer one shows itself by a count above the limit.
    text.resize(size_t(kMaxAddressBookBytes) + 1);
    in.read(text.data(), kMaxAddressBookBytes + 1);
    // A file shorter than the request leaves the stream in a failed state, which is normal here,
    // so the count is tested and not the stream.
    if (in.gcount() > kMaxAddressBookBytes)
        return {};
    // Cuts off the unread zero bytes, so that the parser sees only what came from the file.
    text.resize(size_t(in.gcount()));
    return ParsePeople(text);
}

} // namespace qf
