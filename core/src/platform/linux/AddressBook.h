// The device's address book on Linux: always authorised, its people read
// from the JSON file the application property "AddressBookFile" names
// ({"people": [{"firstName", "lastName", "emails", "phones", "picture"}]}),
// none without one. A file that does not read, or entries of the wrong
// kind, give fewer people or fields, never a failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct AddressBookPerson {
    std::string m_FirstName;
    std::string m_LastName;
    // The picture's file, empty when none.
    std::string m_Picture;
    std::vector<std::string> m_Emails;
    std::vector<std::string> m_Phones;
};

class AddressBook {
public:
    enum class Authorization { NotDetermined, Restricted, Denied, Authorized };
    // At most this many people are read from a file.
    static constexpr size_t kMaxPeople = 10000;

    static Authorization GetAuthorizationStatus() { return Authorization::Authorized; }
    // Answers at once: the access is granted.
    static void RequestAccess(const std::function<void(bool granted)>& answer) { answer(true); }

    // The people of the file the property names.
    static std::vector<AddressBookPerson> CopyAllPeople();
    // The people of a file's text.
    static std::vector<AddressBookPerson> ParsePeople(std::string_view json);
};

} // namespace qf
