// zsound: makes the event project and its generated audio files from the
// sound content's source.
//
//   zsound build <sound.json> <out/sound.fev>
#include "SoundContent.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || std::string(argv[1]) != "build") {
        std::fprintf(stderr, "usage: zsound build <sound.json> <out/sound.fev>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zsound: %s: cannot be read\n", argv[2]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    zt::tools::SoundContent content;
    std::string error;
    if (!zt::tools::ReadSoundContent(text.str(), content, error)) {
        std::fprintf(stderr, "zsound: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (!zt::tools::WriteSoundContent(content, argv[3], error)) {
        std::fprintf(stderr, "zsound: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
