// Every option of the table, walked through the command line and the settings file, and the
// one option added through its row alone: the JPEG quality of the pages.
#include "run/option_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <sstream>

#include "cli/cli.h"
#include "cli/completion_script.h"
#include "run/run_check.h"
#include "run/run_plan.h"
#include "settings/settings_format.h"
#include "settings/sheet_options.h"
#include "support/test_support.h"

namespace mosavo {
namespace {

using testing::TempDir;

// The outcome of one command line. usage_error holds what read_command_line returns when it
// refuses the line. failures collects messages for option values that do not read; such a value
// leaves its field at the default. settings holds what was read.
struct Parsed {
    std::optional<std::string> usage_error;
    RunSettings settings;
    std::vector<std::string> failures;
};

// Wraps the given options into a whole command line: the program name first, then the options,
// then the two folders "in" and "out" that the command line needs.
Parsed parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "mosavo-cli");
    arguments.push_back("in");
    arguments.push_back("out");
    std::vector<char*> argv;
    // data() on a non-const string gives the writable char* that argv needs; the pointers stay
    // valid only while arguments is neither resized nor destroyed, so nothing is added to it after
    // this loop.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    Parsed parsed;
    // argc counts every entry but the trailing null: for {"--quality", "50"} that is 5 of argv's 6
    // (mosavo-cli, --quality, 50, in, out).
    parsed.usage_error = read_command_line(static_cast<int>(argv.size()) - 1, argv.data(),
                                           parsed.settings, parsed.failures);
    return parsed;
}

// The field's value in the settings, as the option's row reads it.
std::string value_of(const OptionRow& row, const RunSettings& run) {
    // Comparing text rather than the raw member lets one check serve every kind of field the row's
    // variant can point at.
    return option_text(row, run);
}

// For each row this test builds the settings its sample value should produce. It checks that every
// command-line spelling reaches the same field text and that the value differs from the default.
// For a row with a key, it checks that the value survives the settings file.
TEST(OptionTable, EveryFlagReachesItsFieldAndEveryKeyRoundTrips) {
    const RunSettings defaults;
    for (const OptionRow& row : option_table()) {
        // A row whose field is monostate points at no setting, so there is nothing to compare.
        if (std::holds_alternative<std::monostate>(row.field)) continue;
        SCOPED_TRACE(std::string(row.name));
        // The sample must both read (checked next) and differ from the default (checked below) for
        // this test to prove anything.
        const std::string value = testing::sample_option_value(row);
        RunSettings expected;
        if (row.takes_value) {
            // The expected settings come from the same reader the option uses, so a sample that
            // does not read fails here before any spelling is tried.
            ASSERT_TRUE(read_option_text(row, value, expected)) << value;
        } else {
            // A switch stores switch_value rather than plain true, so a row can turn a bool off as
            // well as on.
            expected.*std::get<bool RunSettings::*>(row.field) = row.switch_value;
        }
        // also_on is a second bool the option sets as well; it is set here so expected matches,
        // and each parse is checked for it below.
        if (row.also_on) expected.*row.also_on = true;

        // The long flag, with its value apart and joined, and the short one.
        std::vector<std::vector<std::string>> spellings = {{"--" + std::string(row.name)}};
        // A value option gets "--name V" and "--name=V", plus "-n V" with a short name; a switch
        // gets "--name" and, with a short name, "-n".
        if (row.takes_value) {
            spellings[0].push_back(value);
            spellings.push_back({"--" + std::string(row.name) + "=" + value});
        }
        // A short_name of 0 marks a row with no short flag.
        if (row.short_name != 0) {
            spellings.push_back({std::string("-") + row.short_name});
            if (row.takes_value) spellings.back().push_back(value);
        }
        for (const std::vector<std::string>& spelling : spellings) {
            // Each spelling is parsed into fresh default settings, so only this option can have
            // moved the field.
            Parsed parsed = parse(spelling);
            // The message is streamed only when the assertion fails, which is when the optional
            // holds a value.
            ASSERT_FALSE(parsed.usage_error) << *parsed.usage_error;
            EXPECT_EQ(parsed.failures, std::vector<std::string>{});
            // spelling[0] names the spelling in a failure message, e.g. "--name=V" against "-n".
            EXPECT_EQ(value_of(row, parsed.settings), value_of(row, expected)) << spelling[0];
            if (row.also_on) {
                EXPECT_TRUE(parsed.settings.*row.also_on);
            }
        }
        // --landscape sets what is the default already.
        if (row.name != "landscape") {
            // Guards the sample: a value equal to the default would let the parse checks pass even
            // if the flag never reached its field.
            EXPECT_NE(value_of(row, expected), value_of(row, defaults));
        }

        // A row without a key is read from the command line only and has nothing to store in the
        // settings file.
        if (row.key.empty()) continue;
        // Kept only while not the default, and read back from the file's bytes as it was.
        Config config;
        // Storing the defaults must add no entry for this key, since the file keeps a value only
        // while it is not the default; storing expected into the same config must then add it.
        store_sheet_options(config, defaults);
        EXPECT_EQ(config.find(row.key), nullptr);
        store_sheet_options(config, expected);
        ASSERT_NE(config.find(row.key), nullptr);
        // encode_settings then decode_settings passes through the file's bytes; decode_settings
        // gives nullopt for text it cannot read, hence the assertion.
        std::optional<Config> read_back = decode_settings(encode_settings(config));
        ASSERT_TRUE(read_back);
        RunSettings read;
        // read starts from the defaults, so a match shows the key alone carried the value back.
        read_sheet_options(*read_back, read);
        EXPECT_EQ(value_of(row, read), value_of(row, expected));
    }
}

