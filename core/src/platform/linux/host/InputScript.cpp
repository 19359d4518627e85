// Reading the host's input scripts: words split at spaces and tabs, numbers
// read whole in the C locale, every value checked against its range.
#include "platform/linux/host/InputScript.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Far beyond any screen, but never large enough to overflow a conversion.
constexpr double kInputScriptMaxPoint = 100000.0;
// These limits also stand as plain numbers in the usage messages below, so both must change
// together. Each fits an int32_t, which the narrowing in InputScriptCommandOf relies on.
constexpr int64_t kInputScriptMaxSteps = 1000;
constexpr int64_t kInputScriptMaxWheel = 100;
constexpr int64_t kInputScriptMaxMilliseconds = 600000;
constexpr int64_t kInputScriptMaxFrames = 1000000;

struct InputScriptKeyName {
    const char* m_Name;
    int32_t m_Key;
};

// Names are in lower case because InputScriptKey lowers the script's word before comparing. The
// message for an unknown key lists them again.
constexpr InputScriptKeyName kInputScriptKeys[] = {
    {"escape", SDLK_ESCAPE}, {"return", SDLK_RETURN}, {"backspace", SDLK_BACKSPACE}, {"tab", SDLK_TAB},
    {"space", SDLK_SPACE},   {"delete", SDLK_DELETE}, {"up", SDLK_UP},               {"down", SDLK_DOWN},
    {"left", SDLK_LEFT},     {"right", SDLK_RIGHT},
};

// The carriage return counts as blank so that files with CRLF line ends read the same: Parse
// splits at the newline only and leaves it on the line.
bool InputScriptIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Runs of blanks count as one separator, so no word is ever empty and a blank line gives an empty
// list. Quotes have no meaning here. InputScriptRest must split by the same rule, since its
// callers count words from this list.
std::vector<std::string> InputScriptWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && InputScriptIsBlank(line[at]))
            ++at;
        const size_t start = at;
        while (at < line.size() && !InputScriptIsBlank(line[at]))
            ++at;
        // Blanks at the line's end leave nothing between start and at, and must not add an empty
        // word.
        if (at > start)
            words.push_back(line.substr(start, at - start));
    }
    return words;
}

// Whether `text` is UTF-8 of printable characters: whole sequences in their
// shortest form, no surrogates, nothing below a space and no DEL, which a
// field would take as editing rather than as text.
bool InputScriptPrintableUtf8(const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F)
                return false;
            ++at;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        // Lead bytes C0 and C1 could only start an overlong form, and those above F4 only a code
        // beyond 10FFFF, so they fall through to the refusal, as does a continuation byte without
        // a lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs this many bytes. E0 80 AF decodes to 0x2F, below 0x800, and
        // is refused as overlong.
        const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        // The last range holds the control characters from 0x80 to 0x9F, refused like those below
        // a space.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0))
            return false;
        at += length;
    }
    return true;
}

// What follows the first `skip` words, without the blanks around it.
std::string InputScriptRest(const std::string& line, int skip)
{
    // Works on the line rather than on the split words, so blanks inside the text survive: "wait
    // log A  B" with two words skipped gives "A  B" with both spaces. With too few words the
    // result is empty, which callers take as a missing argument.
    size_t at = 0;
    for (int word = 0; word < skip; ++word) {
        while (at < line.size() && InputScriptIsBlank(line[at]))
            ++at;
        while (at < line.size() && !InputScriptIsBlank(line[at]))
            ++at;
    }
    while (at < line.size() && InputScriptIsBlank(line[at]))
        ++at;
    size_t end = line.size();
    while (end > at && InputScriptIsBlank(line[end - 1]))
        --end;
    return line.substr(at, end - at);
}

