/*
 * Checks how photographs are picked from a folder: first the name filter on whole paths, then
 * list_photographs on a tree the fixture rebuilds for every test. That tree holds one link looping
 * back to its own folder and one pointing at another folder. A Listing carries the pictures, an
 * error for the top folder, the subfolders that could not be opened with a reason, and a count
 * left_out of files recognised as the run's own output. TooDeep hangs a chain of folders below the
 * tree that is too deep to name by path. It is a local of its test, so its descriptor-relative
 * removal runs before the fixture's folder goes.
 */
#include "photographs/listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::TempDir;
using testing::write_file;

// The mark is matched anywhere in the path, so a folder named like a photograph lets any file
// inside pass. The leading dot or underscore is checked on the last name only. Mixed case such as
// .Jpg fails, and so does a name with no dot.
TEST(NameFilter, MarksAndHiddenNames) {
    struct Case {
        const char* path;
        bool passes;
    };
    const Case cases[] = {
        {"/p/a.jpg", true},         {"/p/a.jpeg", true},        {"/p/a.JPG", true},
        {"/p/a.JPEG", true},        {"/p/notes.jpg.txt", true}, {"/p/x.jpg/b.png", true},
        {"/p/photo.Jpg", false},    {"/p/a.png", false},        {"/p/._IMG_0001.JPG", false},
        {"/p/_DSC0001.jpg", false}, {"/p/.hidden.jpeg", false}, {"/p/_x.jpg/b.png", true},
        {"/p.jpg/a_b.png", true},   {"/p/jpg", false},
    };
    // The path is streamed so that a failure names its case, since all cases run in one test.
    for (const Case& c : cases) EXPECT_EQ(passes_name_filter(c.path), c.passes) << c.path;
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override {
        // Files are written out of order so the tests show that the listing sorts them; c.png and
        // _d.jpg must never appear, and alpha and beta carry no mark themselves.
        for (const char* name :
             {"b.jpg", "a.jpg", "c.png", "_d.jpg", "sub.jpg/inner.png", "sub.jpg/z.jpg",
              "beta/y.jpg", "beta/deeper/x.jpg", "alpha/w.JPG"}) {
            std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
            write_file(dir / name, "x");
        }
        // beta/loop.jpg points back at beta, so a recursive walk that followed links would never
        // end.
        symlink((dir.path() + "/beta").c_str(), (dir / "beta/loop.jpg").c_str());
        // link.jpg points at alpha, whose w.JPG must appear once, under its real path.
        symlink((dir.path() + "/alpha").c_str(), (dir / "link.jpg").c_str());
    }
    TempDir dir;
};

TEST_F(Listing, FolderOnlyListsItsOwnEntriesSortedByName) {
    mosavo::Listing listing = list_photographs(dir.path(), false);
    EXPECT_EQ(listing.error, "");
    EXPECT_EQ(listing.pictures, (std::vector<std::string>{dir / "a.jpg", dir / "b.jpg",
                                                          dir / "link.jpg", dir / "sub.jpg"}));
}

// The folder's own files a and b come first, then each subfolder in name order, each with its
// files before its own subfolders (beta/y before beta/deeper/x). Neither link nor the folder
// sub.jpg appears as an entry, and inner.png passes through its folder's name.
TEST_F(Listing, SubfoldersComeAfterTheFolderOwnFilesAndLinksAreNotFollowed) {
    mosavo::Listing listing = list_photographs(dir.path(), true);
    EXPECT_EQ(listing.pictures,
              (std::vector<std::string>{dir / "a.jpg", dir / "b.jpg", dir / "alpha/w.JPG",
                                        dir / "beta/y.jpg", dir / "beta/deeper/x.jpg",
                                        dir / "sub.jpg/inner.png", dir / "sub.jpg/z.jpg"}));
}