// The messages of the settings' check, which a value the completion or the dialog offers must
// leave as they are.
std::vector<std::string> problems_of(const RunSettings& run) {
    // Only the message texts are kept, in plan_run's order, so two runs compare equal when their
    // checks report the same problems.
    std::vector<std::string> messages;
    for (const SettingsProblem& problem : plan_run(run).problems)
        messages.push_back(problem.message);
    return messages;
}

// Checks each row's labels against its kind of field and dialog control. It also checks that every
// suggestion reads and raises no problem that the defaults do not.
TEST(OptionTable, ListsSayEveryWordAndSuggestionsAreTaken) {
    for (const OptionRow& row : option_table()) {
        SCOPED_TRACE(std::string(row.name));
        const bool choice = std::holds_alternative<ChoiceField>(row.field);
        // A choice on a dialog page says what each of its words does.
        if (choice && row.page != DialogPage::none) {
            // One label for each word option_words gives the choice.
            EXPECT_EQ(row.labels.size(), option_words(row).size());
        }
        if (row.control == DialogControl::list) {
            // A list control shows a bool as two entries, so its field must be a bool member and
            // it must have exactly two labels.
            EXPECT_TRUE(std::holds_alternative<bool RunSettings::*>(row.field));
            EXPECT_EQ(row.labels.size(), 2u) << "off, then on";
        }
        // A row that is neither a choice nor a list carries no labels at all.
        if (!choice && row.control != DialogControl::list) {
            EXPECT_TRUE(row.labels.empty());
        }
        // A field offering suggestions must have at least one to offer.
        if (row.control == DialogControl::field_with_suggestions) {
            EXPECT_FALSE(row.suggestions.empty());
        }
        // Every word offered is one the run takes.
        const RunSettings defaults;
        for (std::string_view word : row.suggestions) {
            RunSettings run;
            // Each suggestion is read into fresh defaults and the plan's messages are compared
            // with those of the plain defaults, so a suggestion that reads but fails the check is
            // caught.
            ASSERT_TRUE(read_option_text(row, word, run)) << word;
            EXPECT_EQ(problems_of(run), problems_of(defaults)) << word;
        }
    }
    // Counts pinned for two rows; they match the six paper names and eight colour names in the
    // completion arms checked below.
    EXPECT_EQ(option_row("paper")->suggestions.size(), 6u);
    EXPECT_EQ(option_row("caption-color")->suggestions.size(), 8u);
}

