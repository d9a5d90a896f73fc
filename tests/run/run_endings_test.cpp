// How runs end: a folder without photographs, a stop that leaves the run's whole-run files
// unwritten, and a process that ends at once in the middle of a run.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "core/run_error.h"
#include "pages/sheet_index.h"
#include "pages/staged_file.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::make_jpeg;
using testing::RecordingReporter;
using testing::TempDir;
using testing::write_file;

// Sorted because directory iteration order is unspecified, so the lists compare exactly.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Files of every kind where the run does not look: the hint counts what each setting would add.
TEST(RunEndings, AFolderWithoutPhotographsGivesAHintOrStops) {
    struct Case {
        std::vector<std::string> files;
        bool subdirs;
        PhotographFormats formats;
        std::string desktop_hint;
        std::string command_line_hint;
    };
    // Nested folders count (sub/deeper/b.jpg), notes.txt counts under neither setting, and
    // sub/a.png needs both settings together. Each case runs as the desktop and as the command
    // line.
    const Case cases[] = {
        {{}, false, PhotographFormats::jpeg, "", ""},
        {{"notes.txt", "sub/a.jpg", "sub/deeper/b.jpg"},
         false,
         PhotographFormats::jpeg,
         "Hint: \"Include subdirectories\" would find 2 photographs in subfolders.",
         "Hint: --subdirs would find 2 photographs in subfolders."},
        {{"a.png"},
         false,
         PhotographFormats::jpeg,
         "Hint: \"Every format\" would find 1 photograph of another format.",
         "Hint: --formats all would find 1 photograph of another format."},
        {{"a.png", "b.tif", "sub/c.jpg"},
         false,
         PhotographFormats::jpeg,
         "Hint: \"Include subdirectories\" would find 1 photograph in a subfolder, \"Every "
         "format\" 2 photographs of other formats.",
         "Hint: --subdirs would find 1 photograph in a subfolder, --formats all 2 photographs of "
         "other formats."},
        {{"sub/a.png"},
         false,
         PhotographFormats::jpeg,
         "Hint: \"Include subdirectories\" with \"Every format\" would find 1 photograph of "
         "another format in a subfolder.",
         "Hint: --subdirs with --formats all would find 1 photograph of another format in a "
         "subfolder."},
        // A setting already on is not suggested.
        {{"sub/a.png"},
         true,
         PhotographFormats::jpeg,
         "Hint: \"Every format\" would find 1 photograph of another format.",
         "Hint: --formats all would find 1 photograph of another format."},
        {{"sub/a.png"},
         false,
         PhotographFormats::all,
         "Hint: \"Include subdirectories\" would find 1 photograph in a subfolder.",
         "Hint: --subdirs would find 1 photograph in a subfolder."},
    };
    for (const Case& c : cases) {
        const std::string what = ::testing::PrintToString(c.files);
        TempDir input;
        for (const std::string& file : c.files) {
            fs::create_directories(fs::path(input / file).parent_path());
            // The content is irrelevant: whether a file counts is decided by its name and place.
            write_file(input / file, "any bytes: the listing goes by the name");
        }
        for (bool command_line : {false, true}) {
            TempDir output;
            // This stale page shows whether a run writes over the output or leaves it alone.
            write_file(output / "mosavo1.jpg", "the page of an earlier run");
            RunSettings settings = testing::settings_for(input.path(), output.path());
            settings.subdirs = c.subdirs;
            settings.formats = c.formats;
            settings.write_csv_index = true;
            settings.sheet_format = SheetFormat::both;
            RunEnvironment environment = testing::quiet_environment();
            if (command_line) {
                // These settings give command-line behaviour: stop instead of writing an empty
                // page, and name settings by their flags in the hint.
                environment.stops_without_photographs = true;
                environment.subdirs_setting = "--subdirs";
                environment.all_formats_setting = "--formats all";
            }
            RecordingReporter reporter;
            const bool complete = make_mosavo(settings, reporter, environment);
            const std::string& hint = command_line ? c.command_line_hint : c.desktop_hint;
            if (!command_line) {
                // The empty page as always, with the hint just after the listing.
                EXPECT_TRUE(complete) << what;
                ASSERT_GE(reporter.lines.size(), 3u) << what;
                // The listing line mentions subdirectories when they are searched; the hint goes
                // between it and the count.
                std::vector<std::string> expected = {"Building list of pictures" +
                                                     std::string(c.subdirs ? " including "
                                                                             "subdirectories..."
                                                                           : "...")};
                if (!hint.empty()) expected.push_back(hint);
                expected.push_back("There are 0 pics to be mosavoed. Or is it mosavat?");
                EXPECT_EQ(std::vector<std::string>(reporter.lines.begin(),
                                                   reporter.lines.begin() + expected.size()),
                          expected)
                    << what;
                EXPECT_EQ(reporter.errors, std::vector<std::string>{}) << what;
                // All four whole-run outputs are present, and the PDF must pass qpdf's structural
                // check.
                EXPECT_EQ(names_in(output.path()),
                          (std::vector<std::string>{"mosavo.csv", "mosavo.pdf", "mosavo1.jpg",
                                                    "mosavo1.txt"}))
                    << what;
                const std::string check =
                    "qpdf --check '" + (output / "mosavo.pdf") + "' >/dev/null";
                EXPECT_EQ(std::system(check.c_str()), 0) << what;
                continue;
            }
            // Nothing written, not even over the earlier run's page, and the reason said.
            EXPECT_FALSE(complete) << what;
            // The hint follows the not-found message as a second error entry.
            std::vector<std::string> errors = {"No photographs found in " + input.path() + "."};
            if (!hint.empty()) errors.push_back(hint);
            EXPECT_EQ(reporter.errors, errors) << what;
            const std::string finish =
                "No pages created: no photographs found in " + input.path() + ".   ";
            EXPECT_EQ(reporter.finished, std::vector<std::string>{finish}) << what;
            // The finish message is also the last log line.
            EXPECT_EQ(reporter.lines.back(), finish);
            EXPECT_EQ(names_in(output.path()), std::vector<std::string>{"mosavo1.jpg"}) << what;
            EXPECT_EQ(testing::read_file(output / "mosavo1.jpg"), "the page of an earlier run");
        }
    }
}

