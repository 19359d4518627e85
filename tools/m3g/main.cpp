// zm3g: writes scene files. "demo" writes the demo scene (a world with a
// camera and a skinned, animated, textured mesh) and, beside it, the texture
// file that its image record names; "model" writes a model from its recipe;
// "image" writes a picture as a single-image scene file.
#include "DemoScene.h"
#include "ImageScene.h"
#include "ModelRecipe.h"
#include "PngReader.h"
#include "SceneGraphWriter.h"
#include "WriteWholeFile.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/World.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Turns a command line into finished scene files. Run picks a branch from the first argument and
// the argument count. Each branch builds its output fully in memory, and files are opened for
// writing only once building has succeeded, so input that cannot be converted leaves nothing on
// disk. Problems with the input or output end through Error with status 1, a malformed command
// line ends with the usage text and status 2, and success is 0.
constexpr int kFailure = 1;
// Distinct from kFailure so that a caller can tell a wrongly typed command from one that was
// understood but failed.
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: zm3g demo OUT [--plain] [--version standard|1|2|3]\n"
    "  writes the demo scene to OUT (gzip-wrapped with a size prefix unless\n"
    "  --plain) and its texture file demo-texture.m3g beside it\n"
    "       zm3g model RECIPE.json OUT.m3g\n"
    "  writes the model that the recipe describes and, with clips, OUT.bin\n"
    "  beside it; a recipe it cannot read\n"
    "  stops it with the recipe's path and the reason, writing nothing\n"
    "       zm3g image IN.png OUT.m3g\n"
    "  writes the picture as one RGB image (RGBA when any pixel is not\n"
    "  opaque); a picture it cannot read stops it, writing nothing\n";

// Hands back the exit status, so a caller can report and leave in one statement: return
// Error(...).
int Error(const std::string& message)
{
    std::fprintf(stderr, "zm3g: %s\n", message.c_str());
    return kFailure;
}


// Matches the whole text exactly, so "1.0" or "Standard" is refused. On false the identifier keeps
// the value it had.
bool ParseVersion(const char* text, zm3g::Identifier& identifier)
{
    const struct {
        const char* m_Name;
        zm3g::Identifier m_Identifier;
    } kVersions[] = {{"standard", zm3g::Identifier::Standard},
                     {"1", zm3g::Identifier::Version1},
                     {"2", zm3g::Identifier::Version2},
                     {"3", zm3g::Identifier::Version3}};
    for (const auto& version : kVersions) {
        if (std::strcmp(text, version.m_Name) == 0) {
            identifier = version.m_Identifier;
            return true;
        }
    }
    return false;
}

int RunModel(const std::string& recipePath, const std::string& out)
{
    std::FILE* file = std::fopen(recipePath.c_str(), "rb");
    if (!file)
        return Error(recipePath + ": cannot be read");
    std::string recipe;
    char buffer[4096];
    size_t count;
    // fread gives 0 both at the end of the file and on a read error, so the loop cannot tell them
    // apart; ferror does that afterwards.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        recipe.append(buffer, count);
    // Has to be asked before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return Error(recipePath + ": cannot be read");
    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    std::vector<uint8_t> scene;
    std::vector<uint8_t> animData;
    std::string error;
    // Runs before any output file is touched; a refused recipe therefore ends here with its reason
    // behind the recipe's path.
    if (!zm3g::ModelRecipe::Build(recipe, options, scene, animData, error))
        return Error(recipePath + ": " + error);
    // The animation data goes beside the model, named like it with ".bin".
    const size_t slash = out.rfind('/');
    // Counts as an extension only when it comes after the last slash. "out/lamp.m3g" gives
    // "out/lamp.bin", while "v1.2/lamp" keeps its folder's dot and gives "v1.2/lamp.bin".
    const size_t dot = out.rfind('.');
    const std::string animPath =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? out : out.substr(0, dot)) + ".bin";
    // Happens when OUT itself ends in ".bin": the second write would replace the model. Without
    // animation data there is no second file, so the name is then allowed.
    if (!animData.empty() && animPath == out)
        return Error(out + ": the model and its animation data would share the name");
    if (!zt::tools::WriteWholeFile(out, scene))
        return Error("cannot write " + out);
    if (!animData.empty() && !zt::tools::WriteWholeFile(animPath, animData))
        return Error("cannot write " + animPath);
    return 0;
}