// A finite number, the whole word read, as the C locale writes it.
bool InputScriptNumber(const std::string& word, double& out)
{
    // The first character is checked by hand to refuse forms such as "+5", "inf" and "nan",
    // whatever the stream would make of them.
    if (word.empty() || !(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || word[0] == '.'))
        return false;
    std::istringstream in(word);
    // A new stream takes the global locale, which might expect another decimal sign or digit
    // grouping.
    in.imbue(std::locale::classic());
    double value = 0;
    // The peek demands that nothing is left over, so "12px" is refused instead of being read as
    // 12.
    if (!(in >> value) || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Goes by the value and not the spelling, so "10.0" and "1e3" pass while "2.5" fails. The range is
// checked before the conversion, since converting a double that does not fit an int64_t is
// undefined. On failure `out` keeps its value.
bool InputScriptWhole(const std::string& word, int64_t minimum, int64_t maximum, int64_t& out)
{
    double value = 0;
    if (!InputScriptNumber(word, value) || value != std::floor(value) || value < double(minimum) ||
        value > double(maximum))
        return false;
    out = int64_t(value);
    return true;
}

// Zero and the maximum are both allowed. The pinch command uses this for its finger distances as
// well, so those cannot be negative either.
bool InputScriptPoint(const std::string& word, float& out)
{
    double value = 0;
    if (!InputScriptNumber(word, value) || value < 0 || value > kInputScriptMaxPoint)
        return false;
    out = float(value);
    return true;
}

// Case makes no difference: "A" and "a" both give the code of 'a', with no shift implied, and
// "Escape" finds "escape".
bool InputScriptKey(const std::string& word, int32_t& out)
{
    std::string name;
    for (char c : word)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() == 1 && (std::isalpha(static_cast<unsigned char>(name[0])) || std::isdigit(static_cast<unsigned char>(name[0])))) {
        // SDL's key codes of letters and digits are their lower-case characters.
        out = int32_t(name[0]);
        return true;
    }
    for (const InputScriptKeyName& key : kInputScriptKeys) {
        if (name == key.m_Name) {
            out = key.m_Key;
            return true;
        }
    }
    return false;
}

// Reads one line's command; false with `what` saying why.
bool InputScriptCommandOf(const std::string& line, InputScriptCommand& command, std::string& what)
{
    const std::vector<std::string> words = InputScriptWords(line);
    // Needs a line with at least one word; Parse skips blank lines before calling.
    const std::string& name = words[0];
    // The command's own name is not counted, so words[arguments] is the last word. The point and
    // whole helpers index without a check, so every command must test this count before it calls
    // them.
    const size_t arguments = words.size() - 1;
    // Returns false so that a refusal can be written as a single return statement.
    auto usage = [&what](const char* form) {
        what = std::string("expected ") + form;
        return false;
    };
    auto point = [&words](size_t index, float& out) { return InputScriptPoint(words[index], out); };
    auto whole = [&words](size_t index, int64_t minimum, int64_t maximum, int32_t& out) {
        int64_t value = 0;
        if (!InputScriptWhole(words[index], minimum, maximum, value))
            return false;
        out = int32_t(value);
        return true;
    };
    const std::string points = "points from 0 to " + std::to_string(int64_t(kInputScriptMaxPoint));

    if (name == "tap") {
        command.m_Kind = InputScriptCommand::kTap;
        // "tap at NAME": where the game shows the thing of that name.
        if (arguments >= 1 && words[1] == "at") {
            const std::string target = InputScriptRest(line, 2);
            if (target.empty())
                return usage("tap at NAME");
            command.m_Target = target.c_str();
            return true;
        }
        // "tap X Y on log TEXT": a standing rule, not a tap now.
        const bool rule = arguments >= 4 && words[3] == "on";
        // "tap 10 20 on log" has four arguments and enters the rule branch, where its empty text
        // is refused. "tap 10 20 on" has three and fails the plain count below.
        if (rule) {
            InputScriptWait wait;
            wait.m_Kind = InputScriptWait::kLog;
            const std::string text = InputScriptRest(line, 5);
            if (words[4] != "log" || text.empty())
                return usage("tap X Y on log TEXT");
            wait.m_Text = text.c_str();
            command.m_Waits.push_back(wait);
            command.m_Rule = true;
        } else if (arguments != 2) {
            return usage("tap X Y, tap X Y on log TEXT or tap at NAME");
        }
        // Both the plain tap and the rule get their coordinates checked here, after the form is
        // known to be right.
        if (!point(1, command.m_X) || !point(2, command.m_Y))
            return usage(("tap X Y with " + points).c_str());
        return true;
    }
    if (name == "hold") {
        command.m_Kind = InputScriptCommand::kHold;
        if (arguments != 3)
            return usage("hold X Y MS");
        if (!point(1, command.m_X) || !point(2, command.m_Y))
            return usage(("hold X Y MS with " + points).c_str());
        if (!whole(3, 1, kInputScriptMaxMilliseconds, command.m_Milliseconds))
            return usage("hold X Y MS with MS a whole number of milliseconds from 1 to 600000");
        return true;
    }
    if (name == "drag") {
        command.m_Kind = InputScriptCommand::kDrag;
        // The default stands unless a fifth argument replaces it.
        command.m_Steps = 10;
        if (arguments != 4 && arguments != 5)
            return usage("drag X1 Y1 X2 Y2 [STEPS]");
        if (!point(1, command.m_X) || !point(2, command.m_Y) || !point(3, command.m_X2) || !point(4, command.m_Y2))
            return usage(("drag X1 Y1 X2 Y2 [STEPS] with " + points).c_str());
        if (arguments == 5 && !whole(5, 1, kInputScriptMaxSteps, command.m_Steps))
            return usage("drag X1 Y1 X2 Y2 [STEPS] with STEPS a whole number from 1 to 1000");
        return true;
    }
    if (name == "pinch") {
        command.m_Kind = InputScriptCommand::kPinch;
        command.m_Steps = 10;
        if (arguments != 4 && arguments != 5)
            return usage("pinch X Y FROM TO [STEPS]");
        if (!point(1, command.m_X) || !point(2, command.m_Y) || !point(3, command.m_From) || !point(4, command.m_To))
            return usage(("pinch X Y FROM TO [STEPS] with " + points).c_str());
        if (arguments == 5 && !whole(5, 1, kInputScriptMaxSteps, command.m_Steps))
            return usage("pinch X Y FROM TO [STEPS] with STEPS a whole number from 1 to 1000");
        return true;
    }
    if (name == "wheel") {
        command.m_Kind = InputScriptCommand::kWheel;
        if (arguments != 3)
            return usage("wheel X Y STEPS");
        if (!point(1, command.m_X) || !point(2, command.m_Y))
            return usage(("wheel X Y STEPS with " + points).c_str());
        // The range runs through 0, so a wheel that would not turn has to be excluded separately.
        if (!whole(3, -kInputScriptMaxWheel, kInputScriptMaxWheel, command.m_Steps) || command.m_Steps == 0)
            return usage("wheel X Y STEPS with STEPS a whole number from -100 to 100, not 0");
        return true;
    }
    if (name == "key") {
        command.m_Kind = InputScriptCommand::kKey;
        if (arguments != 1)
            return usage("key NAME");
        if (!InputScriptKey(words[1], command.m_Key)) {
            what = "unknown key '" + words[1] +
                   "' (escape, return, backspace, tab, space, delete, up, down, left, right, a to z, 0 to 9)";
            return false;
        }
        return true;
    }
    if (name == "type") {
        command.m_Kind = InputScriptCommand::kType;
        std::string text = InputScriptRest(line, 1);
        // Only a pair of quotes is removed; the size test keeps a lone quote as text to type. An
        // empty pair leaves nothing and is refused below.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        if (text.empty())
            return usage("type TEXT");
        // Also refuses a tab inside the text, although tabs are blanks elsewhere in a line.
        if (!InputScriptPrintableUtf8(text)) {
            what = "type TEXT takes printable UTF-8 text";
            return false;
        }
        command.m_Text = text.c_str();
        return true;
    }
    if (name == "screenshot") {
        command.m_Kind = InputScriptCommand::kScreenshot;
        // The rest of the line is one name, so a file name may hold spaces and needs no quotes.
        const std::string file = InputScriptRest(line, 1);
        if (file.empty())
            return usage("screenshot FILE");
        command.m_File = file.c_str();
        return true;
    }
    if (name == "wait") {
        command.m_Kind = InputScriptCommand::kWait;
        InputScriptWait wait;
        // "wait within N ...": the wait's words follow the bound.
        size_t first = 1;
        if (arguments >= 1 && words[1] == "within") {
            int32_t bound = 0;
            // Three arguments are the least: "within", the number and the kind of wait. The count
            // comes first because the number is read by index.
            if (arguments < 3 || !whole(2, 1, kInputScriptMaxFrames, bound))
                return usage("wait within N ... with N a whole number of frames from 1 to 1000000");
            command.m_WithinFrames = bound;
            first = 3;
        }
        // The words from the wait's kind onward. "wait within 50 frames 10" has four arguments and
        // first at 3, so 2 remain, just as for "wait frames 10". A bare "wait" leaves 0 and an
        // empty kind, which ends in the usage message.
        const size_t rest = arguments + 1 - first;
        const std::string kind = rest >= 1 ? words[first] : std::string();
        if (kind == "playing" || kind == "saved") {
            if (rest != 1)
                return usage(("wait " + kind).c_str());
            wait.m_Kind = kind == "playing" ? InputScriptWait::kPlaying : InputScriptWait::kSaved;
        } else if (kind == "log" || kind == "idle") {
            // Skips everything up to and including the kind: two words for a plain wait, four
            // after "within N".
            const std::string text = InputScriptRest(line, int(first) + 1);
            if (text.empty())
                return usage(kind == "log" ? "wait log TEXT" : "wait idle NAME");
            wait.m_Kind = kind == "log" ? InputScriptWait::kLog : InputScriptWait::kIdle;
            wait.m_Text = text.c_str();
        } else if (kind == "frames") {
            int32_t frames = 0;
            if (rest != 2 || !whole(first + 1, 1, kInputScriptMaxFrames, frames))
                return usage("wait frames N with N a whole number from 1 to 1000000");
            wait.m_Kind = InputScriptWait::kFrames;
            wait.m_Frames = frames;
        } else {
            return usage("wait playing, wait saved, wait log TEXT, wait frames N or wait idle NAME");
        }
        command.m_Waits.push_back(wait);
        return true;
    }
    what = "unknown command '" + name + "'";
    return false;
}

} // namespace

