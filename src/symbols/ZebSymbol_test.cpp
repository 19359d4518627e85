// Tests of the game symbol and the predefined table: the numbering, the
// conversions to int, the constants and the global objects.
#include "symbols/SymbolConstants.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/DigestTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using qf::app::Symbol;
using qf::app::SymbolConstant;

// Written out rather than taken from the header, so a change in the size of the table fails to
// compile here until this number is changed too. Valid switch values run from 0 to 2296.
constexpr int kCount = 2297;

// The definition list is included three times, each time with another meaning of ZT_SYMBOL, so
// index i of the three arrays below stands for the same entry. The macro is undefined after each
// pass so that it can be defined anew.
const char* const kNames[] = {
#define ZT_SYMBOL(name) #name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

const SymbolConstant kConstants[] = {
#define ZT_SYMBOL(name) qf::app::name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

// Holds addresses, not copies: a copy made during static initialisation could catch a global
// symbol while it is still empty, whereas a pointer shows its content at the time a test reads it.
const Symbol* const kGlobals[] = {
#define ZT_SYMBOL(name) &qf::app::SYMBOL_##name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

TEST(SymbolConstants, NamesAreUniqueUpperCaseAndDenselyNumbered)
{
    static_assert(qf::app::kSymbolConstantCount == kCount);
    // Ties the array length to the count, which the loops below rely on when they index all three
    // arrays up to kCount.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == kCount);
    std::set<std::string> distinct;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = kNames[i];
        ASSERT_FALSE(name.empty()) << i;
        for (char c : name)
            ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << name;
        // insert reports false for a name already in the set. Two entries with one name would
        // share one interned text, which can carry only one switch value.
        EXPECT_TRUE(distinct.insert(name).second) << name << " repeated";
        // Position in the list equals the enumerator's value; the other tests use i as both index
        // and expected value because of this.
        EXPECT_EQ(int(kConstants[i]), i) << name;
    }
}

// The digest pins the whole numbering, which model files depend on.
TEST(SymbolConstants, NamesInValueOrderHaveTheKnownDigest)
{
    std::string joined;
    // The newline keeps the boundaries between names in the digest: without it, "AB" then "C"
    // would join to the same text as "A" then "BC".
    for (const char* name : kNames)
        joined += std::string(name) + "\n";
    // A renamed, moved, added or removed entry changes the digest but not where it happened; the
    // group test below narrows that down.
    EXPECT_EQ(qf::app::test::Md5Hex(joined), "58e92ebf307ac1df54093d0bb3883dbf");
}

// Takes a few entries, the first and the last among them, through each route to a value: the
// enumerator, a symbol made from it, the global object and the text.
TEST(SymbolConstants, AnchorsHaveTheirFixedValues)
{
    struct Case {
        SymbolConstant constant;
        // A reference, so the checks run on the global object itself and not on a copy.
        const Symbol& global;
        const char* text;
        int value;
    };
    const Case cases[] = {
        {qf::app::SYMBOL_NULL, qf::app::SYMBOL_SYMBOL_NULL, "SYMBOL_NULL", 0},
        {qf::app::ACTION_ABSTRACT_EVENT, qf::app::SYMBOL_ACTION_ABSTRACT_EVENT, "ACTION_ABSTRACT_EVENT", 1},
        {qf::app::ACTION_EAT, qf::app::SYMBOL_ACTION_EAT, "ACTION_EAT", 68},
        {qf::app::USERID_MOOD_GEM_MESH, qf::app::SYMBOL_USERID_MOOD_GEM_MESH, "USERID_MOOD_GEM_MESH", 1859},
        {qf::app::ACTION_THE_END_IS_NIGH, qf::app::SYMBOL_ACTION_THE_END_IS_NIGH, "ACTION_THE_END_IS_NIGH", 2296},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.constant), c.value) << c.text;
        EXPECT_EQ(int(Symbol(c.constant)), c.value) << c.text;
        EXPECT_EQ(int(c.global), c.value) << c.text;
        EXPECT_STREQ(c.global.c_str(), c.text);
        // Equality compares the interned symbols, not the numbers, so this shows that the text
        // leads to the very entry the global object holds.
        EXPECT_TRUE(Symbol(c.text) == c.global) << c.text;
        EXPECT_TRUE(c.global == c.constant) << c.text;
    }
}