TEST_F(Listing, PathsAreAbsoluteAndNormal) {
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // A relative path with .. and a trailing slash must come back under the absolute, normalised
    // dir/beta/deeper.
    mosavo::Listing listing = list_photographs("beta/../beta/deeper/", false);
    // The working folder is restored before any expectation, so a failure cannot leave later tests
    // running inside the temporary folder.
    std::filesystem::current_path(cwd);
    EXPECT_EQ(listing.pictures, std::vector<std::string>{dir / "beta/deeper/x.jpg"});
}

// A file or a missing path as the top folder yields the system's message in error and no pictures,
// with and without subfolders.
TEST_F(Listing, AFolderThatCannotBeListed) {
    for (bool subdirs : {false, true}) {
        mosavo::Listing plain = list_photographs(dir / "a.jpg", subdirs);
        EXPECT_EQ(plain.error, "Not a directory") << subdirs;
        EXPECT_TRUE(plain.pictures.empty());
        EXPECT_EQ(list_photographs(dir / "missing", subdirs).error, "No such file or directory");
    }
}

// Folders nested past the longest path the system opens, made and removed relative to each
// other's descriptors; a path that long cannot even be named whole.
class TooDeep {
public:
    // Each level is made and opened relative to the previous level's descriptor, which is then
    // closed, so at most two descriptors are open and no long path is ever handed to the system.
    // Twenty levels of '/' plus 250 characters put 5020 characters below top. deep.jpg is created
    // at the bottom and closed at once.
    explicit TooDeep(const std::string& top) : top_(top) {
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < kLevels; ++level) {
            mkdirat(fd, kName.c_str(), 0700);
            int next = openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        close(openat(fd, "deep.jpg", O_WRONLY | O_CREAT, 0600));
        close(fd);
    }
    // remove_below takes over the descriptor opened here and closes it.
    ~TooDeep() { remove_below(open(top_.c_str(), O_RDONLY | O_DIRECTORY), 0); }
    /// The first folder of the chain whose path is too long to open.
    std::string first_unlistable() const {
        // One level is appended at a time until the length reaches PATH_MAX, which gives the first
        // folder of the chain the system cannot take. For a 30-character top, that is the smallest
        // k with 30 + 251k >= PATH_MAX.
        std::string path = top_;
        while (path.size() < PATH_MAX) path += "/" + kName;
        return path;
    }

private:
    // Works depth first: it opens the child, empties and closes it in the recursive call, then
    // removes it from the parent, because AT_REMOVEDIR needs an empty folder. The deepest call
    // removes deep.jpg instead, and every call closes the descriptor it was given.
    static void remove_below(int fd, int level) {
        if (level < kLevels) {
            remove_below(openat(fd, kName.c_str(), O_RDONLY | O_DIRECTORY), level + 1);
            unlinkat(fd, kName.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, "deep.jpg", 0);
        }
        close(fd);
    }
    static constexpr int kLevels = 20;
    // A single name of 250 characters stays short enough to create, while twenty of them together
    // outgrow PATH_MAX.
    inline static const std::string kName = std::string(250, 'd');
    std::string top_;
};

// The chain sits in beta, so the walk descends through its unmarked folders until one path is too
// long. That folder is reported with ENAMETOOLONG's message while the top-level error stays empty.
// The same seven pictures as a plain recursive listing still come back.
TEST_F(Listing, SubfoldersThatCannotBeListedAreNamedWithTheReason) {
    TooDeep deep(dir / "beta");
    mosavo::Listing listing = list_photographs(dir.path(), true);
    EXPECT_EQ(listing.error, "");
    ASSERT_EQ(listing.unlisted_folders.size(), 1u);
    EXPECT_EQ(listing.unlisted_folders[0].first, deep.first_unlistable());
    EXPECT_EQ(listing.unlisted_folders[0].second, "File name too long");
    EXPECT_EQ(listing.pictures.size(), 7u) << "every folder that can be listed still is";
}