// The first three forms are spelled as ParseWaitName accepts them; "frames N" and "idle:NAME" are
// not accepted there.
qf::CString InputScriptWait::Describe() const
{
    switch (m_Kind) {
    case kPlaying:
        return "playing";
    case kSaved:
        return "saved";
    case kLog:
        return qf::CString("log:") + m_Text;
    case kFrames:
        return qf::CString("frames ") + std::to_string(m_Frames).c_str();
    case kIdle:
        return qf::CString("idle:") + m_Text;
    }
    return "";
}

// All or nothing: the first line that cannot be read empties `out` again, so a caller never gets
// half a script. A text with no commands succeeds with an empty list.
bool InputScript::Parse(const qf::CString& text, const qf::CString& name, InputScript& out, qf::CString& error)
{
    out = InputScript();
    const std::string all(text.data(), text.size());
    size_t start = 0;
    for (int number = 1; start <= all.size(); ++number) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> words = InputScriptWords(line);
        // Looks at the first word, so a comment may be indented. A '#' further along belongs to
        // the command.
        if (words.empty() || words[0][0] == '#')
            continue;
        std::string what;
        InputScriptCommand command;
        command.m_Line = number;
        // Checked before parsing because the commands' texts pass through c_str(), which would
        // silently cut them at the NUL.
        if (line.find('\0') != std::string::npos)
            what = "a NUL character in the line";
        if (!what.empty() || !InputScriptCommandOf(line, command, what)) {
            error = name + ":" + std::to_string(number).c_str() + ": " + what.c_str();
            out = InputScript();
            return false;
        }
        out.m_Commands.push_back(std::move(command));
    }
    return true;
}

