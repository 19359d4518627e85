/*
 * Checks path joining, splitting and normalising against tables of inputs and exact results,
 * weighted towards empty strings, lone slashes and doubled slashes. Functions that take one path
 * share a helper that runs a whole table, while joining, variants and the iterator have their own
 * case types. The expected strings record the present results, including the surprising ones, so a
 * change in any of them shows up here.
 */
#include "qf/Path.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Unary {
    const char* path;
    const char* expected;
};

// Takes a plain function pointer, which works because the tested functions are static members with
// the same signature. The path is printed in quotes so that an empty one is still visible in a
// failure.
void ExpectEach(qf::CString (*function)(const qf::CString&), std::initializer_list<Unary> cases)
{
    for (const Unary& c : cases)
        EXPECT_EQ(function(c.path), c.expected) << "path \"" << c.path << "\"";
}

TEST(Path, Join)
{
    struct Case {
        const char* a;
        const char* b;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/", "/x.sb", "/data/x.sb"}, {"/data", "x.sb", "/data/x.sb"}, {"/data/", "x.sb", "/data/x.sb"},
        {"/data", "/x.sb", "/data/x.sb"},  {"", "x", "/x"},                 {"a", "", "a/"},
        {"", "", "/"},                     {"/", "/", "/"},                 {"a//", "//b", "a///b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::Path::Join(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(Path, FilenameAndBasename)
{
    // A bare "b.png" has no slash and so gives an empty name, not the whole text.
    ExpectEach(qf::Path::Filename, {{"/a/b.png", "b.png"}, {"b.png", ""}, {"", ""}, {"/a/", ""}, {"/", ""}});
    ExpectEach(qf::Path::Basename, {
                                       {"/a/b.png", "/a/b"},
                                       {"/dir.old/file", "/dir"}, // the search does not stop at a slash
                                       {"file", "file"},
                                       {".hidden", ""},
                                       {"a.tar.gz", "a.tar"},
                                       {"", ""},
                                   });
}

TEST(Path, Parent)
{
    // For "//" the trailing slash is skipped and the search from index 0 finds the first one,
    // giving "/". For "a/" the same search finds no slash, so the result is empty.
    ExpectEach(qf::Path::Parent, {
                                     {"/a/b", "/a"},
                                     {"/a/b/", "/a"},
                                     {"/a", "/"},
                                     {"/a/", "/"},
                                     {"/", "/"},
                                     {"a", ""},
                                     {"a/", ""},
                                     {"a/b", "a"},
                                     {"", ""},
                                     {"//", "/"},
                                 });
}

TEST(Path, Variant)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // The last dot may lie in a folder name: "/a.b/file" is split at index 2 and the variant lands
    // inside the folder.
    const Case cases[] = {
        {"/ui/button.png", "/ui/button~2x.png"},
        {"/a.b/file", "/a~2x.b/file"},
        {"/ui/button", "/ui/button~2x"},
        {"", "~2x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::Path::Variant(c.path, "2x"), c.expected) << c.path;
}

TEST(Path, Normalize)
{
    // In "../a" the parent of the empty start is still empty, and joining "a" then gives "/a".
    // ".." and "./." never join anything, so they stay empty instead of becoming "/". "/a//" keeps
    // one slash, because its empty component is joined last.
    ExpectEach(qf::Path::Normalize, {
                                        {"/published/./data/../fonts", "/published/fonts"},
                                        {"@/home/user/../x", "@/home/user/../x"},
                                        {"", ""},
                                        {"a/b", "/a/b"},
                                        {"/a/b/", "/a/b"},
                                        {"/a//b", "/a/b"},
                                        {"/a//", "/a/"},
                                        {"/../..", "/"},
                                        {"..", ""},
                                        {"../a", "/a"},
                                        {"/a/b/../../c", "/c"},
                                        {"/", "/"},
                                        {"./.", ""},
                                    });
}

TEST(PathComponentIterator, YieldsEveryComponent)
{
    struct Case {
        const char* path;
        std::vector<qf::CString> components;
    };
    // A leading slash is skipped, so "/" yields nothing, while "//" has one empty component
    // between its slashes.
    const Case cases[] = {
        {"/a//b", {"a", "", "b"}}, {"a/b/", {"a", "b"}}, {"/", {}}, {"", {}},
        {"//", {""}},              {"x", {"x"}},         {"/a/b.c", {"a", "b.c"}},
    };
    for (const Case& c : cases) {
        qf::PathComponentIterator it(c.path);
        std::vector<qf::CString> got;
        while (it.HasNext())
            got.push_back(it.Next());
        EXPECT_EQ(got, c.components) << c.path;
        // Calling Next() once more after the end must give an empty string, also for "x", where
        // the index has already passed the size.
        EXPECT_EQ(it.Next(), "");
    }
}

} // namespace
