// The input scripts' reader: each command with its values and defaults, the
// lines it skips, the lines it refuses (named by file and line, the whole
// script refused), files it cannot read, and the command line's wait names.
#include "platform/linux/host/InputScript.h"

#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

// One script holds the commands in their various forms, and the checks below go through the result
// by index, so a line added in the middle shifts the indices and line numbers after it.
TEST(InputScript, EachCommandIsReadWithItsValues)
{
    // The hold line mixes a tab, leading and trailing spaces and a carriage return, so it also
    // shows that these separate or end values without becoming part of them.
    const char* const text = "# a comment, then a blank line\n"
                             "\n"
                             "tap 10 20.5\n"
                             "  hold\t1 2 750  \r\n"
                             "drag 1 2 3 4\n"
                             "drag 1 2 3 4 7\n"
                             "pinch 512 384 300 100 5\n"
                             "wheel 5 6 -2\n"
                             "key Escape\n"
                             "key q\n"
                             "wait playing\n"
                             "wait saved\n"
                             "wait log   SceneGame: tap at  \n"
                             "wait frames 12\n"
                             "screenshot out dir/a b.png\n"
                             "tap 5 6 on log  MessageBox: showing \n"
                             "tap at  OBJECT_FRIDGE_BASIC \n"
                             "wait idle ZEB_PLAYER_CREATED\n"
                             "wait within 300 log SceneGame: context menu opened for\n"
                             "wait within 5 frames 2\n"
                             "   # an indented comment";
    InputScript script;
    qf::CString error;
    ASSERT_TRUE(InputScript::Parse(text, "s.txt", script, error)) << error;
    // Of the 21 lines, two comments and one blank give no command, which leaves 18. The check is
    // fatal because the indexing below relies on it.
    ASSERT_EQ(script.m_Commands.size(), 18u);
    const auto& c = script.m_Commands;
    using K = InputScriptCommand;

    EXPECT_EQ(c[0].m_Kind, K::kTap);
    EXPECT_EQ(c[0].m_Line, 3);
    EXPECT_EQ(c[0].m_X, 10.0f);
    EXPECT_EQ(c[0].m_Y, 20.5f);
    EXPECT_EQ(c[1].m_Kind, K::kHold);
    // The number is read cleanly although spaces and a carriage return follow it.
    EXPECT_EQ(c[1].m_Milliseconds, 750);
    // A drag moves ten times unless told.
    EXPECT_EQ(c[2].m_Kind, K::kDrag);
    EXPECT_EQ(c[2].m_Steps, 10);
    EXPECT_EQ(c[3].m_Steps, 7);
    EXPECT_EQ(c[3].m_X2, 3.0f);
    EXPECT_EQ(c[3].m_Y2, 4.0f);
    EXPECT_EQ(c[4].m_Kind, K::kPinch);
    EXPECT_EQ(c[4].m_From, 300.0f);
    EXPECT_EQ(c[4].m_To, 100.0f);
    EXPECT_EQ(c[4].m_Steps, 5);
    // The wheel's turn shares m_Steps with the moves of a drag or a pinch, but here it may be
    // negative.
    EXPECT_EQ(c[5].m_Kind, K::kWheel);
    EXPECT_EQ(c[5].m_Steps, -2);
    // The script writes "Escape" while the reader's own list of keys has "escape", so the capital
    // must not matter. What is stored is SDL's key code, which the player puts into its key
    // events.
    EXPECT_EQ(c[6].m_Key, SDLK_ESCAPE);
    EXPECT_EQ(c[7].m_Key, SDLK_q);
    for (size_t i = 8; i <= 11; ++i) {
        EXPECT_EQ(c[i].m_Kind, K::kWait) << i;
        // Fatal, because the checks below read m_Waits[0].
        ASSERT_EQ(c[i].m_Waits.size(), 1u) << i;
    }
    EXPECT_EQ(c[8].m_Waits[0].Describe(), "playing");
    EXPECT_EQ(c[9].m_Waits[0].Describe(), "saved");
    // The text keeps its inner spaces and loses the outer ones.
    EXPECT_EQ(c[10].m_Waits[0].m_Text, "SceneGame: tap at");
    EXPECT_EQ(c[10].m_Waits[0].Describe(), "log:SceneGame: tap at");
    EXPECT_EQ(c[11].m_Waits[0].m_Frames, 12);
    EXPECT_EQ(c[12].m_Kind, K::kScreenshot);
    // The file name is the rest of the line, so the spaces inside it need no quotes.
    EXPECT_EQ(c[12].m_File, "out dir/a b.png");
    EXPECT_EQ(c[12].m_Line, 15);
    // A standing tap: its point and its log line; a plain tap stands not.
    EXPECT_FALSE(c[0].m_Rule);
    EXPECT_EQ(c[13].m_Kind, K::kTap);
    EXPECT_TRUE(c[13].m_Rule);
    EXPECT_EQ(c[13].m_X, 5.0f);
    ASSERT_EQ(c[13].m_Waits.size(), 1u);
    // The player reads a standing tap's text from this first wait, so its place in m_Waits matters
    // as much as its text.
    EXPECT_EQ(c[13].m_Waits[0].m_Text, "MessageBox: showing");
    // A tap at a place the game names: no point of its own.
    EXPECT_EQ(c[14].m_Kind, K::kTap);
    EXPECT_FALSE(c[14].m_Rule);
    EXPECT_EQ(c[14].m_Target, "OBJECT_FRIDGE_BASIC");
    EXPECT_TRUE(c[0].m_Target.empty());
    // An idle wait names its Zeb; a bounded wait keeps its bound beside the
    // wait it bounds, and a wait without one has none.
    EXPECT_EQ(c[15].m_Kind, K::kWait);
    ASSERT_EQ(c[15].m_Waits.size(), 1u);
    EXPECT_EQ(c[15].m_Waits[0].Describe(), "idle:ZEB_PLAYER_CREATED");
    // Zero stands for no bound; the player fails a wait for its frames only when this is above
    // zero.
    EXPECT_EQ(c[15].m_WithinFrames, 0);
    ASSERT_EQ(c[16].m_Waits.size(), 1u);
    EXPECT_EQ(c[16].m_Waits[0].Describe(), "log:SceneGame: context menu opened for");
    EXPECT_EQ(c[16].m_WithinFrames, 300);
    ASSERT_EQ(c[17].m_Waits.size(), 1u);
    // The two numbers must not be mixed up: the wait is for 2 frames, the bound is 5.
    EXPECT_EQ(c[17].m_Waits[0].m_Frames, 2);
    EXPECT_EQ(c[17].m_WithinFrames, 5);

    // The same script object is used again, so this also shows that reading an empty text clears
    // the 18 commands from before and is no error.
    ASSERT_TRUE(InputScript::Parse("", "empty.txt", script, error));
    EXPECT_TRUE(script.m_Commands.empty());
}

