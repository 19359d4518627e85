// The address book file: people with and without e-mails and phones, and
// files that are not an address book.
#include "platform/linux/AddressBook.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// ParsePeople is given first the file named by ZT_ADDRESS_BOOK_FILE and then short inline texts of
// the wrong shape. The checks on the file rely on its order and contents, so a change to its
// people has to be matched here.
TEST(AddressBook, PeopleOfTheShippedFileKeepTheirFieldsAndBadEntriesAreSkipped)
{
    std::ifstream in(ZT_ADDRESS_BOOK_FILE, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<qf::AddressBookPerson> people = qf::AddressBook::ParsePeople(text);
    // An assertion that ends the test, because the lines below index up to people[4].
    ASSERT_EQ(people.size(), 5u);
    EXPECT_EQ(people[0].m_FirstName, "Ada");
    EXPECT_EQ(people[0].m_Emails, (std::vector<std::string>{"ada@example.org", "ada.work@example.org"}));
    EXPECT_TRUE(people[1].m_Phones.empty());
    EXPECT_TRUE(people[2].m_Emails.empty());
    EXPECT_EQ(people[2].m_Phones.size(), 2u);
    // Only a last name.
    EXPECT_EQ(people[4].m_FirstName, "");
    EXPECT_EQ(people[4].m_LastName, "Stone");
    EXPECT_EQ(qf::AddressBook::GetAuthorizationStatus(), qf::AddressBook::Authorization::Authorized);

    struct Case {
        const char* text;
        size_t people;
    };
    // In the last text 1 and "x" are not objects and are skipped, while the third entry still
    // counts as a person although its firstName and phones are of the wrong kind.
    const Case cases[] = {
        {"", 0},
        {"{\"people\": 3}", 0},
        {"[{}]", 0},
        {R"({"people": [1, "x", {"firstName": 7, "emails": [1, "", "e@x"], "phones": "p"}]})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = qf::AddressBook::ParsePeople(c.text);
        // Has to hold before parsed[0] is read below.
        ASSERT_EQ(parsed.size(), c.people);
        if (c.people) {
            EXPECT_EQ(parsed[0].m_FirstName, "");
            EXPECT_EQ(parsed[0].m_Emails, std::vector<std::string>{"e@x"});
            EXPECT_TRUE(parsed[0].m_Phones.empty());
        }
    }
}

} // namespace
