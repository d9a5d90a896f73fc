// mosavo-cli in the user's language: its messages and --help follow LANGUAGE and LANG, the files
// it writes never do.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "run/option_table.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct Printed {
    std::string out;
    std::string err;
};

// Runs the program itself, with nothing of this process's environment but `environment`.
Printed run_program(const std::string& environment, const std::vector<std::string>& arguments,
                    const TempDir& scratch) {
    std::string command =
        "env -i HOME='" + scratch.path() + "' " + environment + " '" + MOSAVO_CLI_PROGRAM + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const std::string err_file = scratch / "stderr";
    Printed printed;
    printed.out = testing::output_of(command + " 2>'" + err_file + "'");
    printed.err = testing::read_file(err_file);
    return printed;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(CliLanguage, MessagesAndHelpFollowTheLanguageAndStayEnglishInC) {
    TempDir scratch;
    const std::string missing = scratch / "no such folder";
    const std::string output = scratch / "out";
    struct Case {
        const char* environment;
        const char* refusal;
        const char* help_line;
    };
    const Case cases[] = {
        // LANGUAGE takes effect in any locale but "C", the UTF-8 one included.
        {"LANG=C.UTF-8 LANGUAGE=de", "mosavo-cli: Ungültiges Eingabeverzeichnis...\n",
         "  -h, --help          diese Hilfe anzeigen\n"},
        {"LANG=de_DE.UTF-8", "mosavo-cli: Ungültiges Eingabeverzeichnis...\n",
         "  -h, --help          diese Hilfe anzeigen\n"},
        // In the "C" locale glibc ignores LANGUAGE: everything is as it always was.
        {"LANG=C LANGUAGE=de", "mosavo-cli: Invalid input directory...\n",
         "  -h, --help          show this help\n"},
        {"LC_ALL=C LANG=de_DE.UTF-8 LANGUAGE=de", "mosavo-cli: Invalid input directory...\n",
         "  -h, --help          show this help\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const Printed refused = run_program(c.environment, {"-q", missing, output}, scratch);
        EXPECT_EQ(refused.err, c.refusal);
        const Printed help = run_program(c.environment, {"--help"}, scratch);
        EXPECT_TRUE(contains(help.out, c.help_line)) << help.out;
    }
    // This process never asked for a language: its --help is the English one, to the byte.
    EXPECT_EQ(run_program("LANG=C", {"--help"}, scratch).out, option_help());
    EXPECT_TRUE(contains(option_help(), "  -h, --help          show this help\n"));
}

// Every name in a folder, with its bytes; a PDF's with the dates of its making taken out.
std::vector<std::pair<std::string, std::string>> folder_bytes(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string bytes = testing::read_file(entry.path());
        if (entry.path().extension() == ".pdf") {
            testing::expect_valid_pdf(entry.path());
            for (const char* key : {"/CreationDate (", "/ModDate ("})
                for (std::size_t at = bytes.find(key); at != std::string::npos;
                     at = bytes.find(key, at + 1))
                    bytes.erase(at, bytes.find(')', at) - at);
        }
        files.emplace_back(entry.path().filename(), bytes);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CliLanguage, FilesAreTheSameInEveryLanguage) {
    TempDir input, scratch;
    testing::make_jpeg(input / "a.jpg", 400, 300);
    testing::make_jpeg(input / "b.jpg", 300, 400, {0, 128, 0});
    testing::make_jpeg(input / "odd.jpg", 400, 100);
    // Decimals everywhere a file holds them: paper and margin, the caption's size, the PDF.
    const std::vector<std::string> options = {
        "-q",     "--no-cache", "--paper", "105x148.5mm", "--margin",
        "0.25in", "--dpi",      "150",     "--overlay",   "--caption-size",
        "7.5",    "--format",   "both",    "--index",     "csv"};
    auto run_in = [&](const std::string& environment, const std::string& name) {
        std::vector<std::string> arguments = options;
        arguments.push_back(input.path());
        arguments.push_back(scratch / name);
        run_program(environment, arguments, scratch);
        return folder_bytes(scratch / name);
    };
    const auto english = run_in("LANG=C", "english");
    ASSERT_GE(english.size(), 4u);
    // German writes a decimal comma; a run in German writes what one in English does.
    for (const char* environment :
         {"LC_ALL=de_DE.UTF-8 LANGUAGE=de", "LANG=fr_FR.UTF-8 LC_NUMERIC=de_DE.UTF-8"}) {
        SCOPED_TRACE(environment);
        const auto other =
            run_in(environment, std::to_string(std::hash<std::string>{}(environment)));
        ASSERT_EQ(other.size(), english.size());
        for (std::size_t n = 0; n < english.size(); ++n) {
            EXPECT_EQ(other[n].first, english[n].first);
            // Not the bytes themselves: a page is too long to read in a failure.
            EXPECT_TRUE(other[n].second == english[n].second) << english[n].first << " differs";
        }
    }
}

}  // namespace
}  // namespace mosavo