// Outer spaces go unless a pair of quotes around the whole text protects them; quotes anywhere
// else, a single one included, are plain text. A # after the command does not begin a comment.
TEST(InputScript, TypeTakesTheRestOfItsLineAsText)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // The last literal is split before the 5 because a hex escape takes in all the hex digits that
    // follow it.
    const Case cases[] = {
        {"type ann@zebtown.test", "ann@zebtown.test"},
        {"type   Ann Lee  ", "Ann Lee"},
        {"type \"  two ends  \"", "  two ends  "},
        {"type \"", "\""},
        {"type say \"hi\" # not a comment", "say \"hi\" # not a comment"},
        {"type Zo\xC3\xAB \xE2\x82\xAC" "5 \xF0\x9F\x90\xB4", "Zo\xC3\xAB \xE2\x82\xAC" "5 \xF0\x9F\x90\xB4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        InputScript script;
        qf::CString error;
        ASSERT_TRUE(InputScript::Parse(c.line, "s.txt", script, error)) << error;
        // Fatal, as the checks below read the first command.
        ASSERT_EQ(script.m_Commands.size(), 1u);
        EXPECT_EQ(script.m_Commands[0].m_Kind, InputScriptCommand::kType);
        EXPECT_EQ(script.m_Commands[0].m_Text, c.text);
    }
}