// Failures before the parse set `error` and leave `out` as it was; from there on Parse decides
// both.
bool InputScript::Load(const qf::CString& path, InputScript& out, qf::CString& error)
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path.c_str(), code);
    if (code) {
        error = path + ": cannot be read (" + code.message().c_str() + ")";
        return false;
    }
    // Opening a directory can succeed on Linux and fail only when read, and a pipe could block, so
    // anything but a regular file is refused first. Links are followed.
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a file";
        return false;
    }
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails, yet still delivers bytes: a file of 5000
    // gives 4096 and then 904. Without the gcount test that tail would be lost.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, size_t(file.gcount()));
        // Tested while reading, so an oversized file is never held whole. Exactly kMaxFileBytes is
        // still accepted.
        if (text.size() > kMaxFileBytes) {
            error = path + ": larger than " + std::to_string(kMaxFileBytes).c_str() + " bytes";
            return false;
        }
    }
    // The loop ends the same way at the end of the file and on a read error; only this tells them
    // apart.
    if (file.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return Parse(qf::CString(text.data(), text.size()), path, out, error);
}

bool InputScript::ParseWaitName(const qf::CString& name, InputScriptWait& out, qf::CString& error)
{
    out = InputScriptWait();
    if (name == "playing") {
        out.m_Kind = InputScriptWait::kPlaying;
        return true;
    }
    if (name == "saved") {
        out.m_Kind = InputScriptWait::kSaved;
        return true;
    }
    // Asks for at least one character after the colon, so a bare "log:" falls through to the
    // error. The text is kept as given, blanks included.
    if (name.size() > 4 && std::strncmp(name.c_str(), "log:", 4) == 0) {
        out.m_Kind = InputScriptWait::kLog;
        out.m_Text = name.substr(4);
        return true;
    }
    error = "expected playing, saved or log:TEXT";
    return false;
}
