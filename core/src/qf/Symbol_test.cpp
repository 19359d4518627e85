// Tests of interned symbols: identity of texts, the text hash, switch values,
// interning from several threads, and shutdown of the table.
#include "qf/Symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <latch>
#include <set>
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

// Each thread enters its own range of texts, half of it shared with the
// next thread's, then finds every one again, while the other threads are
// still adding texts (and so growing the table under the finders).
TEST(Symbol, ThreadsInterningAndFindingOverlappingTextsSeeOnePointerPerText)
{
    constexpr int kThreads = 6;
    constexpr int kRange = 6000;
    constexpr int kStep = kRange / 2;
    constexpr int kTexts = kStep * (kThreads + 1);
    const auto textOf = [](int index) { return "overlap-" + std::to_string(index); };
    std::vector<std::vector<const char*>> entered(kThreads, std::vector<const char*>(kTexts));
    std::vector<std::vector<const char*>> found(kThreads, std::vector<const char*>(kTexts));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            const int first = t * kStep;
            for (int i = first; i < first + kRange; ++i)
                entered[t][i] = Symbol(textOf(i).c_str()).c_str();
            for (int i = first + kRange - 1; i >= first; --i)
                found[t][i] = Symbol::Lookup(textOf(i).c_str());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<const char*> distinct;
    for (int i = 0; i < kTexts; ++i) {
        const char* expected = nullptr;
        for (int t = 0; t < kThreads; ++t) {
            if (i < t * kStep || i >= t * kStep + kRange)
                continue;
            if (!expected)
                expected = entered[t][i];
            ASSERT_EQ(entered[t][i], expected) << "text " << i << ", thread " << t;
            ASSERT_EQ(found[t][i], expected) << "text " << i << ", thread " << t;
        }
        ASSERT_NE(expected, nullptr);
        ASSERT_STREQ(expected, textOf(i).c_str());
        ASSERT_EQ(Symbol(textOf(i).c_str()).c_str(), expected);
        distinct.insert(expected);
    }
    EXPECT_EQ(distinct.size(), size_t(kTexts));
}

TEST(Symbol, EveryTextGetsItsOwnSerialAndKeepsIt)
{
    EXPECT_EQ(Symbol().GetSerial(), 0u);
    std::set<uint32_t> serials;
    for (int i = 0; i < 1000; ++i) {
        const Symbol symbol(("serial-" + std::to_string(i)).c_str());
        const uint32_t serial = symbol.GetSerial();
        EXPECT_NE(serial, 0u) << i;
        EXPECT_TRUE(serials.insert(serial).second) << "serial " << serial << " repeated at " << i;
        // Interning the text again finds the same entry and so the same serial.
        EXPECT_EQ(Symbol(("serial-" + std::to_string(i)).c_str()).GetSerial(), serial) << i;
    }
}

// Threads intern overlapping ranges of new texts and read each serial at
// once, often from an entry another thread has just published.
TEST(Symbol, ThreadsInterningOverlappingTextsSeeOneSerialPerText)
{
    constexpr int kThreads = 4;
    constexpr int kRange = 4000;
    constexpr int kStep = kRange / 2;
    constexpr int kTexts = kStep * (kThreads + 1);
    const auto textOf = [](int index) { return "serial-overlap-" + std::to_string(index); };
    std::vector<std::vector<uint32_t>> seen(kThreads, std::vector<uint32_t>(kTexts));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = t * kStep; i < t * kStep + kRange; ++i)
                seen[t][i] = Symbol(textOf(i).c_str()).GetSerial();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<uint32_t> distinct;
    for (int i = 0; i < kTexts; ++i) {
        const uint32_t expected = Symbol(textOf(i).c_str()).GetSerial();
        for (int t = 0; t < kThreads; ++t) {
            if (i >= t * kStep && i < t * kStep + kRange) {
                ASSERT_EQ(seen[t][i], expected) << "text " << i << ", thread " << t;
            }
        }
        distinct.insert(expected);
    }
    EXPECT_EQ(distinct.size(), size_t(kTexts));
}

// Threads race to set the switch values of the same symbols while others
// intern new texts; each symbol ends with one of the values set, and no
// thread ever read another value for it after its own setting.
TEST(Symbol, ThreadsSettingSwitchValuesAgreeOnTheFirst)
{
    constexpr int kThreads = 4;
    constexpr int kSymbols = 300;
    std::vector<Symbol> symbols;
    for (int i = 0; i < kSymbols; ++i)
        symbols.emplace_back(("switch-race-" + std::to_string(i)).c_str());
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kSymbols));
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kSymbols; ++i) {
                Symbol::SetSwitchValue(symbols[i], 100 + t);
                (void)Symbol(("switch-race-new-" + std::to_string(t) + "-" + std::to_string(i)).c_str());
                seen[t][i] = symbols[i].GetSwitchValue();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kSymbols; ++i) {
        const int value = symbols[i].GetSwitchValue();
        EXPECT_GE(value, 100);
        EXPECT_LT(value, 100 + kThreads);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], value) << "symbol " << i << ", thread " << t;
    }
}

// Texts of every length the table stores in different ways, including one
// longer than the blocks short texts share, and bytes above 0x7F.
TEST(Symbol, LongAndNonAsciiTextsAreInternedWhole)
{
    const std::string texts[] = {std::string(15, 'a'), std::string(16, 'a'), std::string(17, 'a'),
                                 std::string(20000, 'b'), std::string(200000, 'c'), "caf\xC3\xA9",
                                 "caf\xC3\xA9s", std::string(200000, 'c').append("d")};
    std::set<const char*> distinct;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const Symbol symbol(text.c_str());
        EXPECT_EQ(symbol.ToCString().size(), text.size());
        EXPECT_EQ(std::strcmp(symbol.c_str(), text.c_str()), 0);
        EXPECT_EQ(Symbol(std::string(text).c_str()), symbol);
        distinct.insert(symbol.c_str());
    }
    EXPECT_EQ(distinct.size(), std::size(texts));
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

// The default symbol points at the empty text without entering it, so its
// switch value cannot be set until the empty text is interned.
TEST(SymbolDeathTest, EmptyTextTakesASwitchValueOnceInterned)
{
    EXPECT_EXIT(
        {
            Symbol::Shutdown();
            const Symbol empty;
            Symbol::SetSwitchValue(empty, 4);
            const bool unset = empty.GetSwitchValue() == -1;
            (void)Symbol("");
            Symbol::SetSwitchValue(empty, 6);
            Symbol::SetSwitchValue(empty, 8);
            const bool ok = unset && empty.GetSwitchValue() == 6
                && Symbol(static_cast<const char*>(nullptr)).GetSwitchValue() == 6;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