// Checks the completion's value arms against the table, one by one and in order. It also pins
// their full text and checks how completion_script fills a template.
TEST(OptionTable, TheCompletionOffersEveryWordOfTheTable) {
    // One arm of the completion's case for each option with words, in the table's order, and
    // for no other.
    std::istringstream arms(completion_value_words());
    // Splits the arms into lines so each can be matched with its row in turn.
    std::vector<std::string> lines;
    for (std::string line; std::getline(arms, line);) lines.push_back(line);
    // next walks the lines in step with the rows that have words. A row out of order, or a missing
    // arm, fails the comparison in the loop; an extra arm fails the count after it.
    std::size_t next = 0;
    for (const OptionRow& row : option_table()) {
        std::span<const std::string_view> words = option_words(row);
        // A row with no choice words offers its suggestions instead; a row with neither gets no
        // arm.
        if (words.empty()) words = row.suggestions;
        if (words.empty()) continue;
        SCOPED_TRACE(std::string(row.name));
        // Each arm is indented eight spaces, with the short flag first when there is one, e.g. "
        // -c | --color) choices='red blue ...' ;;".
        std::string arm = "        ";
        if (row.short_name != 0) arm += std::string("-") + row.short_name + " | ";
        arm += "--" + std::string(row.name) + ") choices='";
        std::string offered;
        for (std::string_view word : words) {
            // Nothing the shell would read as more than a word.
            EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                      std::string_view::npos)
                << word;
            // Words are joined by single spaces, none before the first.
            if (!offered.empty()) offered += ' ';
            offered += word;
        }
        ASSERT_LT(next, lines.size());
        EXPECT_EQ(lines[next++], arm + offered + "' ;;");
    }
    // Every line must have been matched, so the script holds no arm beyond the table's rows.
    EXPECT_EQ(next, lines.size());
    // What it always offered, option by option.
    EXPECT_EQ(
        completion_value_words(),
        "        -c | --color) choices='red blue yellow green black white purple brown' ;;\n"
        "        --order) choices='name natural date' ;;\n"
        "        --formats) choices='jpeg all' ;;\n"
        "        --fit) choices='stretch whole fill' ;;\n"
        "        --layout) choices='grid justified' ;;\n"
        "        --caption-color) choices='red blue yellow green black white purple brown' ;;\n"
        "        --caption-position) choices='bottom bottom-left top top-left' ;;\n"
        "        --caption-fit) choices='cut shrink ellipsis' ;;\n"
        "        --paper) choices='letter legal tabloid a5 a4 a3' ;;\n"
        "        --format) choices='jpeg pdf both' ;;\n"
        "        --index) choices='csv' ;;\n");

    // The arms take the place of the template's marked line, and of nothing else.
    EXPECT_EQ(completion_script("    case $prev in\n        @VALUE_WORDS@\n    esac\n"),
              "    case $prev in\n" + completion_value_words() + "    esac\n");
    // A template without the @VALUE_WORDS@ line is refused with nullopt rather than returned
    // unchanged.
    EXPECT_EQ(completion_script("case $prev in\nesac\n"), std::nullopt);
}

