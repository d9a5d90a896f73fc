// `mosavo-cli picks`: from the codes on a proof sheet back to the photographs, their copies and
// their marks, as exiftool and the CSV index see them.
#include "cli/picks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli_run.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::output_of;
using testing::read_file;
using testing::run_cli;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

std::string shell_quoted(const std::string& path) {
    return "'" + path + "'";
}

void exiftool(const std::string& arguments) {
    ASSERT_EQ(std::system(("exiftool -q -q " + arguments).c_str()), 0) << arguments;
}

// What exiftool reads of a file's XMP: rating, label, keywords, city, and a tag of a namespace
// of nobody's, "-" for each one missing.
std::string xmp_of(const std::string& path) {
    return output_of(
        "exiftool -f -s3 -sep + -XMP-xmp:Rating -XMP-xmp:Label -XMP-dc:Subject "
        "-XMP-photoshop:City -XMP-kept:Note " +
        shell_quoted(path));
}

// A sidecar of exiftool's with a tag of a namespace of nobody's written in by hand.
void make_tagged_sidecar(const std::string& path) {
    exiftool(
        "-XMP-dc:Subject=trip -XMP-dc:Subject=sea -XMP-xmp:Label=Blue "
        "-XMP-photoshop:City=Oslo -XMP-xmp:Rating=2 -o " +
        shell_quoted(path));
    std::string text = read_file(path);
    const std::string end = "</rdf:RDF>";
    text.insert(text.find(end),
                "<rdf:Description rdf:about='' "
                "xmlns:kept='http://example.org/kept/1.0/'>"
                "<kept:Note>as it was</kept:Note></rdf:Description>\n");
    write_file(path, text);
}

class Picks : public ::testing::Test {
protected:
    void SetUp() override {
        // Four photographs: a sidecar beside one as NAME.EXT.xmp, beside another as NAME.xmp,
        // none beside the third; the fourth fails and is on no sheet, as does the sidecar.
        make_jpeg(input / "a.jpg", 400, 300);
        make_jpeg(input / "b.jpg", 400, 300);
        make_jpeg(input / "c.jpg", 400, 300);
        write_file(input / "d.jpg", "not a picture");
        exiftool("-XMP-dc:Subject=inside -XMP-xmp:Rating=1 -overwrite_original " +
                 shell_quoted(input / "a.jpg"));
        make_tagged_sidecar(input / "a.jpg.xmp");
        make_tagged_sidecar(input / "b.xmp");
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            photographs[name] = read_file(input / name);
        ASSERT_EQ(
            run_cli({"-q", "--index", "csv", "--caption", "{code}", input.path(), output.path()})
                .status,
            0);
        index = output / "mosavo.csv";
        // The codes as a person reads them off the CSV index.
        std::istringstream rows(output_of(
            "python3 -c 'import csv,sys\n"
            "for r in csv.DictReader(open(sys.argv[1], newline=\"\")): print(r[\"path\"], "
            "r[\"code\"] or \"-\")' " +
            shell_quoted(index)));
        std::string path, code;
        while (rows >> path >> code) codes[fs::path(path).filename().string()] = code;
    }

    // Nothing of the photographs themselves ever changes.
    void TearDown() override {
        for (const auto& [name, bytes] : photographs)
            EXPECT_TRUE(read_file(input / name) == bytes) << name << " was written";
    }

    TempDir input, output, picked;
    std::string index;
    std::map<std::string, std::string> codes;
    std::map<std::string, std::string> photographs;
};

TEST_F(Picks, CodesLeadBackToThePhotographsTheirCopiesAndTheirMarks) {
    // darktable's sidecar is listed, as every name with ".jpg" in it is, and fails.
    ASSERT_EQ(codes, (std::map<std::string, std::string>{{"a.jpg", "1-1"},
                                                         {"a.jpg.xmp", "-"},
                                                         {"b.jpg", "1-2"},
                                                         {"c.jpg", "1-3"},
                                                         {"d.jpg", "-"}}));

    // Paths in the order given, a code as it may be written by hand among them.
    testing::CliResult found = run_cli({"picks", index, "1-3", " 1.1 "});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, (input / "c.jpg") + "\n" + (input / "a.jpg") + "\n");
    EXPECT_EQ(found.err, "");

    // Copies into a folder that is made, the same bytes already there taken as copied; the
    // marks go into each one's sidecar, made where missing, every other tag kept.
    const std::string into = picked / "chosen";
    fs::create_directory(into);
    fs::copy_file(input / "b.jpg", into + "/b.jpg");
    const std::string a_before = xmp_of(input / "a.jpg.xmp");
    testing::CliResult done = run_cli(
        {"picks", "--copy-to", into, "--rate", "4", "--label", "Red", index, "1-1", "1-2", "1/3"});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(done.err, "");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        EXPECT_TRUE(read_file(into + "/" + name) == photographs[name]) << name;
    EXPECT_EQ(a_before, "2\nBlue\ntrip+sea\nOslo\nas it was\n");
    EXPECT_EQ(xmp_of(input / "a.jpg.xmp"), "4\nRed\ntrip+sea\nOslo\nas it was\n");
    EXPECT_EQ(xmp_of(input / "b.xmp"), "4\nRed\ntrip+sea\nOslo\nas it was\n");
    EXPECT_EQ(xmp_of(input / "c.xmp"), "4\nRed\n-\n-\n-\n");
    EXPECT_FALSE(fs::exists(input / "b.jpg.xmp"));
    EXPECT_FALSE(fs::exists(input / "c.jpg.xmp"));
    // The photograph's own XMP is not where the marks go.
    EXPECT_EQ(xmp_of(input / "a.jpg"), "1\n-\ninside\n-\n-\n");

    // A rejection, and a label taken away.
    EXPECT_EQ(run_cli({"picks", "--rate", "-1", "--label", "", index, "1-2"}).status, 0);
    EXPECT_EQ(xmp_of(input / "b.xmp"), "-1\n-\ntrip+sea\nOslo\nas it was\n");
    for (const char* name : {"a.jpg.xmp", "b.xmp", "c.xmp"})
        EXPECT_EQ(output_of("exiftool -s3 -validate " + shell_quoted(input / name)), "OK\n")
            << name;
}