// Each case pairs a script with the complete message expected, so a change of wording or limits in
// the reader has to be made here too.
TEST(InputScript, ALineItCannotReadRefusesTheScriptNamingTheLine)
{
    using namespace std::string_literals;
    struct Case {
        // A std::string rather than a char pointer, since the last case has a NUL inside; its s
        // suffix keeps the bytes after it.
        std::string text;
        const char* error;
    };
    // Many of the cases stand just outside a limit, such as 100001 for a point or 1001 for the
    // steps. Among the numbers are forms that C's strtod would take, such as nan, 0x10 and 1e999,
    // and that a script may not use. The malformed texts include a cut-off character, an overlong
    // form, a surrogate and a control character encoded in two bytes.
    const Case cases[] = {
        {"tap 1 2\njump 3 4\n", "s.txt:2: unknown command 'jump'"},
        {"tap 1", "s.txt:1: expected tap X Y, tap X Y on log TEXT or tap at NAME"},
        {"tap 1 2 3", "s.txt:1: expected tap X Y, tap X Y on log TEXT or tap at NAME"},
        {"tap at   ", "s.txt:1: expected tap at NAME"},
        {"tap 1 2 on log   ", "s.txt:1: expected tap X Y on log TEXT"},
        {"tap 1 2 on frames 3", "s.txt:1: expected tap X Y on log TEXT"},
        {"tap 1 -2 on log a", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap -1 2", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap 1 100001", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap 1 nan", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap 0x10 2", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap 1e999 2", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"tap 1,5 2", "s.txt:1: expected tap X Y with points from 0 to 100000"},
        {"hold 1 2", "s.txt:1: expected hold X Y MS"},
        {"hold 1 2 0", "s.txt:1: expected hold X Y MS with MS a whole number of milliseconds from 1 to 600000"},
        {"hold 1 2 1.5", "s.txt:1: expected hold X Y MS with MS a whole number of milliseconds from 1 to 600000"},
        {"drag 1 2 3", "s.txt:1: expected drag X1 Y1 X2 Y2 [STEPS]"},
        {"drag 1 2 3 4 0", "s.txt:1: expected drag X1 Y1 X2 Y2 [STEPS] with STEPS a whole number from 1 to 1000"},
        {"drag 1 2 3 4 1001", "s.txt:1: expected drag X1 Y1 X2 Y2 [STEPS] with STEPS a whole number from 1 to 1000"},
        {"pinch 1 2 3", "s.txt:1: expected pinch X Y FROM TO [STEPS]"},
        {"wheel 1 2 0", "s.txt:1: expected wheel X Y STEPS with STEPS a whole number from -100 to 100, not 0"},
        {"wheel 1 2 101", "s.txt:1: expected wheel X Y STEPS with STEPS a whole number from -100 to 100, not 0"},
        {"key", "s.txt:1: expected key NAME"},
        {"key F13", "s.txt:1: unknown key 'F13' (escape, return, backspace, tab, space, delete, up, down, left, "
                    "right, a to z, 0 to 9)"},
        {"type", "s.txt:1: expected type TEXT"},
        {"type \"\"", "s.txt:1: expected type TEXT"},
        {"type a\tb", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"type a\x7F", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"type caf\xC3", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"type \xC0\xA0", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"type \xED\xA0\x80", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"type \xC2\x85", "s.txt:1: type TEXT takes printable UTF-8 text"},
        {"screenshot   ", "s.txt:1: expected screenshot FILE"},
        {"wait", "s.txt:1: expected wait playing, wait saved, wait log TEXT, wait frames N or wait idle NAME"},
        {"wait forever", "s.txt:1: expected wait playing, wait saved, wait log TEXT, wait frames N or wait idle NAME"},
        {"wait playing now", "s.txt:1: expected wait playing"},
        {"wait log   ", "s.txt:1: expected wait log TEXT"},
        {"wait frames 0", "s.txt:1: expected wait frames N with N a whole number from 1 to 1000000"},
        {"wait frames", "s.txt:1: expected wait frames N with N a whole number from 1 to 1000000"},
        {"wait idle  ", "s.txt:1: expected wait idle NAME"},
        {"wait within 0 log x", "s.txt:1: expected wait within N ... with N a whole number of frames from 1 to 1000000"},
        {"wait within 10", "s.txt:1: expected wait within N ... with N a whole number of frames from 1 to 1000000"},
        {"wait within ten log x",
         "s.txt:1: expected wait within N ... with N a whole number of frames from 1 to 1000000"},
        {"wait within 10 log  ", "s.txt:1: expected wait log TEXT"},
        {"wait within 10 saved now", "s.txt:1: expected wait saved"},
        {"wait within 10 forever", "s.txt:1: expected wait playing, wait saved, wait log TEXT, wait frames N or wait idle NAME"},
        {"#ok\n\ntap 1 2\nwait log a\0b\n"s, "s.txt:4: a NUL character in the line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputScript script;
        // Starts with one command in place, so that the check for an empty script at the end fails
        // if the reader leaves old contents alone.
        script.m_Commands.resize(1);
        qf::CString error;
        // The size is passed along because a length taken from the pointer alone would stop at the
        // NUL and hide the last case.
        EXPECT_FALSE(InputScript::Parse(qf::CString(c.text.data(), c.text.size()), "s.txt", script, error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
        // Nothing of a refused script is kept.
        EXPECT_TRUE(script.m_Commands.empty());
    }
}

// Goes through real files, to show that a path takes the place of the script's name in messages
// and that reading problems are told apart from lines that cannot be read.
TEST(InputScript, FilesAreReadWholeOrRefusedWithTheirName)
{
    const std::string dir = zt::MakeTempDir("input-script");
    ASSERT_TRUE(zt::WriteFile(dir + "/good.txt", "tap 1 2\nwait saved\n"));
    ASSERT_TRUE(zt::WriteFile(dir + "/bad.txt", "tap 1 2\nwait\n"));
    // One byte over the limit. Filled with #, it would read as a single comment if the size were
    // not checked, so nothing else can be the cause of the refusal.
    ASSERT_TRUE(zt::WriteFile(dir + "/large.txt", std::string(InputScript::kMaxFileBytes + 1, '#')));
    InputScript script;
    qf::CString error;
    ASSERT_TRUE(InputScript::Load((dir + "/good.txt").c_str(), script, error)) << error;
    EXPECT_EQ(script.m_Commands.size(), 2u);

    struct Case {
        std::string path;
        std::string error;
    };
    // A line number appears for a line that cannot be read, while trouble with the file itself
    // gives the path alone. The missing file's reason is the system's own text for that error, and
    // the directory stands for a path that exists but is no file.
    const Case cases[] = {
        {dir + "/bad.txt", dir + "/bad.txt:2: expected wait playing, wait saved, wait log TEXT, wait frames N or wait idle NAME"},
        {dir + "/missing.txt", dir + "/missing.txt: cannot be read (No such file or directory)"},
        {dir, dir + ": not a file"},
        {dir + "/large.txt", dir + "/large.txt: larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(InputScript::Load(c.path.c_str(), script, error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
}

// On the command line a log wait is written with a colon instead of a space, the same form
// Describe gives back, so a name that is read describes itself as it was typed.
TEST(InputScript, TheCommandLineNamesItsWaits)
{
    struct Case {
        const char* name;
        bool read;
        const char* described;
    };
    // Only the first colon separates: "log:Time: synchronised" keeps its second one in the text.
    // Names are matched by case, an empty text is refused, and so is a frame wait, which a script
    // may use.
    const Case cases[] = {
        {"playing", true, "playing"},
        {"saved", true, "saved"},
        {"log:Time: synchronised", true, "log:Time: synchronised"},
        {"log:", false, ""},
        {"frames 3", false, ""},
        {"Playing", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScriptWait wait;
        qf::CString error;
        EXPECT_EQ(InputScript::ParseWaitName(c.name, wait, error), c.read);
        // A refused name is not asked to describe itself, so the empty description in those cases
        // goes unused; they all share one message.
        if (c.read)
            EXPECT_EQ(wait.Describe(), c.described);
        else
            EXPECT_EQ(error, "expected playing, saved or log:TEXT");
    }
}
