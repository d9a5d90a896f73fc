// The photographer's marks as photo managers leave them: tagged by exiftool, embedded and in
// sidecars of both names.
#include "photographs/photograph_marks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::make_jpeg;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Edits the photograph in place with exiftool, which must be on the PATH; a non-zero exit fails
// with the arguments shown.
void exiftool(const std::string& arguments) {
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + arguments).c_str()), 0)
        << arguments;
}

// A sidecar as exiftool writes it: a new XMP file holding only the given tags.
void sidecar(const std::string& path, const std::string& tags) {
    // With -o and no source file, exiftool creates path from the given tags alone.
    ASSERT_EQ(std::system(("exiftool -q -o '" + path + "' " + tags).c_str()), 0) << tags;
}

// An XMP packet in the namespaces darktable and digiKam write, which exiftool knows only in part.
std::string packet(const std::string& properties) {
    // Wraps raw properties in one rdf:Description that declares the darktable, digiKam and
    // Lightroom prefixes, so tags exiftool cannot write can be placed by hand.
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
           "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
           "rdf:about='' xmlns:darktable='http://darktable.sf.net/' "
           "xmlns:digiKam='http://www.digikam.org/ns/1.0/' "
           "xmlns:lr='http://ns.adobe.com/lightroom/1.0/'>" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

TEST(PhotographMarks, ComeFromTheEmbeddedXmpAndEverySidecarTheSidecarWinning) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& photo)> tag;
        std::optional<int> rating;
        std::string label;
        std::vector<std::string> keywords;
    };
    // Marks merge field by field: embedded first, then the stem's sidecar, then the whole name's.
    // Each field present replaces the one before, and absent fields keep theirs. digiKam's 5 reads
    // as Blue; darktable's list 2, 0 gives Green; Places|Lisbon gives the keyword Lisbon.
    const Case cases[] = {
        {"nothing marked", [](auto&, auto&) {}, std::nullopt, "", {}},
        {"embedded",
         [](auto&, const std::string& photo) {
             exiftool(
                 "-XMP-xmp:Rating=3 -XMP-xmp:Label=Red -XMP-dc:Subject=beach "
                 "-XMP-dc:Subject=Sunset '" +
                 photo + "'");
         },
         3,
         "Red",
         {"beach", "Sunset"}},
        {"rejected",
         [](auto&, const std::string& photo) { exiftool("-XMP-xmp:Rating=-1 '" + photo + "'"); },
         -1,
         "",
         {}},
        {"unrated, only labelled",
         [](auto&, const std::string& photo) { exiftool("-XMP-xmp:Label=Purple '" + photo + "'"); },
         std::nullopt,
         "Purple",
         {}},
        {"sidecar named by the stem",
         [](const std::string& folder, auto&) {
             sidecar(folder + "/IMG_0001.xmp", "-XMP-xmp:Rating=4 -XMP-xmp:Label=Green");
         },
         4,
         "Green",
         {}},
        {"sidecar named by the whole name",
         [](const std::string& folder, auto&) {
             sidecar(folder + "/IMG_0001.JPG.xmp", "-XMP-xmp:Rating=5 -XMP-dc:Subject=print");
         },
         5,
         "",
         {"print"}},
        {"embedded and sidecar disagreeing: the sidecar's fields win, the rest stays",
         [](const std::string& folder, const std::string& photo) {
             exiftool("-XMP-xmp:Rating=1 -XMP-xmp:Label=Red -XMP-dc:Subject=old '" + photo + "'");
             sidecar(folder + "/IMG_0001.xmp", "-XMP-xmp:Rating=4 -XMP-dc:Subject=new");
         },
         4,
         "Red",
         {"new"}},
        {"both sidecars: the whole name's wins",
         [](const std::string& folder, auto&) {
             sidecar(folder + "/IMG_0001.xmp", "-XMP-xmp:Rating=2 -XMP-xmp:Label=Blue");
             sidecar(folder + "/IMG_0001.JPG.xmp", "-XMP-xmp:Rating=0");
         },
         0,
         "Blue",
         {}},
        {"digiKam's numbered label",
         [](const std::string& folder, auto&) {
             sidecar(folder + "/IMG_0001.xmp", "-XMP-digiKam:ColorLabel=5");
         },
         std::nullopt,
         "Blue",
         {}},
        {"darktable's numbered labels and Lightroom's keyword tree",
         [](const std::string& folder, auto&) {
             write_file(folder + "/IMG_0001.JPG.xmp",
                        packet("<darktable:colorlabels><rdf:Seq><rdf:li>2</rdf:li><rdf:li>0"
                               "</rdf:li></rdf:Seq></darktable:colorlabels><lr:hierarchicalSubject>"
                               "<rdf:Bag><rdf:li>Places|Lisbon</rdf:li></rdf:Bag>"
                               "</lr:hierarchicalSubject>"));
         },
         std::nullopt,
         "Green",
         {"Lisbon"}},
    };
    // Each case starts from a fresh folder and a plain 40 x 30 JPEG, so no marks carry over
    // between cases.
    for (const Case& c : cases) {
        TempDir folder;
        const std::string photo = folder / "IMG_0001.JPG";
        make_jpeg(photo, 40, 30);
        c.tag(folder.path(), photo);
        const MarksReading reading = read_marks(photo);
        EXPECT_EQ(reading.unreadable, "") << c.what;
        EXPECT_EQ(reading.marks.rating, c.rating) << c.what;
        EXPECT_EQ(reading.marks.label, c.label) << c.what;
        EXPECT_EQ(reading.marks.keywords, c.keywords) << c.what;
    }
}

