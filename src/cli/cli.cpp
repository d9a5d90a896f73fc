#include "cli/cli.h"

#include <getopt.h>

#include <charconv>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_reporter.h"
#include "cli/run_ending.h"
#include "sheets/make_mosavo.h"
#include "sheets/output_folder.h"
#include "sheets/run_check.h"
#include "sheets/run_settings.h"
#include "sheets/whole_number.h"

namespace mosavo {

namespace {

constexpr const char* kUsage =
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
    "  -w, --width PX      picture width in pixels (default: 250)\n"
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
    "  -j, --jobs N        threads that prepare photographs (default: one per core)\n"
    "      --no-cache      neither read nor keep decoded photographs in the cache\n"
    "                      ($XDG_CACHE_HOME/mosavo, else ~/.cache/mosavo)\n"
    "      --cache-size SIZE  the most the cache may hold: bytes, or a number with K, M\n"
    "                      or G, such as 500M or 2G (default: 1G)\n"
    "  -q, --quiet         print no log and no progress bar; errors still go to stderr\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "caption options:\n"
    "      --caption TEMPLATE  what each tile says (turns captions on); placeholders:\n"
    "                      {caption} (the file name as --overlay shows it, the default),\n"
    "                      {name}, {stem}, {relpath}, {n}, {date}, {time}, {camera}, {lens},\n"
    "                      {exposure}, {size}; {{ and }} for braces, \\n for a second line.\n"
    "                      The text around a field the photograph lacks is left out.\n"
    "      --caption-color COLOR  as --color (default: red)\n"
    "      --caption-size PT      font size in points (default: a tenth of the width)\n"
    "      --caption-position bottom|bottom-left|top|top-left  (default: bottom)\n"
    "      --caption-band         a translucent band behind the text\n"
    "      --caption-fit cut|shrink|ellipsis  for a line wider than the tile (default: cut)\n"
    "\n"
    "paper and print output:\n"
    "      --paper NAME    letter, legal, tabloid, a5, a4, a3, or a size such as\n"
    "                      210x297mm or 8.5x11in (default: letter)\n"
    "      --portrait, --landscape\n"
    "                      how the paper lies (default: landscape)\n"
    "      --dpi N         dots per inch, 72 to 1200 (default: 300)\n"
    "      --margin LENGTH margin on every side, such as 10mm or 0.5in (default: 0)\n"
    "      --format FORMAT jpeg (a file per sheet), pdf (one NAME.pdf) or both\n"
    "                      (default: jpeg)\n"
    "      --index csv     write NAME.csv: every photograph, its sheet and what became of it\n"
    "      --header TEXT, --footer TEXT\n"
    "                      a line above or below the tiles of every sheet; {folder}, {path},\n"
    "                      {page}, {date}, {first}, {last}, {count}; {{ and }} for braces\n"
    "\n"
    "Exit status: 0 when the run finished (photographs that failed are in the log),\n"
    "1 when it could not finish, 2 for a usage error or a setting that does not check out.\n";

enum LongOnly {
    kOverlay = 256,
    kRandomize,
    kIncludeOdd,
    kNoMaps,
    kVersion,
    // Which photographs, in what order, and how each fills its tile.
    kOrder,
    kReverse,
    kSeed,
    kPerFolder,
    kFormats,
    kKeepPairs,
    kFit,
    kColumns,
    // The tile cache.
    kNoCache,
    kCacheSize,
};

// The caption options, apart from the others.
enum CaptionOption {
    kCaption = 512,
    kCaptionColor,
    kCaptionSize,
    kCaptionPosition,
    kCaptionBand,
    kCaptionFit
};

// Paper and print output.
enum PrintOption {
    kPaper = 300,
    kPortrait,
    kLandscape,
    kDpi,
    kMargin,
    kFormat,
    kIndex,
    kHeader,
    kFooter
};

struct Arguments {
    RunSettings settings;
    std::string border_text = std::to_string(RunSettings{}.border_thickness);
    std::string width_text = std::to_string(RunSettings{}.picture_width);
    std::string jobs_text = "0";
    std::string dpi_text = std::to_string(RunSettings{}.dpi);
    int jobs = 0;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
    std::string caption_size_text;
    std::string caption_position_text;
    std::string caption_fit_text;
    // Which photographs, in what order, and how each fills its tile: numbers read in check().
    std::optional<std::string> seed_text;
    std::optional<std::string> columns_text;
    std::optional<std::string> cache_size_text;
};

// Reads one of an option's words into `value`; the usage error when it is none of them.
template <class Value>
std::optional<std::string> read_choice(const char* option, const std::string& text,
                                       std::initializer_list<std::pair<const char*, Value>> words,
                                       Value& value) {
    std::string known;
    for (const auto& [word, meaning] : words) {
        if (text == word) {
            value = meaning;
            return std::nullopt;
        }
        known += known.empty() ? word : std::string(", ") + word;
    }
    return "option " + std::string(option) + " takes one of " + known + ", not \"" + text + "\"";
}

// "--width=x" names the option "--width".
std::string option_name(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

// One option of paper and print output; gives the usage error, if any.
std::optional<std::string> parse_print_option(int code, Arguments& arguments) {
    RunSettings& settings = arguments.settings;
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
        case kPaper:
            settings.paper = value;
            break;
        case kPortrait:
            settings.portrait = true;
            break;
        case kLandscape:
            settings.portrait = false;
            break;
        case kDpi:
            arguments.dpi_text = value;
            break;
        case kMargin:
            settings.margin = value;
            break;
        case kFormat:
            if (value == "jpeg")
                settings.sheet_format = SheetFormat::jpeg;
            else if (value == "pdf")
                settings.sheet_format = SheetFormat::pdf;
            else if (value == "both")
                settings.sheet_format = SheetFormat::both;
            else
                return "--format takes jpeg, pdf or both, not \"" + value + "\"";
            break;
        case kIndex:
            if (value != "csv") return "--index takes csv, not \"" + value + "\"";
            settings.write_csv_index = true;
            break;
        case kHeader:
            settings.header = value;
            break;
        case kFooter:
            settings.footer = value;
            break;
    }
    return std::nullopt;
}

// Returns the usage error, if any.
std::optional<std::string> parse(int argc, char** argv, Arguments& arguments) {
    static const option kOptions[] = {
        {"name", required_argument, nullptr, 'n'},
        {"color", required_argument, nullptr, 'c'},
        {"border", required_argument, nullptr, 'b'},
        {"width", required_argument, nullptr, 'w'},
        {"overlay", no_argument, nullptr, kOverlay},
        {"randomize", no_argument, nullptr, kRandomize},
        {"subdirs", no_argument, nullptr, 'r'},
        {"include-odd", no_argument, nullptr, kIncludeOdd},
        {"no-maps", no_argument, nullptr, kNoMaps},
        {"jobs", required_argument, nullptr, 'j'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {"caption", required_argument, nullptr, kCaption},
        {"caption-color", required_argument, nullptr, kCaptionColor},
        {"caption-size", required_argument, nullptr, kCaptionSize},
        {"caption-position", required_argument, nullptr, kCaptionPosition},
        {"caption-band", no_argument, nullptr, kCaptionBand},
        {"caption-fit", required_argument, nullptr, kCaptionFit},
        // paper and print output
        {"paper", required_argument, nullptr, kPaper},
        {"portrait", no_argument, nullptr, kPortrait},
        {"landscape", no_argument, nullptr, kLandscape},
        {"dpi", required_argument, nullptr, kDpi},
        {"margin", required_argument, nullptr, kMargin},
        {"format", required_argument, nullptr, kFormat},
        {"index", required_argument, nullptr, kIndex},
        {"header", required_argument, nullptr, kHeader},
        {"footer", required_argument, nullptr, kFooter},
        {"order", required_argument, nullptr, kOrder},
        {"reverse", no_argument, nullptr, kReverse},
        {"seed", required_argument, nullptr, kSeed},
        {"per-folder", no_argument, nullptr, kPerFolder},
        {"formats", required_argument, nullptr, kFormats},
        {"keep-pairs", no_argument, nullptr, kKeepPairs},
        {"fit", required_argument, nullptr, kFit},
        {"columns", required_argument, nullptr, kColumns},
        {"no-cache", no_argument, nullptr, kNoCache},
        {"cache-size", required_argument, nullptr, kCacheSize},
        {nullptr, 0, nullptr, 0},
    };
    RunSettings& settings = arguments.settings;
    optind = 0;  // getopt keeps state between calls; start afresh every time
    opterr = 0;
    int code;
    while ((code = getopt_long(argc, argv, ":n:c:b:w:j:rqh", kOptions, nullptr)) != -1) {
        switch (code) {
            case 'n':
                settings.output_filename = optarg;
                break;
            case 'c':
                settings.border_color = optarg;
                break;
            case 'b':
                arguments.border_text = optarg;
                break;
            case 'w':
                arguments.width_text = optarg;
                break;
            case kOverlay:
                settings.overlay = true;
                break;
            case kRandomize:
                settings.randomize = true;
                break;
            case 'r':
                settings.subdirs = true;
                break;
            case kIncludeOdd:
                settings.include_odd_proportions = true;
                break;
            case kNoMaps:
                settings.write_document_maps = false;
                break;
            case 'j':
                arguments.jobs_text = optarg;
                break;
            case 'q':
                arguments.quiet = true;
                break;
            case 'h':
                arguments.help = true;
                break;
            case kVersion:
                arguments.version = true;
                break;
            case kCaption:
                settings.caption_template = optarg;
                settings.overlay = true;
                break;
            case kCaptionColor:
                settings.caption_color = optarg;
                break;
            case kCaptionSize:
                arguments.caption_size_text = optarg;
                break;
            case kCaptionPosition:
                arguments.caption_position_text = optarg;
                break;
            case kCaptionBand:
                settings.caption_band = true;
                break;
            case kCaptionFit:
                arguments.caption_fit_text = optarg;
                break;
            case kPaper:
            case kPortrait:
            case kLandscape:
            case kDpi:
            case kMargin:
            case kFormat:
            case kIndex:
            case kHeader:
            case kFooter:
                if (std::optional<std::string> error = parse_print_option(code, arguments))
                    return error;
                break;
            case kOrder:
                if (auto error = read_choice<PictureOrder>("--order", optarg,
                                                           {{"name", PictureOrder::name},
                                                            {"natural", PictureOrder::natural},
                                                            {"date", PictureOrder::date}},
                                                           settings.order))
                    return error;
                break;
            case kReverse:
                settings.reverse_order = true;
                break;
            case kSeed:
                arguments.seed_text = optarg;
                break;
            case kPerFolder:
                settings.per_folder = true;
                break;
            case kFormats:
                if (auto error = read_choice<PictureFormats>(
                        "--formats", optarg,
                        {{"jpeg", PictureFormats::jpeg}, {"all", PictureFormats::all}},
                        settings.formats))
                    return error;
                break;
            case kKeepPairs:
                settings.keep_pairs = true;
                break;
            case kFit:
                if (auto error = read_choice<TileFit>("--fit", optarg,
                                                      {{"stretch", TileFit::stretch},
                                                       {"whole", TileFit::whole},
                                                       {"fill", TileFit::fill}},
                                                      settings.fit))
                    return error;
                break;
            case kColumns:
                arguments.columns_text = optarg;
                break;
            case kNoCache:
                settings.use_tile_cache = false;
                break;
            case kCacheSize:
                arguments.cache_size_text = optarg;
                break;
            case ':':
                return "option " + option_name(argv[optind - 1]) + " needs a value";
            default:
                return "unknown option " + (optopt != 0 ? std::string("-") + char(optopt)
                                                        : std::string(argv[optind - 1]));
        }
    }
    for (int i = optind; i < argc; ++i) arguments.positional.emplace_back(argv[i]);
    if (arguments.help || arguments.version) return std::nullopt;
    if (arguments.positional.size() != 2)
        return std::string("expected INPUT_DIR and OUTPUT_DIR, got ") +
               std::to_string(arguments.positional.size()) + " arguments";
    settings.input_directory = arguments.positional[0];
    settings.output_directory = arguments.positional[1];
    return std::nullopt;
}

// Reads the caption options' words and number into the settings; the settings' own check
// tells what is wrong with the template, the colour and the size.
void check_caption(Arguments& arguments, std::vector<std::string>& failures) {
    RunSettings& settings = arguments.settings;
    if (!arguments.caption_size_text.empty()) {
        // Anything but a plain decimal number gets the size's own complaint, as NaN.
        const std::string& text = arguments.caption_size_text;
        double points = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), points,
                                            std::chars_format::fixed);
        bool number = error == std::errc() && end == text.data() + text.size();
        settings.caption_size = number ? points : std::numeric_limits<double>::quiet_NaN();
    }
    if (!arguments.caption_position_text.empty()) {
        if (auto position = parse_caption_position(arguments.caption_position_text))
            settings.caption_position = *position;
        else
            failures.emplace_back(
                "Invalid caption position: use bottom, bottom-left, top or top-left...");
    }
    if (!arguments.caption_fit_text.empty()) {
        if (auto fit = parse_caption_fit(arguments.caption_fit_text))
            settings.caption_fit = *fit;
        else
            failures.emplace_back("Invalid caption fit: use cut, shrink or ellipsis...");
    }
}

// The desktop program's Start checks, with its texts; every failing check is told.
std::vector<std::string> check(Arguments& arguments) {
    std::vector<std::string> failures;
    RunSettings& settings = arguments.settings;
    std::error_code error;
    namespace fs = std::filesystem;
    if (settings.input_directory.empty() || !fs::exists(settings.input_directory, error))
        failures.emplace_back("Invalid input directory...");
    // The output folder is told in its place but made only once everything else checks out.
    const std::size_t output_place = failures.size();
    // Which photographs, in what order, and how each fills its tile.
    if (arguments.seed_text) {
        if (std::optional<std::uint64_t> seed = parse_unsigned_whole_number(*arguments.seed_text))
            settings.shuffle_seed = *seed;
        else
            failures.emplace_back(kInvalidSeed);
    }
    if (arguments.columns_text) {
        std::optional<std::int64_t> columns = parse_whole_number(*arguments.columns_text);
        if (columns && *columns >= 1)
            settings.columns = *columns;
        else
            failures.emplace_back("Invalid number of columns: use a whole number from 1 up");
    }
    if (arguments.cache_size_text) {
        if (std::optional<std::uint64_t> size = parse_byte_size(*arguments.cache_size_text))
            settings.tile_cache_limit = *size;
        else
            failures.emplace_back("Invalid cache size \"" + *arguments.cache_size_text +
                                  "\": use a number of bytes, or one with K, M or G such as "
                                  "500M or 2G");
    }

    const std::size_t before_numbers = failures.size();
    if (auto border = parse_whole_number(arguments.border_text))
        settings.border_thickness = *border;
    else
        failures.emplace_back("Invalid value for border size...");
    if (auto width = parse_whole_number(arguments.width_text))
        settings.picture_width = *width;
    else
        failures.emplace_back("Invalid value for picture width...");
    bool numbers_read = failures.size() == before_numbers;
    check_caption(arguments, failures);
    bool dpi_read = true;
    if (auto dpi = parse_whole_number(arguments.dpi_text)) {
        settings.dpi = *dpi;
    } else {
        failures.emplace_back("Invalid value for dpi...");
        dpi_read = false;
    }
    // The settings that would keep every photograph off the page; the numbers only once both
    // read as numbers.
    for (SettingsProblem& problem : settings_problems(settings)) {
        bool about_numbers = problem.setting == Setting::border_thickness ||
                             problem.setting == Setting::picture_width;
        if (!dpi_read && (about_numbers || problem.setting == Setting::dpi ||
                          problem.setting == Setting::margin))
            continue;
        if (numbers_read || !about_numbers) failures.push_back(std::move(problem.message));
    }
    std::optional<std::int64_t> jobs = parse_whole_number(arguments.jobs_text);
    if (jobs && *jobs >= 0 && *jobs <= 256)
        arguments.jobs = static_cast<int>(*jobs);
    else
        failures.emplace_back("Invalid number of jobs: use 1 to 256, or 0 for one per core");
    const std::string& output = settings.output_directory;
    const bool output_ok =
        !output.empty() && (fs::exists(output, error) ||
                            (failures.empty() ? make_folder(output) : could_make_folder(output)));
    if (!output_ok)
        failures.insert(failures.begin() + static_cast<std::ptrdiff_t>(output_place),
                        "Invalid output directory...");
    return failures;
}

}  // namespace

