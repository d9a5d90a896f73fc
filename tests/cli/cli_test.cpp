/*
 * Tests of the command line, run in this process through run_cli, which passes the arguments and
 * two string streams to cli_main and returns the exit status with everything printed. Each test
 * makes photographs with make_jpeg in temporary folders, runs the program, and checks the status,
 * the exact messages and what was written. A status of 0 is a finished run, 2 a refused command
 * line and 1 a run that could not finish. Refused command lines must leave no output folder
 * behind, and one test checks that the CLI writes the same files as make_mosavo given the settings
 * that read_command_line reads from the same arguments.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "cli/cli_run.h"
#include "run/make_mosavo.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::TempDir;

using Result = testing::CliResult;
using testing::run_cli;

// Help and version go to standard output with status 0; the version line is the program name
// joined to the MOSAVO_VERSION macro by string-literal concatenation.
TEST(Cli, HelpVersionAndUsageErrors) {
    Result help = run_cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: mosavo-cli [OPTIONS] INPUT_DIR OUTPUT_DIR"), std::string::npos);
    EXPECT_EQ(run_cli({"--version"}).out, "mosavo-cli " MOSAVO_VERSION "\n");

    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // Each case pairs a command line with the first message it must print; every one is a usage
    // error, so every one gives status 2.
    const Case cases[] = {
        {{}, "expected INPUT_DIR and OUTPUT_DIR, got 0 arguments"},
        {{"a", "b", "c"}, "expected INPUT_DIR and OUTPUT_DIR, got 3 arguments"},
        {{"--bogus", "a", "b"}, "unknown option --bogus"},
        {{"-x", "a", "b"}, "unknown option -x"},
        {{"a", "b", "-w"}, "option -w needs a value"},
        {{"a", "b", "--jobs"}, "option --jobs needs a value"},
        {{"--format", "gif", "a", "b"}, "--format takes jpeg, pdf or both, not \"gif\""},
        {{"--index", "json", "a", "b"}, "--index takes csv, not \"json\""},
        {{"--order", "size", "a", "b"},
         "option --order takes one of name, natural, date, not \"size\""},
        {{"--fit", "crop", "a", "b"},
         "option --fit takes one of stretch, whole, fill, not \"crop\""},
        {{"--formats", "raw", "a", "b"}, "option --formats takes one of jpeg, all, not \"raw\""},
    };
    for (const Case& c : cases) {
        Result result = run_cli(c.arguments);
        EXPECT_EQ(result.status, 2);
        // Only the start of standard error is compared, so more text may follow the first line;
        // the "mosavo-cli: " prefix and the newline are checked.
        EXPECT_TRUE(result.err.starts_with("mosavo-cli: " + c.error + "\n")) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(Cli, ChecksTellEveryProblemAndMakeTheOutputFolderOnlyForARun) {
    TempDir dir;
    std::filesystem::create_directory(dir / "in");
    make_jpeg(dir / "in/a.jpg", 40, 30);
    // Four bad values plus a missing input folder, so every check has to report and none may stop
    // at the first failure.
    Result result = run_cli({"-w", "25.5", "-b", "5 px", "-c", "orange", "-j", "-1",
                             dir / "missing", dir / "new/deeper/out"});
    EXPECT_EQ(result.status, 2);
    // The messages come in the program's own order, not the order of the arguments: width is given
    // before border on the command line, but border is reported first.
    EXPECT_EQ(result.err,
              "mosavo-cli: Invalid input directory...\n"
              "mosavo-cli: Invalid value for border size...\n"
              "mosavo-cli: Invalid value for picture width...\n"
              "mosavo-cli: Invalid border color...\n"
              "mosavo-cli: Invalid number of jobs: use 1 to 256, or 0 for one per core\n");
    // The run was refused, so not even the first level of the nested output path may exist.
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));

    // A folder that cannot be made is told in its place, whatever else is wrong.
    testing::write_file(dir / "file", "");
    // dir/file is an ordinary file, so file/out cannot be made; its message sits between the input
    // folder and the width, whatever else is wrong.
    result = run_cli({"-w", "0", dir / "missing", dir / "file/out"});
    EXPECT_EQ(result.err,
              "mosavo-cli: Invalid input directory...\n"
              "mosavo-cli: Invalid output directory...\n"
              "mosavo-cli: Invalid value for picture width: use at least 2...\n");
    // With a good input folder, the output folder is the only problem reported.
    result = run_cli({dir / "in", dir / "file/out"});
    EXPECT_EQ(result.err, "mosavo-cli: Invalid output directory...\n");

    // A real run makes the nested output folder with all its parents; the default page name is
    // mosavo followed by the page number and .jpg.
    result = run_cli({"-q", dir / "in", dir / "new/deeper/out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "new/deeper/out/mosavo1.jpg"));
}

TEST(Cli, SettingsThatShowNoPictureAreRefusedBeforeTheRun) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300);
    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    // Each limit named in a message is worked out from the other settings. For example, the border
    // limit is 1274 on the default paper but 873 on portrait A5, and the default page is 3300
    // pixels wide with a 5-pixel border. The seed range ends at 2^64 − 1, so the next number up is
    // refused like a negative one.
    const Case cases[] = {
        {{"-b", "10001"},
         "Invalid value for border size: use at most 1274, or no picture lands on the page..."},
        {{"-w", "0"}, "Invalid value for picture width: use at least 2..."},
        {{"-n", "../x"},
         "Invalid output filename: use a name without \"/\" that is not \".\" or \"..\"..."},
        {{"--paper", "a4", "--margin", "4.2in"},
         "Invalid margin \"4.2in\": it leaves nothing of the paper to print on; use at most "
         "4.13in..."},
        {{"--dpi", "1500"}, "Invalid value for dpi: use 72 to 1200..."},
        {{"--dpi", "high"}, "Invalid value for dpi..."},
        {{"--paper", "a5", "--portrait", "-b", "900"},
         "Invalid value for border size: use at most 873, or no picture lands on the page..."},
        {{"--footer", "sheet {pg}"},
         "Unknown placeholder {pg} in the footer: use {folder}, {path}, {page}, {date}, {first}, "
         "{last}, {count}, and {{ or }} for a brace..."},
        {{"--columns", "2000"},
         "Invalid number of columns: no picture width puts 2000 photographs in each row of a "
         "page 3300 pixels wide with a border of 5 pixels..."},
        {{"--columns", "0"}, "Invalid number of columns: use a whole number from 1 up"},
        {{"--seed", "7"}, "Invalid setting: a seed needs the random order..."},
        {{"--randomize", "--seed", "-1"},
         "Invalid seed: use a whole number from 0 to 18446744073709551615"},
        {{"--randomize", "--seed", "18446744073709551616"},
         "Invalid seed: use a whole number from 0 to 18446744073709551615"},
        // Sheets the run could not write or hold, told with the largest value that works.
        {{"--margin", "99999999999999999999999999mm"},
         "Invalid margin \"99999999999999999999999999mm\": it leaves nothing of the paper to "
         "print on; use at most 107.8mm..."},
        {{"--paper", "tabloid", "--dpi", "1200"},
         "Invalid value for dpi: the sheet at 1200 dpi is more than 150 million pixels; use at "
         "most 895..."},
        {{"--paper", "5000x5000mm"},
         "Invalid paper \"5000x5000mm\": the sheet at 300 dpi is more than 150 million pixels, "
         "and more at any lower dpi; use at most 4320.6x4320.6mm..."},
        {{"--overlay", "-w", "9"},
         "Invalid value for picture width: use at least 10 for a caption..."},
    };
    // A refused run makes no output folder.
    const std::string sheets = output / "sheets";
    // Every case names the same "sheets" folder inside output, so the check below proves that the
    // folder was never made.
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(input.path());
        arguments.push_back(sheets);
        Result result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_EQ(result.err, "mosavo-cli: " + c.error + "\n");
        // Checked after every case, so a single refused case that made the folder fails here.
        EXPECT_TRUE(std::filesystem::is_empty(output.path()));
    }
    // The highest seed, the narrowest picture that takes a caption, and a PDF sheet wider than
    // 32767 pixels.
    TempDir written;
    // Values just inside the limits must run cleanly, with status 0 and nothing on standard error;
    // options[0] labels each failure.
    for (std::vector<std::string> options :
         {std::vector<std::string>{"--randomize", "--seed", "18446744073709551615"},
          {"--overlay", "-w", "10"},
          {"--paper", "3000x300mm", "-w", "1200", "--format", "both"}}) {
        // All three runs write into one folder; -q silences the log and --no-cache keeps the
        // user's cache untouched.
        options.insert(options.end(), {"-q", "--no-cache", input.path(), written.path()});
        Result result = run_cli(options);
        EXPECT_EQ(result.status, 0) << options[0] << result.err;
        EXPECT_EQ(result.err, "") << options[0];
    }
    // This PDF can only come from the third run, the only one with --format both.
    testing::expect_valid_pdf(written / "mosavo.pdf");
    // An input that is no folder: nothing written, and the run did not finish.
    Result file = run_cli({"-q", input / "a.jpg", output.path()});
    // A run that starts and then fails returns 1, not the 2 of a refused command line, and its
    // message carries no program-name prefix.
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "Cannot list " + (input / "a.jpg") + ": Not a directory\n");
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST(Cli, ARunPrintsItsLogOldestFirstAndWritesThePages) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "b.jpg", 300, 400);
    // Values with spaces and signs (" -2 ", "+100") and a colour written as a tuple are all
    // accepted; --no-maps comes after the two folders, so options may follow them.
    Result result = run_cli({"-n", "sheet", "-c", "(0, 0, 0)", "-b", " -2 ", "-w", "+100",
                             input.path(), output.path(), "--no-maps"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::istringstream lines(result.out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // Two pictures give an eight-line log, with blank lines at positions 2 and 6.
    ASSERT_EQ(all.size(), 8u) << result.out;
    // Each log line starts with a 12-hour clock time ending in am or pm.
    const std::regex prefix("(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9][ap]m: .*");
    EXPECT_TRUE(std::regex_match(all[0], prefix)) << all[0];
    EXPECT_TRUE(all[0].ends_with("Building list of pictures..."));
    EXPECT_EQ(all[2], "");
    EXPECT_TRUE(all[4].ends_with("Processing a.jpg (1 of 2)"));
    EXPECT_EQ(all[6], "");
    // The summary line ends in three spaces, which the pattern matches literally.
    EXPECT_TRUE(std::regex_match(
        all[7], std::regex(".*: Done! Created 1 pages from 2 images in [0-9]+ seconds, averaging "
                           "[0-9]+\\.[0-9] seconds per picture\\.   ")))
        << all[7];
    EXPECT_TRUE(std::filesystem::exists(output / "sheet1.jpg"));
    // --no-maps stops the text file that would sit beside each page.
    EXPECT_FALSE(std::filesystem::exists(output / "sheet1.txt"));
}

TEST(Cli, QuietRunsPrintOnlyErrorsAndABarShowsOnATerminal) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300);
    testing::write_file(input / "b.jpg", "text");
    // b.jpg holds text, not a picture; the run still returns 0 and, with -q, prints only the
    // error, even though standard error is a terminal.
    Result quiet = run_cli({"-q", input.path(), output.path()}, true);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "Error processing pic " + (input / "b.jpg") +
                             " cannot identify image file\n"
                             "Debug info: decode, cannot identify image file\n");

    Result bar = run_cli({input.path(), output.path()}, true);
    // Without -q on a terminal, a progress bar is drawn on standard error with its count, 2/2 by
    // the end.
    EXPECT_NE(bar.err.find("] 2/2"), std::string::npos) << bar.err;
    // The bar is erased with a carriage return and the erase-line escape, so nothing of it stays
    // on screen.
    EXPECT_TRUE(bar.err.ends_with("\r\033[K")) << "the bar is gone at the end";
    // When standard error is not a terminal there is no bar, and b.jpg's failure does not show on
    // standard error either.
    EXPECT_EQ(run_cli({input.path(), output.path()}, false).err, "");
}

TEST(Cli, SelectionOptionsReachTheRun) {
    TempDir input, output;
    // IMG_1.png is a JPEG under a .png name; --formats all takes it in, so the run counts 3
    // pictures.
    for (const char* name : {"IMG_10.jpg", "IMG_2.jpg", "IMG_1.png"})
        make_jpeg(input / name, 40, 30);
    Result result =
        run_cli({"--order", "natural", "--reverse", "--formats", "all", "--fit", "fill",
                 "--columns", "3", "--randomize", "--seed", "5", input.path(), output.path()});
    EXPECT_EQ(result.status, 0) << result.err;
    // With --columns, the log reports the picture width worked out to fit that many pictures in a
    // row.
    EXPECT_NE(result.out.find("Picture width 1088 pixels puts 3 photographs in each row."),
              std::string::npos);
    EXPECT_NE(result.out.find("There are 3 pics"), std::string::npos);
    EXPECT_EQ(result.out.find("Shuffled with seed"), std::string::npos);
}

// The run takes what the command line read and checked: its pages and maps are the ones the
// engine writes for the same settings, options that size, frame and colour the tiles included.
TEST(Cli, ARunWritesWhatTheEngineWritesForTheSameOptions) {
    TempDir input;
    // Each photograph has its own colour, so a tile placed or coloured differently changes the
    // page bytes.
    make_jpeg(input / "a.jpg", 400, 300, {200, 40, 40});
    make_jpeg(input / "b_c.jpg", 300, 400, {40, 200, 40});
    make_jpeg(input / "d.jpg", 400, 300, {40, 40, 200});
    // Each case exercises one group of options: grid and frame, header and footer, captions, and
    // paper with empty name and colour.
    const std::vector<std::string> cases[] = {
        {"--columns", "2", "--border", "12", "--color", "(10, 20, 30)"},
        {"--dpi", "100", "--header", "{folder}: sheet {page}", "--footer", "{count} on {date}"},
        {"--caption", "{stem} {n}", "--caption-color", "blue", "--caption-band", "--width", "300"},
        {"-n", "", "-c", "", "--paper", "a5", "--portrait", "--margin", "5mm", "--dpi", "150"},
    };
    // Files are keyed by name in an ordered map, so directory listing order does not affect the
    // comparison.
    auto files_in = [](const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = testing::read_file(entry.path().string());
        return files;
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options.front());
        TempDir by_cli, by_engine;
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-q", input.path(), by_cli.path()});
        Result result = run_cli(arguments);
        ASSERT_EQ(result.status, 0) << result.err;

        // The same arguments are reused with only the output folder swapped, so both runs read
        // identical options.
        arguments.back() = by_engine.path();
        // argv is built as run_cli builds it: the program name first and a null pointer last.
        arguments.insert(arguments.begin(), "mosavo-cli");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        RunSettings settings;
        std::vector<std::string> failures;
        // For options the CLI accepted, read_command_line is expected to return false and record
        // no failures.
        ASSERT_FALSE(
            read_command_line(static_cast<int>(arguments.size()), argv.data(), settings, failures));
        ASSERT_TRUE(failures.empty());
        // The defaults for an empty name and an empty colour are not applied by read_command_line,
        // so the engine needs them filled in here as the CLI fills them.
        if (settings.output_filename.empty()) settings.output_filename = "mosavo";
        if (settings.border_color.empty()) settings.border_color = "red";
        testing::RecordingReporter reporter;
        // A recording reporter and a quiet environment keep the engine run from printing.
        ASSERT_TRUE(make_mosavo(settings, reporter, testing::quiet_environment()));

        const std::map<std::string, std::string> written = files_in(by_cli.path());
        EXPECT_TRUE(written.contains("mosavo1.jpg"));
        // Map equality demands the same file names and the same bytes in each file.
        EXPECT_TRUE(written == files_in(by_engine.path()));
    }
}

TEST(Cli, TheCacheIsOnByDefaultAndItsOptionsAreChecked) {
    TempDir input, output, home;
    make_jpeg(input / "a.jpg", 400, 300);
    make_jpeg(input / "b.jpg", 300, 400);
    // The variable is saved so it can be restored at the end; only EXPECT checks come before that
    // point, so nothing returns early and the restore always runs.
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string saved_text = saved ? saved : "";
    setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    const std::string folder = home / "mosavo";

    // With --no-cache, not even the cache folder is made.
    Result off = run_cli({"--no-cache", input.path(), output.path()});
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_FALSE(std::filesystem::exists(folder));
    const std::string page = testing::read_file(output / "mosavo1.jpg");
    // The first pass fills the cache and the second reads from it; both must give the page that
    // the run without a cache wrote.
    for (int run = 0; run < 2; ++run) {
        Result on = run_cli({"--cache-size", "2G", input.path(), output.path()});
        EXPECT_EQ(on.status, 0) << on.err;
        // The log length must match the run without a cache.
        EXPECT_EQ(on.out.size(), off.out.size()) << "the cache adds no line to the log";
        EXPECT_TRUE(testing::read_file(output / "mosavo1.jpg") == page) << run;
        // Each photograph's decode and its finished tile.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  4);
    }

    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    // The size must be a whole number, with an optional K, M, G or T suffix; "1.5G" is refused
    // like a word, and 512K falls below the 1M minimum.
    const Case cases[] = {
        {{"--cache-size", "lots"},
         "Invalid cache size \"lots\": use a number of bytes, or one with K, M, G or T such "
         "as 500M or 2G"},
        {{"--cache-size", "1.5G"},
         "Invalid cache size \"1.5G\": use a number of bytes, or one with K, M, G or T such "
         "as 500M or 2G"},
        {{"--cache-size", "512K"}, "Invalid cache size: use at least 1M, or turn the cache off..."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {input.path(), output.path()});
        Result result = run_cli(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "mosavo-cli: " + c.error + "\n");
    }
    // With the cache off, the cache size is not checked, so even 512K passes.
    EXPECT_EQ(run_cli({"--no-cache", "--cache-size", "512K", input.path(), output.path()}).status,
              0);
    if (saved)
        setenv("XDG_CACHE_HOME", saved_text.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

// An empty name and an empty colour are allowed; the log then announces the defaults, mosavo and
// red.
TEST(Cli, EmptyNameAndColorTakeTheDefaults) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 40, 30);
    Result result = run_cli({"-n", "", "-c", "", input.path(), output.path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("No output filename specified, using \"mosavo\".\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("No border color specified, using red.\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(output / "mosavo1.jpg"));
}

TEST(Cli, CaptionSettingsAreCheckedBeforeTheRun) {
    TempDir input, output;
    make_jpeg(input / "a.jpg", 400, 300);
    struct Case {
        std::vector<std::string> options;
        std::string errors;
    };
    // One command line can break several caption settings; each problem gets its own line, in the
    // order given here.
    const Case cases[] = {
        {{"--caption", "{stem} {frame} {Date}"},
         "Invalid caption: unknown placeholders {frame} and {Date}; use {caption}, {name}, "
         "{stem}, {relpath}, {n}, {date}, {time}, {camera}, {lens}, {exposure}, {size}, {code}, "
         "{rating}, {label} or {keywords}...\n"},
        {{"--caption-color", "orange", "--caption-size", "big"},
         "Invalid caption color...\nInvalid caption size: use 2 to 150 points...\n"},
        {{"--caption-size", "500"}, "Invalid caption size: use 2 to 150 points...\n"},
        {{"--caption-position", "left", "--caption-fit", "wrap"},
         "Invalid caption position: use bottom, bottom-left, top or top-left...\n"
         "Invalid caption fit: use cut, shrink or ellipsis...\n"},
        {{"--date-format", "%d.%m.%"},
         "Invalid date format \"%d.%m.%\": it ends inside a % conversion; write %% for a "
         "percent sign...\n"},
        {{"--date-format", "\t%c%c%c"},
         "Invalid date format \"\\t%c%c%c\": it writes more than 64 characters; use a shorter "
         "pattern...\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(input.path());
        arguments.push_back(output.path());
        Result result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << c.errors;
        std::string expected;
        std::istringstream lines(c.errors);
        // The expected output puts the program-name prefix on every line of the case's text, since
        // each line is a separate message.
        for (std::string line; std::getline(lines, line);) expected += "mosavo-cli: " + line + "\n";
        EXPECT_EQ(result.err, expected);
        // A refused caption leaves the output folder empty.
        EXPECT_TRUE(std::filesystem::is_empty(output.path()));
    }
}

TEST(Cli, ACaptionTemplateTurnsCaptionsOnAndReadsEachPhotographsTags) {
    TempDir input, output;
    const Rgb grey{128, 128, 128};
    make_jpeg(input / "a.jpg", 400, 300, grey, grey);
    make_jpeg(input / "b.jpg", 400, 300, grey, grey);
    // The exiftool command must be on the PATH; it writes an exposure to a.jpg only, so b.jpg has
    // nothing for {exposure} to show.
    const std::string tags =
        "exiftool -q -overwrite_original -ExposureTime=0.004 -FNumber=8 " + (input / "a.jpg");
    ASSERT_EQ(std::system(tags.c_str()), 0);
    Result result = run_cli({"-q", "-w", "200", "--caption", "{exposure}", "--caption-color",
                             "yellow", "--caption-position", "top", input.path(), output.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    // Yellow along the top of the first tile only: the second photograph has no exposure.
    const Raster page = testing::read_photograph(output / "mosavo1.jpg");
    // Counts strongly yellow pixels in rows 10 to 44, a band across the top of the tiles, between
    // columns left and right.
    auto yellow_in = [&](int left, int right) {
        int count = 0;
        for (int y = 10; y < 45; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint8_t* p = page.at(x, y);
                count += p[0] > 200 && p[1] > 200 && p[2] < 80;
            }
        }
        return count;
    };
    // The first range lies over the first 200-pixel tile and the second over the next one, which
    // must have no caption.
    EXPECT_GT(yellow_in(15, 205), 100);
    EXPECT_EQ(yellow_in(220, 410), 0);
}

TEST(Cli, QualitySetsThePagesJpegQuality) {
    TempDir input, output;
    const Rgb grey{128, 128, 128};
    make_jpeg(input / "a.jpg", 400, 300, {200, 40, 40}, grey);
    make_jpeg(input / "b.jpg", 400, 300, {40, 200, 40}, grey);
    // Each call writes to a folder named after its option count and last option: {} goes to
    // "0/default", {"--quality", "95"} to "2/95", and the --format both run to "4/50".
    auto page_at = [&](std::vector<std::string> options) {
        const std::filesystem::path folder = std::filesystem::path(output.path()) /
                                             std::to_string(options.size()) /
                                             (options.empty() ? "default" : options.back());
        // Every page gets the same dpi and a caption, so runs differ only in the options passed
        // in.
        options.insert(options.begin(), {"-q", "--dpi", "100", "--caption", "{name}"});
        options.insert(options.end(), {input.path(), folder.string()});
        Result result = run_cli(options);
        EXPECT_EQ(result.status, 0) << result.err;
        return (folder / "mosavo1.jpg").string();
    };
    const std::string plain = page_at({});
    const std::string same = page_at({"--quality", "95"});
    const std::string mailed = page_at({"--quality", "50"});
    // 95 is the default: the same bytes. 50 is smaller, and a page all the same.
    EXPECT_EQ(testing::read_file(same), testing::read_file(plain));
    // Quality 50 must cut the page below three quarters of the default size while keeping its
    // dimensions.
    EXPECT_LT(testing::read_file(mailed).size(), testing::read_file(plain).size() * 3 / 4);
    const Raster page = testing::read_photograph(mailed);
    const Raster reference = testing::read_photograph(plain);
    EXPECT_EQ(page.width, reference.width);
    EXPECT_EQ(page.height, reference.height);
    // The PDF holds the page file's JPEG.
    const std::string both = page_at({"--format", "both", "--quality", "50"});
    // With --format both, the JPEG page matches the JPEG-only page byte for byte, and the PDF
    // holds those exact bytes.
    EXPECT_EQ(testing::read_file(both), testing::read_file(mailed));
    const std::string pdf = (std::filesystem::path(both).parent_path() / "mosavo.pdf").string();
    testing::expect_valid_pdf(pdf);
    EXPECT_NE(testing::read_file(pdf).find(testing::read_file(mailed)), std::string::npos);

    Result refused = run_cli({"--quality", "0", input.path(), output / "no"});
    EXPECT_EQ(refused.status, 2);
    // Quality 0 is refused with status 2; the accepted range is 1 to 100.
    EXPECT_EQ(refused.err, "mosavo-cli: Invalid value for quality: use 1 to 100...\n");
}

}  // namespace
}  // namespace mosavo