// Each group of the table starts and ends with a known name at a known value,
// so a line lost or added inside a group shows up where it happened.
TEST(SymbolConstants, GroupsStartAndEndWithTheirKnownNames)
{
    // Both ends are inclusive, so a group of one entry, such as the null symbol, names it twice
    // with the same value.
    struct Case {
        const char* group;
        const char* first;
        int firstValue;
        const char* last;
        int lastValue;
    };
    const Case cases[] = {
        {"The null symbol", "SYMBOL_NULL", 0, "SYMBOL_NULL", 0},
        {"Actions", "ACTION_ABSTRACT_EVENT", 1, "ACTION_ABSTRACT_HERBICIDE", 235},
        {"Animations", "ANIM_ALARM", 236, "ANIM_BEING_REFILLED", 542},
        {"Parts of an animation loop", "START", 543, "IDLE", 546},
        {"More animations, animated cameras of the character and salon editors",
         "ANIM_IN_ZEB_HAND_PICKUP_PUTDOWN", 547, "AC_SALONCAMERA_TRANSITION_ZOOMBACK_FULLHEIGHT", 613},
        {"Locations", "BISTRO", 614, "SWIMMINGCENTER", 624},
        {"Buffs", "BUFF_PLATINUM", 625, "BUFF_WELLRESTED", 665},
        {"Careers", "CAREER_ARTIST", 666, "CAREER_SCHOOL_STUDENT", 675},
        {"Action roles and restaurant events", "SUBJECT", 676, "PARTNER", 688},
        {"Events and animation triggers", "EVENT_ALIEN_UFO_TIMED", 689, "EVENT_HAUNTED", 735},
        {"Days of the week and conversation tones", "DATEANDTIME", 736, "ROMANTIC", 751},
        {"Effects", "FX_FIRE", 752, "USERID_FISH_SPLASHFX", 766},
        {"Goals", "GOAL_TUTE_ADD_ZEB", 767, "GOAL_SWIM_IN_POOL", 823},
        {"Icons, pet types and motives", "HOUSE_PLAYER_HOME", 824, "DIVORCE", 852},
        {"Object types", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", 853, "OBJECT_DRESSMAKER_DESK", 1079},
        {"Phases", "PHASE_AGE", 1080, "PHASE_SWAPACTIONS", 1210},
        {"Zeb states, portraits, postures and relationships",
         "ZEB_STATE_NONE", 1211, "ZEB_PLAYER_CREATED", 1274},
        {"Music and sounds", "MUSIC_MAZ", 1275, "SOUND_UI_TOWNLOCATIONS_WORLDRECORDVENUELOSE", 1386},
        {"Localised string identifiers",
         "STRING_ABANDONZEB", 1387, "STRING_COSTUME_SHOP_GARDENING_DESC", 1681},
        {"Traits and television channels", "TRAIT_COUCHPOTATO", 1682, "TV_CHANNEL_COMEDY", 1690},
        {"User identifiers of model nodes, and build elements",
         "USERID_ADDITIVE_FX", 1691, "PAVER_WIDTH_01", 1902},
        {"Watcher types", "WATCHERTYPE_BUYOBJECT", 1903, "FOCAL_AREA", 1925},
        {"Interface node, button and state names", "BTN_BUILD", 1926, "THUMBNAIL", 2129},
        {"Tutorials, guides, autonomy, alarms, shop categories and later additions",
         "TUTE_PARTYBOAT_TOWNMAP", 2130, "ACTION_THE_END_IS_NIGH", 2296},
    };
    static_assert(sizeof(cases) / sizeof(cases[0]) == 24);
    // The value the next group has to start with. Actions end at 235, so next becomes 236, which
    // is where Animations must begin.
    int next = 0;
    for (const Case& c : cases) {
        // The groups cover the values without gaps or overlaps.
        EXPECT_EQ(c.firstValue, next) << c.group;
        next = c.lastValue + 1;
        for (auto [name, value] : {std::pair{c.first, c.firstValue}, std::pair{c.last, c.lastValue}}) {
            // Stops the test before a mistyped value could index kNames out of range.
            ASSERT_TRUE(value >= 0 && value < kCount) << c.group;
            EXPECT_STREQ(kNames[value], name) << c.group;
            // Checks text to value here and value to text on the next line, so both directions of
            // the table are covered at each group's ends.
            EXPECT_EQ(int(Symbol(name)), value) << c.group << ": " << name;
            EXPECT_STREQ(Symbol(SymbolConstant(value)).c_str(), name) << c.group;
        }
    }
    // The last group ends at 2296, leaving next at 2297; entries appended after it without a
    // change to the cases would show up here.
    EXPECT_EQ(next, kCount);
}

// A text read at run time finds the predefined entry, so its value is the
// constant's wherever the text came from.
TEST(SymbolConstants, EveryTextInternedAtRunTimeConvertsToItsConstant)
{
    for (int i = 0; i < kCount; ++i) {
        // The copy puts the characters at another address than the literal in kNames, so a match
        // has to come from the content of the text.
        const std::string text(kNames[i]);
        const Symbol fromText(text.c_str());
        ASSERT_EQ(int(fromText), int(kConstants[i])) << text;
        ASSERT_STREQ(kGlobals[i]->c_str(), kNames[i]);
        ASSERT_TRUE(fromText == *kGlobals[i]) << text;
        ASSERT_TRUE(Symbol(kConstants[i]) == *kGlobals[i]) << text;
    }
}

// The number alone cannot tell the two apart: one has no text, the other has the text
// "SYMBOL_NULL". Code that needs the difference must compare symbols.
TEST(SymbolConstants, EmptySymbolAndNullSymbolBothConvertToZeroButDiffer)
{
    EXPECT_EQ(int(Symbol()), 0);
    EXPECT_EQ(int(Symbol("")), 0);
    EXPECT_EQ(int(qf::app::SYMBOL_SYMBOL_NULL), 0);
    EXPECT_TRUE(Symbol() != qf::app::SYMBOL_SYMBOL_NULL);
    EXPECT_TRUE(Symbol() == Symbol(""));
}

// The empty text and the null symbol name nothing; every other text does,
// a predefined one or one made at run time.
TEST(SymbolConstants, OnlyTheEmptyAndTheNullSymbolAreEmpty)
{
    // IsEmpty goes by the int value, so a symbol with visible text can still count as empty, as
    // the null symbol does, while a single space does not.
    struct Case {
        const char* name;
        Symbol symbol;
        bool empty;
    };
    const Case cases[] = {
        {"default", Symbol(), true},
        {"empty text", Symbol(""), true},
        {"null text", Symbol(static_cast<const char*>(nullptr)), true},
        {"null symbol", qf::app::SYMBOL_SYMBOL_NULL, true},
        {"null symbol's text", Symbol("SYMBOL_NULL"), true},
        {"constant outside the table", Symbol(SymbolConstant(-1)), true},
        {"predefined", qf::app::SYMBOL_ACTION_EAT, false},
        {"predefined text", Symbol("ACTION_EAT"), false},
        {"run-time text", Symbol("RUN_TIME_SYMBOL_EMPTINESS"), false},
        {"one space", Symbol(" "), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.symbol.IsEmpty(), c.empty) << c.name;
}

TEST(SymbolConstants, ConstantOutsideTheTableGivesTheEmptySymbol)
{
    // -1 turns into 4294967295 in the unsigned range check, so one comparison rejects both ends.
    // 2297 is the first value past the table, and 65536 is where identity values start: such a
    // number does not lead back to a text.
    for (int value : {-1, kCount, kCount + 1, 65536, 1 << 30}) {
        // The braces matter: with parentheses this line would declare a function taking a
        // SymbolConstant.
        const Symbol symbol{SymbolConstant(value)};
        EXPECT_TRUE(symbol == Symbol()) << value;
        EXPECT_EQ(int(symbol), 0) << value;
    }
}

// Texts without a switch value convert to distinct numbers above the table,
// including a predefined name in another case.
TEST(SymbolConstants, RunTimeSymbolsGetDistinctValuesOutsideTheTable)
{
    // Interning is case-sensitive, so this spelling is a text of its own and gets an identity
    // value instead of 68.
    const int lower = int(Symbol("action_eat"));
    EXPECT_GE(lower, Symbol::kFirstIdentityValue);
    EXPECT_TRUE(Symbol("action_eat") != qf::app::SYMBOL_ACTION_EAT);
    // Starts with the value from above, so the thousand values that follow must differ from it as
    // well as from each other.
    std::set<int> values{lower};
    for (int i = 0; i < 1000; ++i) {
        const Symbol symbol(("RUN_TIME_SYMBOL_" + std::to_string(i)).c_str());
        const int value = int(symbol);
        EXPECT_FALSE(value >= 0 && value < kCount) << value;
        EXPECT_NE(value, 0);
        EXPECT_TRUE(values.insert(value).second) << "value " << value << " repeated at " << i;
        // The value belongs to the text, so a second interning gives it again.
        EXPECT_EQ(int(Symbol(symbol.c_str())), value);
    }
}

// The constant map and the switch values are read from many threads at once
// while other texts are being interned.
TEST(SymbolConstants, ThreadsResolveAndConvertConstantsConcurrently)
{
    constexpr int kThreads = 4;
    // Holds each thread until all four have arrived, so that their loops overlap instead of
    // running one after another.
    std::latch start(kThreads);
    // One slot per thread, so the counters need no lock; they are read only after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = t; i < kCount; i += 1) {
                const Symbol fromConstant(kConstants[i]);
                if (int(fromConstant) != i || !(fromConstant == *kGlobals[i]))
                    ++mismatches[t];
                // Mixes new texts into the lookups, about one in seven steps: thread 2 interns at
                // i = 2, 9, 16 and so on. The text holds both t and i, so no two threads make the
                // same one, and the conversion asks for its number too.
                if (i % 7 == t)
                    (void)int(Symbol(("THREAD_TEXT_" + std::to_string(t) + "_" + std::to_string(i)).c_str()));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(SymbolConstants, GameSymbolsHashByTheirInternedText)
{
    const std::hash<Symbol> hash;
    // Equal symbols must hash alike for map lookups to work, however each was made.
    EXPECT_EQ(hash(Symbol("ACTION_EAT")), hash(qf::app::SYMBOL_ACTION_EAT));
    // The hash is an address, so it holds within one process only and must not be stored.
    EXPECT_EQ(hash(qf::app::SYMBOL_ACTION_EAT), reinterpret_cast<uintptr_t>(qf::app::SYMBOL_ACTION_EAT.c_str()));
}

TEST(SymbolConstants, GameSymbolsFormatAsTheirText)
{
    EXPECT_EQ(qf::Format(qf::CString("{0} and {1}."), qf::app::SYMBOL_ACTION_EAT, Symbol("run-time text")),
              qf::CString("ACTION_EAT and run-time text."));
    // The empty symbol formats as nothing, not as the 0 it converts to.
    EXPECT_EQ(qf::Format(qf::CString("[{0}]"), Symbol()), qf::CString("[]"));
}

// Data files name game symbols; they store as symbols and read back with
// their switch values.
TEST(SymbolConstants, GameSymbolsStoreAsSymbolsInDatabases)
{
    qf::serialization::Database database;
    qf::serialization::Object root = database.CreateObject();
    ASSERT_TRUE(root.Set("action", qf::app::SYMBOL_ACTION_EAT));
    EXPECT_EQ(root.GetFieldType("action").m_Type, qf::serialization::TYPE_SYMBOL);
    const Symbol read = root.Get<Symbol>("action");
    EXPECT_EQ(read, qf::app::SYMBOL_ACTION_EAT);
    EXPECT_EQ(int(read), 68);
    // A field set from plain text can be read as a symbol too, and the text then finds its
    // predefined value.
    root.Set("text", "USERID_MOOD_GEM_MESH");
    EXPECT_EQ(int(root.Get<Symbol>("text")), 1859);
    // A number is not taken for a switch value: reading it as a symbol gives the fallback, not the
    // entry numbered 5.
    root.Set("number", 5);
    EXPECT_EQ(root.Get<Symbol>("number", Symbol("fallback")), Symbol("fallback"));
}

} // namespace
