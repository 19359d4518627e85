// The developer settings file: its tokens, comments and bare keys, look-ups
// in any letter case, the limit on how much of a file is read, and which
// service addresses an override may name.
#include "qf/debug/DebugArguments.h"

#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::CString;
using qf::debug::DebugArguments;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the arguments into standard pairs, in their stored order, so that a whole result can be
// compared with a table row at once.
Pairs ArgumentsOf(const DebugArguments& arguments)
{
    Pairs pairs;
    for (const DebugArguments::Argument& argument : arguments.GetArguments())
        pairs.emplace_back(argument.m_Key.c_str(), argument.m_Value.c_str());
    return pairs;
}

// Each row feeds one text to a fresh object. In "a = b == c", "a" sees "=" next and takes "b"; the
// "==" then stands where a key would and is dropped, and "c", with nothing after it, becomes
// "true".
TEST(DebugArguments, TextsGiveTheirArgumentsInOrder)
{
    struct Case {
        const char* m_Text;
        Pairs m_Expected;
    };
    const Case cases[] = {
        { "key=value", { { "key", "value" } } },
        { "key = value", { { "key", "value" } } },
        { "key\n=\nvalue\n", { { "key", "value" } } },
        { "verbose", { { "verbose", "true" } } },
        { "one two", { { "one", "true" }, { "two", "true" } } },
        { "a=b=c", { { "a", "b" }, { "c", "true" } } },
        { "a==b", { { "a", "b" } } },
        { "a = b == c", { { "a", "b" }, { "c", "true" } } },
        { "# comment = 1\nkey=v", { { "key", "v" } } },
        { "key=#hash", { { "key", "#hash" } } },
        { "ke#y=1", { { "ke#y", "1" } } },
        { "x=1 #rest = 2\ny", { { "x", "1" }, { "y", "true" } } },
        { "key=\nnext", { { "key", "next" } } },
        { "key=", { { "key", "" } } },
        { "key = ", { { "key", "" } } },
        { "say=\"hello world\"", { { "say", "\"hello" }, { "world\"", "true" } } },
        { "=orphan", { { "orphan", "true" } } },
        { "== \n\t\r", {} },
        { "", {} },
        { "#only a comment", {} },
        { "k=1\nk=2", { { "k", "1" }, { "k", "2" } } },
        { "last\r\n# ends in a comment", { { "last", "true" } } },
        { "tail=end", { { "tail", "end" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Text);
        DebugArguments arguments;
        arguments.ProcessString(c.m_Text);
        // Parsing a string does not count as loading; only opening a file sets that flag.
        EXPECT_FALSE(arguments.IsLoaded());
        EXPECT_EQ(ArgumentsOf(arguments), c.m_Expected);
    }
}

// Runs one text through successive calls, so each expectation depends on what the calls before it
// left behind.
TEST(DebugArguments, ExtractTokenPeeksOrConsumes)
{
    CString text = " \t==abc def";
    EXPECT_EQ(DebugArguments::ExtractToken(text, false), "==");
    // Even a peek removes the leading whitespace; only the token itself stays.
    EXPECT_EQ(text, "==abc def");
    EXPECT_EQ(DebugArguments::ExtractToken(text, true), "==");
    EXPECT_EQ(DebugArguments::ExtractToken(text, true), "abc");
    EXPECT_EQ(DebugArguments::ExtractToken(text, true), "def");
    EXPECT_EQ(text, "");
    // An empty token is the end signal that ProcessString's loop relies on.
    EXPECT_EQ(DebugArguments::ExtractToken(text, true), "");
}

// Both spellings of the key are stored, and the earlier one answers for every spelling asked for.
TEST(DebugArguments, TheFirstKeyInAnyLetterCaseWins)
{
    DebugArguments arguments;
    arguments.ProcessString("NimboxBaseURL=first\nnimboxbaseurl=second\nother=x");
    for (const char* key : { "nimboxbaseurl", "NIMBOXBASEURL", "NimboxBaseURL", "nImBoXbAsEuRl" }) {
        // The preset text shows whether a look-up wrote to the value: it must be replaced here and
        // must survive the failed look-ups below.
        CString value = "unchanged";
        EXPECT_TRUE(arguments.GetValueForKey(value, key)) << key;
        EXPECT_EQ(value, "first") << key;
    }
    CString value = "unchanged";
    // One character short and one character long: a key that is merely a prefix of the other must
    // not match, in either direction.
    EXPECT_FALSE(arguments.GetValueForKey(value, "nimboxbaseur"));
    EXPECT_FALSE(arguments.GetValueForKey(value, "nimboxbaseurls"));
    EXPECT_EQ(value, "unchanged");
}

// Gives each test a temporary folder on disk, mounted in the virtual file system, because
// ProcessFile opens its path through the latter.
class DebugArgumentsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mount point of each test's own: a later mount would not hide an earlier one.
        static int s_Mounts = 0;
        m_Folder = zt::MakeTempDir("arguments");
        m_Mount = "/args" + std::to_string(++s_Mounts);
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), m_Folder.c_str(), m_Mount.c_str());
    }

    // Writes to the real folder but returns the path under the mount. Binary mode keeps line
    // breaks at one byte, which the exact sizes below need, and the temporary stream is closed at
    // the end of its statement, before anyone reads the file.
    CString Write(const char* name, const std::string& bytes)
    {
        std::ofstream(m_Folder + "/" + name, std::ios::binary) << bytes;
        return CString((m_Mount + "/" + name).c_str());
    }

    std::string m_Folder;
    std::string m_Mount;
};

