// Tests of interned symbols: identity of texts, the text hash, switch values,
// interning from several threads, and shutdown of the table.
#include "qf/Symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using qf::Symbol;

TEST(Symbol, EmptyFormsShareTheEmptyText)
{
    const Symbol forms[] = {Symbol(), Symbol(""), Symbol(static_cast<const char*>(nullptr)), Symbol(qf::CString())};
    for (const Symbol& symbol : forms) {
        EXPECT_EQ(symbol.c_str(), Symbol::s_EmptyName);
        EXPECT_EQ(symbol, Symbol());
    }
}

TEST(Symbol, EqualTextsShareOnePointer)
{
    char buffer[] = "abc";
    const Symbol first("abc");
    const Symbol second(buffer);
    const Symbol fromString(qf::CString("abc"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.c_str(), fromString.c_str());
    EXPECT_NE(first.c_str(), static_cast<const char*>(buffer));
    buffer[0] = 'x';
    EXPECT_STREQ(first.c_str(), "abc");
    EXPECT_EQ(first.ToCString(), "abc");

    EXPECT_NE(first, Symbol("ABC"));
    EXPECT_NE(first, Symbol("abcd"));
    EXPECT_NE(first, Symbol("ab"));
    EXPECT_EQ(std::hash<Symbol>()(first), reinterpret_cast<uintptr_t>(first.c_str()));

    std::unordered_map<Symbol, int> map;
    map[Symbol("key")] = 3;
    EXPECT_EQ(map[Symbol(std::string("key").c_str())], 3);
}

TEST(Symbol, HashIsFnv1)
{
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 2166136261u},
        {nullptr, 2166136261u},
        {"a", 0x050C5D7Eu},
        {"abc", 0x439C2F4Bu},
        {"foobar", 0x31F0B262u},
        // Bytes count as unsigned.
        {"\xFF", 0x050C5DE0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(Symbol::Hash(c.text), c.hash);
    }
}

TEST(Symbol, FirstSwitchValueWins)
{
    const Symbol symbol("switch-value-test");
    EXPECT_EQ(symbol.GetSwitchValue(), -1);
    Symbol::SetSwitchValue(symbol, 5);
    Symbol::SetSwitchValue(symbol, 7);
    EXPECT_EQ(symbol.GetSwitchValue(), 5);
    EXPECT_EQ(Symbol("switch-value-test").GetSwitchValue(), 5);
    EXPECT_EQ(Symbol("switch-value-other").GetSwitchValue(), -1);
}

TEST(Symbol, ThreadsInterningTheSameTextsGetTheSamePointers)
{
    constexpr int kThreads = 8;
    constexpr int kTexts = 500;
    std::vector<std::vector<const char*>> results(kThreads, std::vector<const char*>(kTexts));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &results] {
            // Each thread walks the texts from a different start, so that
            // first insertions (and rehashes) race with lookups.
            for (int i = 0; i < kTexts; ++i) {
                const int index = (i + t * 61) % kTexts;
                const std::string text = "concurrent-" + std::to_string(index);
                results[t][index] = Symbol(text.c_str()).c_str();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kTexts; ++i) {
        ASSERT_STREQ(results[0][i], ("concurrent-" + std::to_string(i)).c_str());
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(results[t][i], results[0][i]) << i;
    }
}

// Shutdown frees every text this process interned, so it runs in a child
// process of its own.
TEST(SymbolDeathTest, ShutdownEmptiesTheTableAndKeepsItUsable)
{
    EXPECT_EXIT(
        {
            const Symbol before("shutdown-test");
            Symbol::SetSwitchValue(before, 9);
            Symbol::Shutdown();
            const Symbol after("shutdown-test");
            const bool ok = std::strcmp(after.c_str(), "shutdown-test") == 0 && after.GetSwitchValue() == -1
                && Symbol("shutdown-test") == after && Symbol("") == Symbol()
                && Symbol("").c_str() == Symbol::s_EmptyName;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
