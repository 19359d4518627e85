// The photo album's folder by settings and environment, and a picture saved
// from another thread: a JPEG of the picture under a new name, answered on
// the main thread; a folder that cannot be made answers false and leaves
// nothing.
#include "platform/linux/host/HostPhotoAlbum.h"

#include "TestSupport.h"
#include "qf/MainThreadQueue.h"
#include "qf/PlatformImage.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks where the album's folder lies, what a saved picture looks like on disk and which saves
// are refused. The folder test hands ResolveFolder a lookup over a map, so each row brings its own
// variables. Both saving tests go through SaveFromAnotherThread, which starts the save on a second
// thread and then pumps the main thread's queue until the answer is in. FilesIn then lists the
// folder, so the tests judge the files as well as the answer.
TEST(HostPhotoAlbum, TheFolderIsZebtownBelowThePicturesOrTheRootsDocuments)
{
    struct Case {
        const char* name;
        const char* root;
        std::map<std::string, std::string> environment;
        std::string folder;
    };
    // Two rows end their folder in a slash and expect a single one in the result; the root
    // setting's row also sets XDG_PICTURES_DIR, to show that the root wins.
    const Case cases[] = {
        { "the user's pictures", "", {}, "/home/ann/Pictures/Zebtown" },
        { "XDG's pictures", "", { { "XDG_PICTURES_DIR", "/media/photos/" } }, "/media/photos/Zebtown" },
        { "a relative XDG folder", "", { { "XDG_PICTURES_DIR", "photos" } }, "/home/ann/Pictures/Zebtown" },
        { "a root setting", "/run/test-7", { { "XDG_PICTURES_DIR", "/media/photos" } },
          "/run/test-7/documents/Zebtown" },
        { "the root's variable", "", { { "ZEBTOWN_ROOT", "/run/test-8/" } }, "/run/test-8/documents/Zebtown" },
    };
    for (const Case& c : cases) {
        qf::PlatformSettings settings;
        settings.m_Root = c.root;
        // Answers null for a name the row does not list, as getenv does. The pointer stays valid
        // because the row outlives the call.
        const auto environment = [&c](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(qf::HostPhotoAlbum::ResolveFolder(settings, environment, "/home/ann/"), c.folder) << c.name;
    }
}

// Saves from a thread of its own, as the game thread does, and pumps the
// main thread until the album answers.
std::optional<bool> SaveFromAnotherThread(qf::HostPhotoAlbum& album, std::shared_ptr<const qf::PlatformImage> image)
{
    // The test's own thread takes the main thread's part before the save starts; the check in the
    // callback relies on it.
    qf::MainThreadQueue::Get().SetMainThread();
    // Empty means not answered yet, which a plain bool could not tell from a refused save.
    std::optional<bool> answer;
    bool answeredOnMainThread = false;
    std::thread game([&] {
        album.SavePicture(image, [&](bool saved) {
            answeredOnMainThread = qf::MainThreadQueue::Get().IsMainThread();
            answer = saved;
        });
    });
    game.join();
    // Ends only with an answer, so the album has to call back after a failure too.
    while (!answer)
        qf::MainThreadQueue::Get().Pump();
    EXPECT_TRUE(answeredOnMainThread);
    return answer;
}

// The error code keeps a missing folder from throwing: the list is then empty.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        files.push_back(entry.path().string());
    return files;
}

TEST(HostPhotoAlbum, EachPictureIsANewJPEGOfThePicture)
{
    const std::string folder = zt::MakeTempDir("photo-album") + "/documents/Zebtown";
    qf::HostPhotoAlbum album(folder);
    std::vector<uint8_t> pixels(64 * 32 * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 3] = 255;
    }
    const auto image = std::make_shared<const qf::PlatformImage>(64, 32, pixels);
    ASSERT_EQ(SaveFromAnotherThread(album, image), true);
    // Saving the same picture again shows that the name does not come from the pixels alone.
    ASSERT_EQ(SaveFromAnotherThread(album, image), true);
    const std::vector<std::string> files = FilesIn(folder);
    ASSERT_EQ(files.size(), 2u) << "the second picture keeps the first";
    for (const std::string& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        const std::shared_ptr<qf::PlatformImage> read = qf::PlatformImage::FromJPEG(bytes.data(), bytes.size());
        ASSERT_NE(read, nullptr) << file;
        EXPECT_EQ(read->GetWidth(), 64);
        EXPECT_EQ(read->GetHeight(), 32);
        // JPEG is lossy, so anything from 192 to 208 passes for 200.
        EXPECT_NEAR(read->GetPixels()[0], 200, 8);
    }
}

TEST(HostPhotoAlbum, APictureThatCannotBeSavedAnswersFalseAndLeavesNothing)
{
    const std::string root = zt::MakeTempDir("photo-album-blocked");
    // A file where the album's folder should be made.
    std::ofstream(root + "/documents") << "not a folder";
    struct Case {
        const char* name;
        std::string folder;
        std::shared_ptr<const qf::PlatformImage> image;
    };
    const auto picture = std::make_shared<const qf::PlatformImage>(8, 8, std::vector<uint8_t>(8 * 8 * 4, 90));
    // The last two rows name a folder that could be made, so the picture itself is the reason for
    // the refusal.
    const Case cases[] = {
        { "an unmakeable folder", root + "/documents/Zebtown", picture },
        { "no picture", root + "/album", nullptr },
        { "an empty picture", root + "/album", std::make_shared<const qf::PlatformImage>() },
    };
    for (const Case& c : cases) {
        qf::HostPhotoAlbum album(c.folder);
        EXPECT_EQ(SaveFromAnotherThread(album, c.image), false) << c.name;
        EXPECT_TRUE(FilesIn(c.folder).empty()) << c.name;
    }
}

} // namespace
