// Feeds arbitrary bytes to the input scripts' reader, as the text of a file
// given with --input-script: it reads the script or names the line it
// refuses, and whatever it reads describes itself.
#include "platform/linux/host/InputScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputScript script;
    qf::CString error;
    const qf::CString text(reinterpret_cast<const char*>(data), size);
    if (!InputScript::Parse(text, "fuzz.txt", script, error)) {
        // A refusal always names the file and a line.
        if (error.compare(0, 9, "fuzz.txt:") != 0 || !script.m_Commands.empty())
            __builtin_trap();
        return 0;
    }
    for (const InputScriptCommand& command : script.m_Commands) {
        if (command.m_Line < 1)
            __builtin_trap();
        for (const InputScriptWait& wait : command.m_Waits)
            (void)wait.Describe();
    }
    // The whole text as a wait name of the command line.
    InputScriptWait wait;
    (void)InputScript::ParseWaitName(text, wait, error);
    return 0;
}