// The help is compared byte for byte with the whole text, then each row is checked for its flag
// and for how its own lines end.
TEST(OptionTable, HelpIsTheTableInItsSections) {
    // Every row's lines in their section, the rows in their order: the text as it always was,
    // with the quality's two lines.
    const std::string help = option_help();
    const std::string expected =
        "usage: mosavo-cli [OPTIONS] INPUT_DIR OUTPUT_DIR\n"
        "\n"
        "Lays the photographs of INPUT_DIR out as contact sheets of 3300 x 2550 pixels\n"
        "(US Letter at 300 dpi) and writes them into OUTPUT_DIR as NAME1.jpg, NAME2.jpg, ...\n"
        "each with a document map NAME1.txt, ... listing the photographs row by row.\n"
        "\n"
        "options:\n"
        "  -n, --name NAME     first part of the page file names (default: mosavo)\n"
        "  -c, --color COLOR   border colour: red, blue, yellow, green, black, white, purple,\n"
        "                      brown, or \"(R, G, B)\" with numbers from 0 to 255 (default: red)\n"
        "  -b, --border PX     border thickness in pixels (default: 5)\n"
        "  -w, --width PX      picture width in pixels (default: 250), or a length such as\n"
        "                      42mm, 4.2cm or 1.65in, made into pixels at the dpi\n"
        "      --overlay       print each photograph's file name on its tile\n"
        "      --randomize     place the photographs in a random order\n"
        "  -r, --subdirs       include the photographs of subfolders\n"
        "      --include-odd   keep photographs whose proportions are far from 4:3 and 3:2\n"
        "      --no-maps       write no document maps\n"
        "      --order ORDER   name (default: byte order of the names), natural (IMG_2 before\n"
        "                      IMG_10, letters in any case) or date (capture time, else the\n"
        "                      file's time)\n"
        "      --reverse       place the photographs in the opposite order\n"
        "      --seed N        with --randomize: shuffle the same way as the run that logged\n"
        "                      \"Shuffled with seed N\"\n"
        "      --per-folder    with --subdirs: start a new page at each folder\n"
        "      --formats SET   jpeg (default: names holding .jpg or .jpeg) or all (also PNG,\n"
        "                      TIFF, WebP, HEIC/AVIF, JPEG XL, GIF and camera raw files)\n"
        "      --keep-pairs    with --formats all: show a raw file and the JPEG of the same\n"
        "                      name beside it both (default: the JPEG only)\n"
        "      --fit FIT       stretch (default: resize to the tile), whole (all of the\n"
        "                      photograph inside the tile) or fill (crop it to fill the tile)\n"
        "      --columns N     the widest picture width that puts N photographs in each row\n"
        "      --layout KIND   grid (default: equal tiles) or justified (rows as wide as the\n"
        "                      sheet, every photograph upright in its own proportions)\n"
        "      --min-rating N  leave out photographs rated below N stars (0 to 5) and rejected\n"
        "                      ones, as their XMP or its sidecar says\n"
        "      --label NAME[,NAME]  leave out photographs without one of these colour\n"
        "                      labels (Red, Yellow, Green, Blue, Purple, ...)\n"
        "      --keyword WORD  leave out photographs without this keyword\n"
        "      --label-marks   draw the colour label of each photograph as a bar along the\n"
        "                      left edge of its tile\n"
        "  -j, --jobs N        threads that prepare photographs (default: one per core)\n"
        "      --no-cache      neither read nor keep decoded photographs in the cache\n"
        "                      ($XDG_CACHE_HOME/mosavo, else ~/.cache/mosavo)\n"
        "      --cache-size SIZE  the most the cache may hold: bytes, or a number with K, M,\n"
        "                      G or T, such as 500M or 2G (default: 1G)\n"
        "  -q, --quiet         print no log and no progress bar; errors still go to stderr\n"
        "  -h, --help          show this help\n"
        "      --version       show the version\n"
        "\n"
        "caption options:\n"
        "      --caption TEMPLATE  what each tile says (turns captions on); placeholders:\n"
        "                      {caption} (the file name as --overlay shows it, the default),\n"
        "                      {name}, {stem}, {relpath}, {n}, {date}, {time}, {camera}, {lens},\n"
        "                      {exposure}, {size}, {code} (its sheet and place, as 3-17),\n"
        "                      {rating} (stars), {label}, {keywords};\n"
        "                      {{ and }} for braces, \\n for a second line.\n"
        "                      The text around a field the photograph lacks is left out.\n"
        "      --caption-color COLOR  as --color (default: red)\n"
        "      --caption-size PT      font size in points (default, or 0: a tenth of the width)\n"
        "      --caption-position bottom|bottom-left|top|top-left  (default: bottom)\n"
        "      --caption-band         a translucent band behind the text\n"
        "      --caption-fit cut|shrink|ellipsis  for a line wider than the tile (default: cut)\n"
        "      --date-format PATTERN  how {date} in captions and {date}, {first}, {last} in\n"
        "                      headers write a day: an strftime pattern such as %d.%m.%Y\n"
        "                      (default: %Y-%m-%d)\n"
        "\n"
        "paper and print output:\n"
        "      --paper NAME    letter, legal, tabloid, a5, a4, a3, or a size such as\n"
        "                      210x297mm, 13x18cm or 8.5x11in (default: letter)\n"
        "      --portrait, --landscape\n"
        "                      how the paper lies (default: landscape)\n"
        "      --dpi N         dots per inch, 72 to 1200 (default: 300)\n"
        "      --margin LENGTH margin on every side, such as 10mm, 1cm or 0.5in (default: 0)\n"
        "      --format FORMAT jpeg (a file per sheet), pdf (one NAME.pdf) or both\n"
        "                      (default: jpeg)\n"
        "      --quality N     JPEG quality of the sheets, 1 to 100 (default: 95); less\n"
        "                      makes smaller files\n"
        "      --index csv     write NAME.csv: every photograph, its sheet and what became of it\n"
        "      --header TEXT, --footer TEXT\n"
        "                      a line above or below the tiles of every sheet; {folder}, {path},\n"
        "                      {page}, {date}, {first}, {last}, {count}; {{ and }} for braces\n"
        "\n"
        "Exit status: 0 when the run finished (photographs that failed are in the log),\n"
        "1 when it could not finish, 2 for a usage error or a setting that does not check out.\n";
    EXPECT_EQ(help, expected);
    // Every flag of the table is in it, and every row that prints lines ends them.
    for (const OptionRow& row : option_table()) {
        // Each row's long flag must appear somewhere, which also covers flags that share a line,
        // such as --portrait with --landscape and --header with --footer.
        EXPECT_NE(help.find("--" + std::string(row.name)), std::string::npos) << row.name;
        // A row's help is either empty or ends with a newline, so rows joined one after another
        // never run two lines together.
        EXPECT_TRUE(row.help.empty() || row.help.ends_with('\n')) << row.name;
    }
}