TEST_F(Picks, AnyCodeCopyOrSidecarThatWouldFailStopsEverything) {
    fs::create_directory(picked / "chosen");
    write_file(picked / "chosen/b.jpg", "another photograph of the same name");
    write_file(input / "c.jpg.xmp", "notes, not XMP");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--rate", "3", index, "1-1", "9-9", "1-2"},
         "No photograph placed on the sheets of " + index + " has the code \"9-9\".\n"},
        {{"--rate", "3", index, "1-1", "sheet one"},
         "\"sheet one\" is not a code: codes look like 3-17.\n"},
        {{"--rate", "3", "--copy-to", picked / "chosen", index, "1-1", "1-2"},
         (picked / "chosen/b.jpg") + " is already there and differs from " + (input / "b.jpg") +
             "; it is not overwritten.\n"},
        {{"--copy-to", picked / "chosen", "--label", "Red", index, "1-1", "1-3"},
         "The sidecar " + (input / "c.jpg.xmp") + " holds no XMP; it is left as it is.\n"},
    };
    const std::string a_sidecar = read_file(input / "a.jpg.xmp");
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "picks");
        testing::CliResult result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "mosavo-cli picks: " + c.error +
                                  "mosavo-cli picks: Nothing was copied and no sidecar was "
                                  "written.\n");
        EXPECT_EQ(read_file(input / "a.jpg.xmp"), a_sidecar) << c.error;
        EXPECT_EQ(read_file(input / "c.jpg.xmp"), "notes, not XMP");
        EXPECT_FALSE(fs::exists(input / "b.jpg.xmp"));
        std::vector<std::string> copied;
        for (const auto& entry : fs::directory_iterator(picked / "chosen"))
            copied.push_back(entry.path().filename().string());
        EXPECT_EQ(copied, std::vector<std::string>{"b.jpg"}) << c.error;
    }

    // XMP cut short is refused as well, not replaced by what of it reads.
    const std::string cut = read_file(input / "b.xmp").substr(0, 400);
    write_file(input / "c.jpg.xmp", cut);
    testing::CliResult result = run_cli({"picks", "--label", "Red", index, "1-3"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("mosavo-cli picks: The sidecar " + (input / "c.jpg.xmp") +
                                       " holds XMP that does not read"))
        << result.err;
    EXPECT_EQ(read_file(input / "c.jpg.xmp"), cut);
}

TEST_F(Picks, HelpUsageAndIndexesItCannotRead) {
    testing::CliResult help = run_cli({"picks", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: mosavo-cli picks [OPTIONS] INDEX.csv CODE...\n"));
    write_file(output / "broken.csv", "path,code\r\n\"/x/a.jpg,1-1\r\n");
    write_file(output / "old.csv", "sheet,row,column,path\r\n1,1,1,/x/a.jpg\r\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{index}, "expected INDEX.csv and at least one CODE\n\nusage:"},
        {{"--rate", "6", index, "1-1"}, "--rate takes a whole number from -1 to 5, not \"6\"\n\n"},
        {{"--stars", "2", index, "1-1"}, "unknown option --stars\n\nusage:"},
        {{output / "none.csv", "1-1"}, "Cannot read the index " + (output / "none.csv") + ".\n"},
        {{output / "broken.csv", "1-1"},
         "The index " + (output / "broken.csv") +
             " is not a CSV file: row 2 has a quote that is "
             "never closed.\n"},
        {{output / "old.csv", "1-1"},
         "The index " + (output / "old.csv") +
             " has no path and code columns: write it again with "
             "--index csv.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "picks");
        testing::CliResult result = run_cli(arguments);
        EXPECT_EQ(result.status, 2) << c.error;
        EXPECT_TRUE(result.err.starts_with("mosavo-cli picks: " + c.error)) << result.err;
    }
}

TEST_F(Picks, PathsOfTheIndexAreTakenFromItsFolderWhenRelative) {
    // An index moved beside the photographs and made relative by other hands.
    write_file(input / "moved.csv",
               "path,code\r\na.jpg,1-1\r\n\"sub, \"\"quoted\"\"\r\nname.jpg\",2-5\r\n");
    testing::CliResult found = run_cli({"picks", input / "moved.csv", "2-5", "1-1"});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, (input / "sub, \"quoted\"\r\nname.jpg") + "\n" + (input / "a.jpg") + "\n");
}

}  // namespace
}  // namespace mosavo