int RunImage(const std::string& picturePath, const std::string& out)
{
    ztexpack::RgbaPicture picture;
    std::string error;
    if (!ztexpack::ReadPng(picturePath, picture, error))
        return Error(picturePath + ": " + error);
    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    const std::vector<uint8_t> scene = zm3g::WriteImageScene(picture, options, error);
    // An empty result is how WriteImageScene signals failure; the reason is then in error.
    if (scene.empty())
        return Error(picturePath + ": " + error);
    if (!zt::tools::WriteWholeFile(out, scene))
        return Error("cannot write " + out);
    return 0;
}

int Run(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "model") == 0)
        return RunModel(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "image") == 0)
        return RunImage(argv[2], argv[3]);
    // The count is tested first because argv[1] may not exist. "model" or "image" with too few or
    // too many arguments also falls through to here and gets the usage text.
    if (argc < 3 || std::strcmp(argv[1], "demo") != 0) {
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    zm3g::GraphOptions options;
    options.m_File.m_Gzip = true;
    options.m_File.m_SizePrefix = true;
    // Options follow OUT, which is argv[2], and may come in either order; a repeated --version
    // overrides the one before.
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plain") == 0) {
            options.m_File.m_Gzip = false;
            options.m_File.m_SizePrefix = false;
        } else if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc &&
                   ParseVersion(argv[i + 1], options.m_File.m_Identifier)) {
            // Steps over the version's value. A missing or unknown value never gets here: the
            // condition fails and the usage text is printed.
            ++i;
        } else {
            std::fputs(kUsageText, stderr);
            return kUsage;
        }
    }

    const std::string out = argv[2];
    // The texture goes beside the scene file: were OUT a folder, that would
    // be in the folder above it, and the scene would not be written at all.
    if (out.empty()) {
        // Must come before the folder check, since back() on an empty string is undefined.
        std::fputs(kUsageText, stderr);
        return kUsage;
    }
    // Filled only when stat succeeds, and read only then. A scene file that does not exist yet
    // makes stat fail and so passes as a file name.
    struct stat status;
    if (out.back() == '/' || (stat(out.c_str(), &status) == 0 && S_ISDIR(status.st_mode)))
        return Error(out + " is a folder: name the scene file to write in it, such as " +
                     (out.back() == '/' ? out : out + "/") + "demo.m3g");
    const size_t slash = out.rfind('/');
    // Keeps the trailing slash, so "out/demo.m3g" gives "out/" and a name can be appended
    // directly; a bare "demo.m3g" gives an empty prefix, the current folder.
    const std::string directory = slash == std::string::npos ? std::string() : out.substr(0, slash + 1);
    const std::string textureName = "demo-texture.m3g";

    zm3g::SceneGraphWriter texture(options);
    if (!texture.AddRoot(zm3g::DemoScene::BuildTexture().get()))
        return Error(texture.GetError());

    zm3g::DemoScene scene = zm3g::DemoScene::Build();
    zm3g::SceneGraphWriter writer(options);
    // Receives the bare file name without the directory, which is why the texture has to lie
    // beside the scene.
    scene.Prepare(writer, textureName);
    if (!writer.AddRoot(scene.m_World.get()))
        return Error(writer.GetError());

    // Both files are serialised before either is written, so a failed compression leaves neither.
    const std::vector<uint8_t> textureBytes = texture.Write();
    const std::vector<uint8_t> sceneBytes = writer.Write();
    if (textureBytes.empty() || sceneBytes.empty())
        return Error("compression failed");
    // The texture goes first: if it cannot be written, no scene naming a missing texture is left
    // behind.
    if (!zt::tools::WriteWholeFile(directory + textureName, textureBytes))
        return Error("cannot write " + directory + textureName);
    if (!zt::tools::WriteWholeFile(out, sceneBytes))
        return Error("cannot write " + out);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return Run(argc, argv);
}