TEST(RunEndings, AStoppedRunNamesTheIndexItDidNotWrite) {
    TempDir input, output;
    // Ten photographs with 1000-pixel tiles reach page 2, where the JPEG case is blocked.
    for (int i = 1; i <= 10; ++i) make_jpeg(input / (std::to_string(i) + "p.jpg"), 40, 30);
    RunSettings settings = testing::settings_for(input.path(), output.path());
    settings.tile_width = 1000;
    settings.write_csv_index = true;
    for (SheetFormat format : {SheetFormat::jpeg, SheetFormat::pdf}) {
        fs::remove_all(output.path());
        fs::create_directory(output.path());
        settings.sheet_format = format;
        // In the way of page 2, or of the PDF: the run stops there.
        fs::create_directory(output / (format == SheetFormat::jpeg ? "mosavo2.jpg" : "mosavo.pdf"));
        RecordingReporter reporter;
        EXPECT_FALSE(make_mosavo(settings, reporter, testing::quiet_environment()));
        EXPECT_TRUE(has(reporter.errors, "No CSV index written: " + (output / "mosavo.csv") +
                                             " would have listed that page's photographs as "
                                             "placed."))
            << ::testing::PrintToString(reporter.errors);
        // After the stop, neither the CSV nor any dot-named file may be left in the folder.
        for (const std::string& name : names_in(output.path()))
            EXPECT_FALSE(name.starts_with(".") || name == "mosavo.csv") << name;
    }
}

TEST(RunEndings, AnIndexThatCannotBeWrittenSaysSoWhenItIsToTakeItsName) {
    TempDir folder;
    // Any file that grows past 4 kB fails to grow, as on a full disk.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
    // the write fail with EFBIG instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit drops to 4096 bytes, and the hard limit is kept so the saved limit can be
    // restored.
    rlimit small{4096, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string thrown_by_add, thrown_by_commit;
    {
        SheetIndex index(folder / "index.csv");
        // Rows long enough to be written at once.
        const std::string reason(70 * 1024, 'x');
        try {
            for (const char* name : {"a.jpg", "b.jpg"})
                index.add(folder / name, {}, PhotographOutcome::failed, reason, nullptr);
        } catch (const std::exception& error) {
            thrown_by_add = error.what();
        }
        try {
            // The failure surfaces here, as a RunError naming the file with the system's reason.
            index.commit();
        } catch (const RunError& error) {
            thrown_by_commit = error.what();
        }
    }
    // Restored before the checks, so the test framework's own output is not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    // The photograph being placed is not the one at fault.
    EXPECT_EQ(thrown_by_add, "");
    EXPECT_EQ(thrown_by_commit, "cannot write " + (folder / "index.csv") + ": File too large");
    // The failed index leaves nothing in the folder.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{});
}

TEST(RunEndings, AProcessEndingAtOnceLeavesNoStagedFile) {
    TempDir folder;
    // std::optional lets the test end a StagedFile's life at a chosen point with reset().
    std::optional<StagedFile> done(std::in_place, folder / "done.jpg");
    done->write("complete");
    done->commit();
    std::optional<StagedFile> half(std::in_place, folder / "page.jpg");
    half->write("half a page");
    StagedFile index(folder / "index.csv");
    // The three names are the committed file plus two staged ones.
    ASSERT_EQ(names_in(folder.path()).size(), 3u);
    {
        // Every uncommitted staged file is removed while the returned lock on staging is held,
        // leaving only the committed done.jpg.
        std::unique_lock staging = abandon_staged_files();
        EXPECT_TRUE(staging.owns_lock());
        EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"done.jpg"});
    }
    // A run that goes on for a moment cannot give a removed file its name.
    EXPECT_THROW(half->commit(), RunError);
    // Destroying half after its file was removed leaves the folder unchanged.
    half.reset();
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"done.jpg"});
    // Later files are staged and committed as ever.
    StagedFile next(folder / "next.jpg");
    next.write("next");
    next.commit();
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"done.jpg", "next.jpg"}));
}

}  // namespace
}  // namespace mosavo
