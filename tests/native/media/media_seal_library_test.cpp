#include <gtest/gtest.h>

#include <cerrno>

#include "media/media_fixture.hpp"
#include "shared/files.hpp"

namespace tarnwick::media {
namespace {

using namespace tarnwick::testing;

// A plain library of three pictures, then a vault in the same folder whose keys seal it (the
// sealing reads only the plain library, whatever else the folder holds).
class SealLibrary : public ::testing::Test {
protected:
    SealLibrary() {
        for (const char* marker : {"canary-one", "canary-two", "canary-three"})
            records.push_back(add_image(plain, MediaScope::shared(), picture(marker), marker));
        lib = std::make_unique<ProtectedLibrary>(data);
    }
    fs::path plain_file(std::size_t i) const { return data / "media" / (records[i]["id"].get<std::string>() + ".png"); }
    Result<vault::SealedMediaLibrary> seal() {
        return media_seal_library(data, lib->made.keys->shared, *lib->made.keys->signing);
    }

    TempFolder tmp;
    fs::path data = tmp / "data";
    MediaContext plain{data, nullptr};
    std::vector<Json> records;
    std::unique_ptr<ProtectedLibrary> lib;
};

TEST_F(SealLibrary, ImageWhoseFileIsMissingIsDroppedAndTheOthersSealed) {
    fs::remove(plain_file(1));
    auto sealed = seal();
    ASSERT_TRUE(sealed) << sealed.error().message;
    ASSERT_EQ(sealed->images.size(), 2u);
    EXPECT_EQ(sealed->images[0].id, records[0]["id"]);
    EXPECT_EQ(sealed->images[0].bytes, picture("canary-one"));
    EXPECT_EQ(sealed->images[1].id, records[2]["id"]);
    EXPECT_EQ(sealed->replaced, (std::vector<fs::path>{plain_file(0), plain_file(2), data / "media" / "library.json"}));

    // Once the switch deletes the plain files, the sealed library reads back for each person.
    for (const fs::path& replaced : sealed->replaced) fs::remove(replaced);
    auto answer = media_list_answer(lib->as(ProtectedLibrary::ed));
    ASSERT_TRUE(answer) << answer.error().message;
    ASSERT_EQ((*answer)["images"].size(), 2u);
    EXPECT_EQ((*answer)["images"][1]["name"], "canary-three");
    auto read = media_read_by_id(lib->as(ProtectedLibrary::vi), records[2]["id"].get<std::string>());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, picture("canary-three"));
    for (const auto& [name, content] : snapshot(data)) EXPECT_EQ(content.find("canary"), std::string::npos) << name;
}

TEST_F(SealLibrary, EmptyLibraryWithoutIndexHasNothingToDo) {
    fs::remove_all(data / "media");
    auto sealed = seal();
    ASSERT_TRUE(sealed) << sealed.error().message;
    EXPECT_TRUE(sealed->replaced.empty());
    EXPECT_TRUE(sealed->images.empty());
    EXPECT_FALSE(fs::exists(data / "media"));
}

TEST_F(SealLibrary, UnreadableIndexStopsIt) {
    fs::remove(data / "media" / "library.json");
    fs::create_directories(data / "media" / "library.json");
    EXPECT_EQ(error_of(seal()), "Could not read " + (data / "media" / "library.json").string() + ": Is a directory.");
}

// A fault at any file operation stops the sealing with the file layer's sentence and leaves
// every plain file as it was, so the switch can report that nothing changed. An image that exists
// but cannot be read stops it too: leaving it out would lose it.
TEST_F(SealLibrary, FaultAtEveryOperationStopsItAndKeepsThePlainFiles) {
    const auto before = snapshot(data);
    std::uint64_t at = 1;
    for (;; ++at) {
        SCOPED_TRACE(at);
        files::seam::reset({at, files::seam::Fault::fail_once, EIO});
        auto sealed = seal();
        const std::uint64_t used = files::seam::count();
        files::seam::reset();
        if (used < at) {
            ASSERT_TRUE(sealed) << sealed.error().message;
            break;
        }
        ASSERT_FALSE(sealed);
        EXPECT_TRUE(sealed.error().message.starts_with("Could not ")) << sealed.error().message;
        EXPECT_TRUE(sealed.error().message.ends_with(": Input/output error.")) << sealed.error().message;
        auto after = snapshot(data);
        std::erase_if(after, [](const auto& file) { return !file.first.ends_with(".png") && !file.first.ends_with(".json"); });
        EXPECT_EQ(after, before);
    }
    EXPECT_GT(at, 8u) << "every image and the index were written";
}

}  // namespace
}  // namespace tarnwick::media