TEST_F(Listing, TheRunsOwnPagesAndMapsAreLeftOut) {
    // Only numbered names in the output folder count as the run's own: mosavo1.jpg and
    // mosavo12.jpg go, while mosavo.jpg and mosavo1a.jpg stay.
    for (const char* name : {"mosavo1.jpg", "mosavo12.jpg", "mosavo.jpg", "mosavo1a.jpg",
                             "other1.jpg", "beta/mosavo3.jpg", "sub.jpg/mosavo2.txt"})
        write_file(dir / name, "x");
    struct Case {
        const char* what;
        std::string folder;
        bool subdirs;
        int left_out;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"pages in the input folder",
         dir.path(),
         false,
         2,
         {"a.jpg", "b.jpg", "link.jpg", "mosavo.jpg", "mosavo1a.jpg", "other1.jpg", "sub.jpg"}},
        {"the output folder inside the input",
         dir / "beta/../sub.jpg",
         true,
         1,
         {"a.jpg", "b.jpg", "mosavo.jpg", "mosavo1.jpg", "mosavo12.jpg", "mosavo1a.jpg",
          "other1.jpg", "alpha/w.JPG", "beta/mosavo3.jpg", "beta/y.jpg", "beta/deeper/x.jpg",
          "sub.jpg/inner.png", "sub.jpg/z.jpg"}},
        {"another folder",
         dir / "alpha",
         false,
         0,
         {"a.jpg", "b.jpg", "link.jpg", "mosavo.jpg", "mosavo1.jpg", "mosavo12.jpg", "mosavo1a.jpg",
          "other1.jpg", "sub.jpg"}},
    };
    for (const Case& c : cases) {
        // In the second case the output folder beta/../sub.jpg matches sub.jpg, so only
        // sub.jpg/mosavo2.txt is left out and beta/mosavo3.jpg stays. In the third case alpha
        // holds none of these names, so left_out is 0.
        mosavo::Listing listing = list_photographs(dir.path(), c.subdirs, {c.folder, "mosavo"});
        std::vector<std::string> kept;
        for (const std::string& name : c.kept) kept.push_back(dir / name);
        EXPECT_EQ(listing.pictures, kept) << c.what;
        EXPECT_EQ(listing.left_out, c.left_out) << c.what;
    }
}

TEST_F(Listing, TheRunsOwnPdfAndCsvAreLeftOutWhateverTheNameHolds) {
    TempDir input;
    // The prefix sheet.jpg passes the name filter itself. In the output folder sheet.jpg.pdf,
    // sheet.jpg.csv and the numbered sheet.jpg1.jpg are left out, while a numbered PDF, a CSV
    // followed by .jpg, another extension and a longer name stay.
    for (const char* name : {"sheet.jpg.pdf", "sheet.jpg.csv", "sheet.jpg1.jpg", "sheet.jpg.txt",
                             "sheet.jpg1.pdf", "sheet.jpg.csv.jpg", "xsheet.jpg.pdf", "sheet.jpg"})
        write_file(input / name, "x");
    struct Case {
        const char* what;
        std::string output;
        int left_out;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"the output folder is the input folder",
         input.path(),
         3,
         {"sheet.jpg", "sheet.jpg.csv.jpg", "sheet.jpg.txt", "sheet.jpg1.pdf", "xsheet.jpg.pdf"}},
        {"another output folder",
         dir.path(),
         0,
         {"sheet.jpg", "sheet.jpg.csv", "sheet.jpg.csv.jpg", "sheet.jpg.pdf", "sheet.jpg.txt",
          "sheet.jpg1.jpg", "sheet.jpg1.pdf", "xsheet.jpg.pdf"}},
    };
    for (const Case& c : cases) {
        mosavo::Listing listing = list_photographs(input.path(), false, {c.output, "sheet.jpg"});
        std::vector<std::string> kept;
        for (const std::string& name : c.kept) kept.push_back(input / name);
        EXPECT_EQ(listing.pictures, kept) << c.what;
        EXPECT_EQ(listing.left_out, c.left_out) << c.what;
    }
}

}  // namespace
}  // namespace mosavo
