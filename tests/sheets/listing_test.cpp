/*
 * Tests which paths pass the picture name filter, and how list_pictures walks a folder: its order,
 * recursion into subfolders, symbolic links, normal form of paths and errors. A fixture builds the
 * same small tree, with two links, for each listing test.
 */
#include "sheets/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(NameFilter, MarksAndHiddenNames) {
    struct Case {
        const char* path;
        bool passes;
    };
    // By these cases, a path passes when it holds .jpg, .jpeg, .JPG or .JPEG anywhere, even in a
    // folder name, unless the file name itself starts with a dot or an underscore. Mixed case such
    // as .Jpg fails.
    const Case cases[] = {
        {"/p/a.jpg", true},         {"/p/a.jpeg", true},        {"/p/a.JPG", true},
        {"/p/a.JPEG", true},        {"/p/notes.jpg.txt", true}, {"/p/x.jpg/b.png", true},
        {"/p/photo.Jpg", false},    {"/p/a.png", false},        {"/p/._IMG_0001.JPG", false},
        {"/p/_DSC0001.jpg", false}, {"/p/.hidden.jpeg", false}, {"/p/_x.jpg/b.png", true},
        {"/p.jpg/a_b.png", true},   {"/p/jpg", false},
    };
    for (const Case& c : cases) EXPECT_EQ(passes_name_filter(c.path), c.passes) << c.path;
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"b.jpg", "a.jpg", "c.png", "_d.jpg", "sub.jpg/inner.png", "sub.jpg/z.jpg",
              "beta/y.jpg", "beta/deeper/x.jpg", "alpha/w.JPG"}) {
            std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
            write_file(dir / name, "x");
        }
        // loop.jpg points back at its own folder beta, and link.jpg points at alpha; both names
        // pass the filter.
        symlink((dir.path() + "/beta").c_str(), (dir / "beta/loop.jpg").c_str());
        symlink((dir.path() + "/alpha").c_str(), (dir / "link.jpg").c_str());
    }
    TempDir dir;
};

TEST_F(Listing, FolderOnlyListsItsOwnEntriesSortedByName) {
    // Without recursion, the folder sub.jpg and the link link.jpg are listed because their names
    // pass, while c.png and _d.jpg are not.
    mosavo::Listing listing = list_pictures(dir.path(), false);
    EXPECT_EQ(listing.error, "");
    EXPECT_EQ(listing.pictures, (std::vector<std::string>{dir / "a.jpg", dir / "b.jpg",
                                                          dir / "link.jpg", dir / "sub.jpg"}));
}

TEST_F(Listing, SubfoldersComeAfterTheFolderOwnFilesAndLinksAreNotFollowed) {
    mosavo::Listing listing = list_pictures(dir.path(), true);
    // With recursion, folders are entered instead of listed. Each folder's own files come before
    // its subfolders, inner.png passes through its folder's name, and neither link appears.
    EXPECT_EQ(listing.pictures,
              (std::vector<std::string>{dir / "a.jpg", dir / "b.jpg", dir / "alpha/w.JPG",
                                        dir / "beta/y.jpg", dir / "beta/deeper/x.jpg",
                                        dir / "sub.jpg/inner.png", dir / "sub.jpg/z.jpg"}));
}

TEST_F(Listing, PathsAreAbsoluteAndNormal) {
    std::string cwd = std::filesystem::current_path();
    // The working folder is put back before the check, so later tests do not run inside a folder
    // the fixture removes.
    std::filesystem::current_path(dir.path());
    mosavo::Listing listing = list_pictures("beta/../beta/deeper/", false);
    std::filesystem::current_path(cwd);
    EXPECT_EQ(listing.pictures, std::vector<std::string>{dir / "beta/deeper/x.jpg"});
}

TEST_F(Listing, AFolderThatCannotBeListed) {
    mosavo::Listing plain = list_pictures(dir / "a.jpg", false);
    EXPECT_EQ(plain.error, "Not a directory");
    EXPECT_TRUE(plain.pictures.empty());
    EXPECT_TRUE(list_pictures(dir / "missing", true).pictures.empty());
}

}  // namespace
}  // namespace mosavo