// The same object is used for both files, so the failed open is also shown not to spoil a later
// one.
TEST_F(DebugArgumentsFile, AMissingFileLeavesNothingAndAnEmptyOneIsLoaded)
{
    DebugArguments arguments;
    EXPECT_FALSE(arguments.ProcessFile(CString((m_Mount + "/missing.ini").c_str())));
    EXPECT_FALSE(arguments.IsLoaded());

    EXPECT_TRUE(arguments.ProcessFile(Write("empty.ini", "")));
    EXPECT_TRUE(arguments.IsLoaded());
    EXPECT_EQ(arguments.GetCount(), 0u);
}

// The long rows are filled with a line of "#", which parses as a comment and adds no argument, so
// only the first and last keys show up.
TEST_F(DebugArgumentsFile, AFileIsReadUpToItsLimitOrItsFirstNul)
{
    struct Case {
        const char* m_Name;
        std::string m_Bytes;
        Pairs m_Expected;
    };
    // A file of 10,238 bytes whose last key ends at its last byte, one at
    // the limit exactly, and one whose last key lies past the limit.
    auto padding = [](size_t length) { return std::string(length, '#'); };
    // The past-limit row has 4 + 10227 + 1 + 10 = 10242 bytes, two over the limit, so "abcdef" is
    // cut to "abcd". The row with a NUL passes its length of 12 explicitly, since a string built
    // from the bare literal would end at the NUL.
    const Case cases[] = {
        { "last-key.ini", "a=1\n" + padding(10225) + "\nkey=last", { { "a", "1" }, { "key", "last" } } },
        { "at-limit.ini", "a=1\n" + padding(10229) + "\nkey=ab", { { "a", "1" }, { "key", "ab" } } },
        { "past-limit.ini", "a=1\n" + padding(10227) + "\nkey=abcdef", { { "a", "1" }, { "key", "abcd" } } },
        { "nul.ini", std::string("a=1\nb=2\0c=3\n", 12), { { "a", "1" }, { "b", "2" } } },
        { "no-newline.ini", "a=1", { { "a", "1" } } },
    };
    // Pins the sizes the first two rows depend on; a change to their text or padding, or to their
    // place in the table, must keep these true.
    ASSERT_EQ(cases[0].m_Bytes.size(), 10238u);
    ASSERT_EQ(cases[1].m_Bytes.size(), DebugArguments::kMaxFileBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        DebugArguments arguments;
        ASSERT_TRUE(arguments.ProcessFile(Write(c.m_Name, c.m_Bytes)));
        EXPECT_EQ(ArgumentsOf(arguments), c.m_Expected);
    }
}

// Checks the scheme, the host and the user part separately, with near misses for each.
TEST(DebugArguments, OnlySecureOrLoopbackServiceAddressesAreSafe)
{
    struct Case {
        const char* m_Address;
        bool m_Safe;
    };
    // The refused rows fail for different reasons: "127.0.0.1.example" has a letter after its
    // fourth part, "127.0.0" has too few parts, and a user part is refused even with https,
    // because that test comes before the scheme decides.
    const Case cases[] = {
        { "https://back-end.example/rux", true },
        { "HTTPS://back-end.example", true },
        { "http://127.0.0.1:8080/rux", true },
        { "http://127.1.2.3/", true },
        { "http://localhost:99", true },
        { "http://LOCALHOST/x", true },
        { "http://[::1]:8080/x", true },
        { "http://back-end.example/rux", false },
        { "http://127.0.0.1.example/", false },
        { "http://127.0.0.1@elsewhere.example/", false },
        { "https://user@elsewhere.example/", false },
        { "http://localhost.example/", false },
        { "http://128.0.0.1/", false },
        { "http://127.0.0/", false },
        { "ftp://127.0.0.1/", false },
        { "https://", false },
        { "http://", false },
        { "127.0.0.1", false },
        { "", false },
    };
    // The address is printed on failure, as the rows carry no name.
    for (const Case& c : cases)
        EXPECT_EQ(DebugArguments::IsSafeServiceAddress(c.m_Address), c.m_Safe) << c.m_Address;
}

} // namespace