TEST(PhotographMarks, InvalidXmpLeavesThePhotographUnmarkedAndNamesTheFile) {
    // A sidecar that is no XML, and a packet inside the photograph broken after exiftool wrote
    // it (its length kept, so that the JPEG itself still reads).
    TempDir folder;
    // This photograph's embedded XMP is valid; only its stem sidecar is broken.
    const std::string bad_sidecar = folder / "IMG_0001.JPG";
    make_jpeg(bad_sidecar, 40, 30);
    exiftool("-XMP-xmp:Rating=3 '" + bad_sidecar + "'");
    write_file(folder / "IMG_0001.xmp", "<x:xmpmeta><rdf:RDF><unclosed");
    const std::string bad_embedded = folder / "IMG_0002.JPG";
    make_jpeg(bad_embedded, 40, 30);
    exiftool("-XMP-xmp:Rating=3 -XMP-xmp:Label=Red '" + bad_embedded + "'");
    std::string bytes = read_file(bad_embedded);
    const std::size_t end = bytes.find("</rdf:RDF>");
    ASSERT_NE(end, std::string::npos);
    // The closing tag is swapped for one of the same ten characters, so the XMP segment keeps its
    // length and the JPEG still reads while its XML no longer parses.
    bytes.replace(end, 10, "</rdf:XXX>");
    write_file(bad_embedded, bytes);

    // unreadable names the broken file: the sidecar for the first photograph, the photograph
    // itself for the second. Neither keeps any mark, so the first loses even its valid embedded
    // rating.
    for (const auto& [photo, unreadable] :
         {std::pair{bad_sidecar, folder / "IMG_0001.xmp"}, std::pair{bad_embedded, bad_embedded}}) {
        const MarksReading reading = read_marks(photo);
        EXPECT_EQ(reading.unreadable, unreadable);
        EXPECT_EQ(reading.marks.rating, std::nullopt) << photo;
        EXPECT_EQ(reading.marks.label, "") << photo;
    }
}

TEST(PhotographMarks, SidecarsAreLookedForUnderBothNames) {
    // Stem first, then the whole name, each with the upper-case extension before the lower-case
    // one.
    EXPECT_EQ(sidecar_candidates("/p/IMG_0001.CR2"),
              (std::vector<std::string>{"/p/IMG_0001.XMP", "/p/IMG_0001.xmp", "/p/IMG_0001.CR2.XMP",
                                        "/p/IMG_0001.CR2.xmp"}));
    // A dot in a folder's name is no extension.
    EXPECT_EQ(sidecar_candidates("/p.q/IMG"),
              (std::vector<std::string>{"/p.q/IMG.XMP", "/p.q/IMG.xmp"}));
}

TEST(PhotographMarks, StarsAndColoursOfTheMarks) {
    const std::pair<std::optional<int>, std::string> stars[] = {
        {std::nullopt, ""},
        {-1, "rejected"},
        {0, "\u2606\u2606\u2606\u2606\u2606"},
        {3, "\u2605\u2605\u2605\u2606\u2606"},
        {5, "\u2605\u2605\u2605\u2605\u2605"},
    };
    // No rating gives no text and -1 the word rejected; from 0 to 5 there are that many filled
    // stars, padded with empty ones to five.
    for (const auto& [rating, text] : stars) EXPECT_EQ(rating_stars(rating), text);
    // Colours are matched without regard to case; a label with no known colour, or an empty one,
    // gives none.
    EXPECT_EQ(label_color("red"), label_color("Red"));
    ASSERT_TRUE(label_color("GREEN"));
    EXPECT_GT(label_color("Green")->green, label_color("Green")->red);
    EXPECT_FALSE(label_color("To Print"));
    EXPECT_FALSE(label_color(""));
    // darktable and digiKam store labels as numbers; a number with no name gives an empty string.
    EXPECT_EQ(darktable_label_name(4), "Purple");
    EXPECT_EQ(darktable_label_name(5), "");
    EXPECT_EQ(digikam_label_name(0), "");
    EXPECT_EQ(digikam_label_name(2), "Orange");
}

}  // namespace
}  // namespace mosavo