int cli_main(int argc, char** argv, CliStreams streams) {
    Arguments arguments;
    if (std::optional<std::string> usage_error = parse(argc, argv, arguments)) {
        streams.err << "mosavo-cli: " << *usage_error << "\n\n" << kUsage;
        return 2;
    }
    if (arguments.help) {
        streams.out << kUsage;
        return 0;
    }
    if (arguments.version) {
        streams.out << "mosavo-cli " << MOSAVO_VERSION << '\n';
        return 0;
    }
    const std::vector<std::filesystem::path> made_folders =
        missing_folders(arguments.settings.output_directory);
    std::vector<std::string> failures = check(arguments);
    if (!failures.empty()) {
        for (const std::string& failure : failures)
            streams.err << "mosavo-cli: " << failure << '\n';
        return 2;
    }

    CliReporter reporter(streams.out, streams.err, arguments.quiet, streams.err_is_terminal,
                         streams.interrupted);
    RunSettings& settings = arguments.settings;
    const RunSettings defaults;
    if (settings.output_filename.empty()) {
        settings.output_filename = defaults.output_filename;
        reporter.write("No output filename specified, using \"mosavo\".");
    }
    if (settings.border_color.empty()) {
        settings.border_color = defaults.border_color;
        reporter.write("No border color specified, using red.");
    }
    RunEnvironment environment = RunEnvironment::headless();
    environment.jobs = arguments.jobs;
    environment.stops_without_photographs = true;
    environment.subdirs_setting = "--subdirs";
    environment.all_formats_setting = "--formats all";
    if (streams.set_interrupt_note) streams.set_interrupt_note(stopped_line(settings));
    bool complete = make_mosavo(settings, reporter, environment);
    if (streams.set_interrupt_note) streams.set_interrupt_note("");
    if (!reporter.finished()) streams.err << stopped_line(settings) << '\n';
    // A run that wrote nothing leaves no output folder that it made.
    if (!complete) remove_empty_folders(made_folders);
    return complete && reporter.finished() ? 0 : 1;
}

}  // namespace mosavo
