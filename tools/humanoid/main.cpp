// zhumanoid: writes a person's model and its animation data from the humanoid
// sources (rig.json, parts.json, clips.json, aliases.json in one folder).
#include "Humanoid.h"
#include "WriteWholeFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the command line, reads the four source files into memory, has Humanoid::Build make both
// outputs there and only then writes them. Nothing touches the disk before the build has
// succeeded, so bad sources leave no output. Humanoid's errors begin with a bare file name, and
// main puts the folder in front. The exit status is 0 for success, 1 for a failure and 2 for wrong
// usage.
const char kUsageText[] =
    "usage: zhumanoid SOURCES BASEMODEL OUT.m3g\n"
    "  writes the base model's model to OUT.m3g and its animation data to\n"
    "  OUT.bin from the humanoid sources in the folder SOURCES; sources it\n"
    "  cannot use stop it with the file, the place and the reason, writing\n"
    "  nothing\n";

int Error(const std::string& message)
{
    std::fprintf(stderr, "zhumanoid: %s\n", message.c_str());
    return 1;
}

bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream all;
    // An empty file sets the fail state of the string stream, not of the file, so it counts as
    // read and gives an empty text.
    all << file.rdbuf();
    text = all.str();
    return !file.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::strlen(argv[2]) == 0) {
        std::fputs(kUsageText, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string out = argv[3];
    const size_t dot = out.rfind('.');
    const size_t slash = out.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.2/person" has no extension of its own
    // and is refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || out.substr(dot) != ".m3g")
        return Error(out + ": the model's name must end in .m3g");
    const std::string animPath = out.substr(0, dot) + ".bin";

    zhumanoid::Sources sources;
    const std::pair<const char*, std::string*> files[] = {{zhumanoid::kRigFile, &sources.m_Rig},
                                                          {zhumanoid::kPartsFile, &sources.m_Parts},
                                                          {zhumanoid::kClipsFile, &sources.m_Clips},
                                                          {zhumanoid::kAliasesFile, &sources.m_Aliases}};
    for (const auto& [name, text] : files)
        if (!ReadText(folder + "/" + name, *text))
            return Error(folder + "/" + name + ": cannot be read");

    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    std::vector<uint8_t> scene;
    std::vector<uint8_t> animData;
    std::string error;
    if (!zhumanoid::Humanoid::Build(sources, argv[2], options, scene, animData, error))
        return Error(folder + "/" + error);
    // A build can succeed without animation data, so this is checked separately, still before any
    // writing.
    if (animData.empty())
        return Error(folder + "/" + zhumanoid::kClipsFile + ": clips: a person needs at least one clip");
    // The animation data goes first and is removed again when the scene cannot be written, so a
    // failed run does not leave it without its model.
    if (!zt::tools::WriteWholeFile(animPath, animData))
        return Error("cannot write " + animPath);
    if (!zt::tools::WriteWholeFile(out, scene)) {
        std::remove(animPath.c_str());
        return Error("cannot write " + out);
    }
    return 0;
}