// Checks --quality end to end: reading from the command line, checking by plan_run, and keeping in
// the settings file.
TEST(OptionTable, QualityIsReadCheckedAndKept) {
    struct Case {
        std::string value;
        bool reads;
    };
    // The bounds 1 and 100 read, while 0 and 101 just outside them do not, nor does a word or an
    // empty value; 50 is a value inside.
    for (const Case& c : {Case{"1", true}, Case{"100", true}, Case{"50", true}, Case{"0", false},
                          Case{"101", false}, Case{"high", false}, Case{"", false}}) {
        Parsed parsed = parse({"--quality", c.value});
        // A bad value is not a usage error: parsing goes on and reports it among the failures
        // instead.
        ASSERT_FALSE(parsed.usage_error);
        if (c.reads) {
            EXPECT_EQ(parsed.failures, std::vector<std::string>{}) << c.value;
            // stoll is reached only for the values that read, which are all digits.
            EXPECT_EQ(parsed.settings.quality, std::stoll(c.value));
        } else {
            EXPECT_EQ(parsed.failures,
                      std::vector<std::string>{"Invalid value for quality: use 1 to 100..."})
                << c.value;
            // A refused value leaves quality at its default of 95.
            EXPECT_EQ(parsed.settings.quality, 95);
        }
    }
    // A quality from elsewhere (a settings file edited by hand) is checked like the others.
    for (std::int64_t quality : {0, 101}) {
        // These settings bypass the command-line reader, so only plan_run's own check can report
        // the out-of-range quality.
        RunSettings run;
        run.quality = quality;
        // told builds up across all problems, since the plan may report others besides the
        // quality.
        bool told = false;
        for (const SettingsProblem& problem : plan_run(run).problems)
            told = told || (problem.setting == Setting::quality &&
                            problem.message == "Invalid value for quality: use 1 to 100...");
        EXPECT_TRUE(told) << quality;
    }
    // The settings file holds it only while it is not 95.
    RunSettings run;
    // 40 differs from the default 95, so store_sheet_options writes the key.
    run.quality = 40;
    Config config;
    store_sheet_options(config, run);
    ASSERT_NE(config.find("quality"), nullptr);
    // std::get throws if the key was stored as another alternative of the variant, so this also
    // pins the stored type to int64.
    EXPECT_EQ(std::get<std::int64_t>(*config.find("quality")), 40);
    RunSettings read;
    // Read straight from the config without encoding, unlike the byte round trip in the first
    // test.
    read_sheet_options(config, read);
    EXPECT_EQ(read.quality, 40);
}

}  // namespace
}  // namespace mosavo
