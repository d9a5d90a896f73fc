/*
 * Holds the single table that ties each command-line option to its settings-file key, its --help
 * text, its dialog field and the RunSettings member it sets, and reads and writes settings through
 * it. A row's field is a variant: a pointer to a member of one of several types, a ChoiceField
 * that maps a place in a word list to a value, or nothing for options that are only checked.
 * option_text and read_option_text dispatch on that variant, option_row finds a row by its long
 * name, and option_help prints the rows' help in three sections. The table is built on the first
 * call to rows() and is const from then on.
 */
#include "run/option_table.h"

#include <array>
#include <limits>

#include "core/border_color.h"
#include "core/number_text.h"
#include "core/overloaded.h"
#include "core/translation.h"
#include "core/whole_number.h"
#include "pages/paper.h"
#include "run/option_words.h"
#include "run/run_check.h"

namespace mosavo {

namespace {

// A choice field read and written through the places of its words.
template <auto Member, const auto& Words>
ChoiceField choice() {
    // Computed at compile time and static for each instantiation, so the span handed to
    // ChoiceField refers to storage that lasts the whole program.
    static constexpr auto names = [] {
        // The length comes from the type of Words, so names has exactly one entry for each pair of
        // the word list.
        std::array<std::string_view, std::tuple_size_v<std::remove_cvref_t<decltype(Words)>>> all{};
        // Each pair holds the word first and the value second; only the words go into names.
        for (std::size_t n = 0; n < all.size(); ++n) all[n] = Words[n].first;
        return all;
    }();
    // The setter indexes Words without a bounds check, so the place must be below the list's size;
    // read_option_text passes only a place where it found the word.
    return {names,
            [](const RunSettings& run) {
                // The getter gives the place of the first pair whose value equals the member. A
                // value found nowhere gives place 0, so option_text then writes the list's first
                // word.
                for (std::size_t n = 0; n < Words.size(); ++n)
                    if (Words[n].second == run.*Member) return n;
                return std::size_t(0);
            },
            [](RunSettings& run, std::size_t place) { run.*Member = Words[place].second; }};
}

// The one word the index option takes. A bool row is switched only by a text equal to one of its
// words.
constexpr std::string_view kCsvWords[] = {"csv"};

// What the dialog's lists say for the words of the choices, in the words' order.
constexpr std::string_view kPictureOrderLabels[] = {
    N_("By name (IMG_10 before IMG_2)"), N_("By name, numbers as numbers (IMG_2 before IMG_10)"),
    N_("By date taken")};
constexpr std::string_view kPictureFormatsLabels[] = {
    N_("JPEG only"), N_("Every format (PNG, TIFF, WebP, HEIF, camera raw)")};
constexpr std::string_view kTileFitLabels[] = {
    N_("Stretched to the tile"), N_("Whole, inside the tile"), N_("Filling the tile, cropped")};
constexpr std::string_view kSheetLayoutLabels[] = {N_("A grid of equal tiles"),
                                                   N_("Justified rows, photographs upright")};
constexpr std::string_view kCaptionPositionLabels[] = {N_("Bottom, centred"), N_("Bottom left"),
                                                       N_("Top, centred"), N_("Top left")};
constexpr std::string_view kCaptionFitLabels[] = {N_("Cut off at the tile's edges"),
                                                  N_("Drawn smaller"),
                                                  N_("Shortened in the middle with \u2026")};
constexpr std::string_view kOrientationLabels[] = {N_("Landscape"), N_("Portrait")};
constexpr std::string_view kSheetFormatLabels[] = {
    N_("JPEG, a file per sheet"), N_("PDF, one file of all sheets"), N_("JPEG and PDF")};

// A width given as pixels (a whole number) or as a length with its unit; an empty text
// clears the length.
bool read_width(const OptionRow& row, std::string_view text, std::string RunSettings::*length,
                RunSettings& run) {
    // A whole number is taken as pixels: "300" sets the pixel field to 300 and empties the length,
    // so no length is left beside it.
    if (std::optional<std::int64_t> pixels = parse_whole_number(text)) {
        run.*row.pixels_field = *pixels;
        (run.*length).clear();
        return true;
    }
    const std::string given(text);
    // Otherwise a non-empty text must parse as a length, such as "42mm"; it is then stored as
    // typed, and the pixel field keeps its value. Text that is neither leaves both unchanged and
    // gives false. Empty text clears the length.
    if (!given.empty() && !parse_length(given)) return false;
    run.*length = given;
    return true;
}

// The upper bound for rows that have a lowest value but no real highest, such as columns, which
// takes 1 and up. Leaving highest at or below lowest would not work here, because in_range then
// switches the check off altogether.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

using S = RunSettings;
using Section = OptionSection;
using Page = DialogPage;

// The help lines are kept as --help prints them; a row printed with the one before has none.
// Within each section the rows with a key are in the order of the settings file, which holds
// the print options first, then the captions, then the rest. Laid out by hand, one block to a
// row, so that each help line reads as it prints.
// clang-format off
const std::vector<OptionRow>& rows() {
    // A function-local static, so the table is built on the first call and never before, and the
    // language guards its construction against concurrent first calls. Rows refer to this file's
    // label and word arrays by span; those arrays are namespace-scope constants, so the spans stay
    // valid. The order of the rows is also the order of --help within a section and the order in
    // which option_row searches. Rows with no field, such as jobs, quiet, help and version, store
    // nothing through read_option_text. landscape shares portrait's field with switch_value false
    // and has no help of its own.
    static const std::vector<OptionRow> table = {
        {.name = "name", .short_name = 'n', .takes_value = true,
         // TRANSLATORS: a line of --help. Keep the option as it is and start the description at
         // the 23rd column; a line holds at most 80 characters; keep the final newline.
         .help = N_("  -n, --name NAME     first part of the page file names (default: mosavo)\n"),
         .field = &S::output_filename},
        {.name = "color", .short_name = 'c', .takes_value = true,
         .help = N_("  -c, --color COLOR   border colour: red, blue, yellow, green, black, white, purple,\n"
                 "                      brown, or \"(R, G, B)\" with numbers from 0 to 255 (default: red)\n"),
         .field = &S::border_color, .suggestions = border_color_names()},
        {.name = "border", .short_name = 'b', .takes_value = true,
         .help = N_("  -b, --border PX     border thickness in pixels (default: 5)\n"),
         .field = &S::border_thickness, .refusal = N_("Invalid value for border size...")},
        {.name = "width", .short_name = 'w', .takes_value = true, .key = "picture_width_length",
         .help = N_("  -w, --width PX      picture width in pixels (default: 250), or a length such as\n"
                    "                      42mm, 4.2cm or 1.65in, made into pixels at the dpi\n"),
         .field = &S::tile_length, .pixels_field = &S::tile_width,
         .refusal = N_("Invalid value for picture width..."), .redraws_tiles = true,
         .page = Page::paper, .label = N_("Picture width:"),
         .note = N_("such as 42mm, 4.2cm or 1.65in; empty for the form's pixels")},
        {.name = "overlay",
         .help = N_("      --overlay       print each photograph's file name on its tile\n"),
         .field = &S::overlay, .redraws_tiles = true},
        {.name = "randomize",
         .help = N_("      --randomize     place the photographs in a random order\n"),
         .field = &S::randomize, .redraws_tiles = true},
        {.name = "subdirs", .short_name = 'r',
         .help = N_("  -r, --subdirs       include the photographs of subfolders\n"),
         .field = &S::subdirs, .redraws_tiles = true},
        {.name = "include-odd",
         .help = N_("      --include-odd   keep photographs whose proportions are far from 4:3 and 3:2\n"),
         .field = &S::include_odd_proportions, .redraws_tiles = true},
        {.name = "no-maps",
         .help = N_("      --no-maps       write no document maps\n"),
         .field = &S::write_document_maps, .switch_value = false},
        {.name = "order", .takes_value = true, .key = "order",
         .help = N_("      --order ORDER   name (default: byte order of the names), natural (IMG_2 before\n"
                 "                      IMG_10, letters in any case) or date (capture time, else the\n"
                 "                      file's time)\n"),
         .field = choice<&S::order, photograph_order_words>(), .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Order:"), .labels = kPictureOrderLabels},
        {.name = "reverse", .key = "reverse_order",
         .help = N_("      --reverse       place the photographs in the opposite order\n"),
         .field = &S::reverse_order, .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Reverse the order")},
        {.name = "seed", .takes_value = true, .key = "seed",
         .help = N_("      --seed N        with --randomize: shuffle the same way as the run that logged\n"
                 "                      \"Shuffled with seed N\"\n"),
         .field = &S::shuffle_seed, .refusal = kInvalidSeed, .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Shuffle seed:"),
         .note = N_("with Randomize; empty for a new order each run")},
        {.name = "per-folder", .key = "per_folder",
         .help = N_("      --per-folder    with --subdirs: start a new page at each folder\n"),
         .field = &S::per_folder, .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Start a new sheet at each folder (with subdirectories)")},
        {.name = "formats", .takes_value = true, .key = "formats",
         .help = N_("      --formats SET   jpeg (default: names holding .jpg or .jpeg) or all (also PNG,\n"
                 "                      TIFF, WebP, HEIC/AVIF, JPEG XL, GIF and camera raw files)\n"),
         .field = choice<&S::formats, photograph_formats_words>(), .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Formats:"), .labels = kPictureFormatsLabels},
        {.name = "keep-pairs", .key = "keep_pairs",
         .help = N_("      --keep-pairs    with --formats all: show a raw file and the JPEG of the same\n"
                 "                      name beside it both (default: the JPEG only)\n"),
         .field = &S::keep_pairs, .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Show both a raw file and the JPEG of the same name")},
        {.name = "fit", .takes_value = true, .key = "fit",
         .help = N_("      --fit FIT       stretch (default: resize to the tile), whole (all of the\n"
                 "                      photograph inside the tile) or fill (crop it to fill the tile)\n"),
         .field = choice<&S::fit, tile_fit_words>(), .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Photographs are:"), .labels = kTileFitLabels},
        {.name = "columns", .takes_value = true, .key = "columns",
         .help = N_("      --columns N     the widest picture width that puts N photographs in each row\n"),
         .field = &S::columns, .lowest = 1, .highest = kNoLimit,
         .refusal = N_("Invalid number of columns: use a whole number from 1 up"),
         .page = Page::photographs, .label = N_("Columns:"), .note = N_("0 for as many as the width allows"),
         .spin_lowest = 0, .spin_highest = 1000},
        {.name = "layout", .takes_value = true, .key = "layout",
         .help = N_("      --layout KIND   grid (default: equal tiles) or justified (rows as wide as the\n"
                 "                      sheet, every photograph upright in its own proportions)\n"),
         .field = choice<&S::layout, sheet_layout_words>(), .redraws_tiles = true,
         .page = Page::photographs, .label = N_("Layout:"), .labels = kSheetLayoutLabels},
        {.name = "min-rating", .takes_value = true, .key = "min_rating",
         .help = N_("      --min-rating N  leave out photographs rated below N stars (0 to 5) and rejected\n"
                    "                      ones, as their XMP or its sidecar says\n"),
         .field = &S::min_rating, .lowest = 0, .highest = 5,
         .refusal = N_("Invalid minimum rating: use a whole number from 0 to 5"),
         .redraws_tiles = true, .page = Page::photographs, .label = N_("Lowest rating:"),
         .note = N_("stars; -1 for all, 0 leaves out rejected"),
         .spin_lowest = -1, .spin_highest = 5},
        {.name = "label", .takes_value = true, .key = "labels",
         .help = N_("      --label NAME[,NAME]  leave out photographs without one of these colour\n"
                    "                      labels (Red, Yellow, Green, Blue, Purple, ...)\n"),
         .field = &S::labels, .redraws_tiles = true, .page = Page::photographs,
         .label = N_("Colour labels:"), .note = N_("such as Red,Green; empty for all")},
        {.name = "keyword", .takes_value = true, .key = "keyword",
         .help = N_("      --keyword WORD  leave out photographs without this keyword\n"),
         .field = &S::keyword, .redraws_tiles = true, .page = Page::photographs,
         .label = N_("Keyword:"), .note = N_("empty for all")},
        {.name = "label-marks", .key = "label_marks",
         .help = N_("      --label-marks   draw the colour label of each photograph as a bar along the\n"
                    "                      left edge of its tile\n"),
         .field = &S::label_marks, .page = Page::photographs,
         .label = N_("Show colour labels as a bar beside the tile")},
        {.name = "jobs", .short_name = 'j', .takes_value = true,
         .help = N_("  -j, --jobs N        threads that prepare photographs (default: one per core)\n"),
         .lowest = 0, .highest = 256,
         .refusal = N_("Invalid number of jobs: use 1 to 256, or 0 for one per core")},
        {.name = "no-cache", .key = "tile_cache",
         .help = N_("      --no-cache      neither read nor keep decoded photographs in the cache\n"
                 "                      ($XDG_CACHE_HOME/mosavo, else ~/.cache/mosavo)\n"),
         .field = &S::use_tile_cache, .switch_value = false,
         .page = Page::photographs, .label = N_("Keep decoded photographs in a cache for faster runs")},
        {.name = "cache-size", .takes_value = true,
         .help = N_("      --cache-size SIZE  the most the cache may hold: bytes, or a number with K, M,\n"
                 "                      G or T, such as 500M or 2G (default: 1G)\n"),
         .field = &S::tile_cache_limit,
         // TRANSLATORS: {} stands for the value as it was typed; keep it.
         .refusal = N_("Invalid cache size \"{}\": use a number of bytes, or one with K, M, G or T "
                    "such as 500M or 2G")},
        {.name = "quiet", .short_name = 'q',
         .help = N_("  -q, --quiet         print no log and no progress bar; errors still go to stderr\n")},
        {.name = "help", .short_name = 'h',
         .help = N_("  -h, --help          show this help\n")},
        {.name = "version",
         .help = N_("      --version       show the version\n")},

        {.name = "caption", .takes_value = true, .key = "caption_template",
         .help = N_("      --caption TEMPLATE  what each tile says (turns captions on); placeholders:\n"
                 "                      {caption} (the file name as --overlay shows it, the default),\n"
                 "                      {name}, {stem}, {relpath}, {n}, {date}, {time}, {camera}, {lens},\n"
                 "                      {exposure}, {size}, {code} (its sheet and place, as 3-17),\n"
                 "                      {rating} (stars), {label}, {keywords};\n"
                 "                      {{ and }} for braces, \\n for a second line.\n"
                 "                      The text around a field the photograph lacks is left out.\n"),
         .section = Section::caption, .field = &S::caption_template, .also_on = &S::overlay,
         .redraws_tiles = true, .page = Page::caption, .label = N_("Caption:")},
        {.name = "caption-color", .takes_value = true, .key = "caption_color",
         .help = N_("      --caption-color COLOR  as --color (default: red)\n"),
         .section = Section::caption, .field = &S::caption_color,
         .suggestions = border_color_names(), .redraws_tiles = true,
         .page = Page::caption, .label = N_("Color:"), .note = N_("a name or (R, G, B)")},
        {.name = "caption-size", .takes_value = true, .key = "caption_size",
         .help = N_("      --caption-size PT      font size in points (default, or 0: a tenth of the width)\n"),
         .section = Section::caption, .field = &S::caption_size, .redraws_tiles = true,
         .page = Page::caption, .label = N_("Size:"), .note = N_("points; 0 for a tenth of the width"),
         .spin_lowest = 0, .spin_highest = 500, .spin_step = 0.5},
        {.name = "caption-position", .takes_value = true, .key = "caption_position",
         .help = N_("      --caption-position bottom|bottom-left|top|top-left  (default: bottom)\n"),
         .section = Section::caption,
         .field = choice<&S::caption_position, caption_position_words>(),
         .word_refusal = WordRefusal::check,
         .refusal = N_("Invalid caption position: use bottom, bottom-left, top or top-left..."),
         .redraws_tiles = true, .page = Page::caption, .label = N_("Position:"),
         .labels = kCaptionPositionLabels},
        {.name = "caption-band", .key = "caption_band",
         .help = N_("      --caption-band         a translucent band behind the text\n"),
         .section = Section::caption, .field = &S::caption_band, .redraws_tiles = true,
         .page = Page::caption, .label = N_("A translucent band behind the text")},
        {.name = "caption-fit", .takes_value = true, .key = "caption_fit",
         .help = N_("      --caption-fit cut|shrink|ellipsis  for a line wider than the tile (default: cut)\n"),
         .section = Section::caption, .field = choice<&S::caption_fit, caption_fit_words>(),
         .word_refusal = WordRefusal::check,
         .refusal = N_("Invalid caption fit: use cut, shrink or ellipsis..."),
         .redraws_tiles = true, .page = Page::caption, .label = N_("A long caption is:"),
         .labels = kCaptionFitLabels},
        {.name = "date-format", .takes_value = true, .key = "date_format",
         .help = N_("      --date-format PATTERN  how {date} in captions and {date}, {first}, {last} in\n"
                 "                      headers write a day: an strftime pattern such as %d.%m.%Y\n"
                 "                      (default: %Y-%m-%d)\n"),
         .section = Section::caption, .field = &S::date_format, .redraws_tiles = true,
         .page = Page::caption, .label = N_("Date format:"), .note = N_("such as %Y-%m-%d or %d %B %Y")},

        {.name = "paper", .takes_value = true, .key = "paper",
         .help = N_("      --paper NAME    letter, legal, tabloid, a5, a4, a3, or a size such as\n"
                    "                      210x297mm, 13x18cm or 8.5x11in (default: letter)\n"),
         .section = Section::print, .field = &S::paper, .suggestions = paper_names(),
         .page = Page::paper, .label = N_("Paper:"), .note = N_("or a size such as 210x297mm"),
         .control = DialogControl::field_with_suggestions},
        {.name = "portrait", .key = "portrait",
         .help = N_("      --portrait, --landscape\n"
                 "                      how the paper lies (default: landscape)\n"),
         .section = Section::print, .field = &S::portrait,
         .page = Page::paper, .label = N_("Orientation:"),
         .control = DialogControl::list, .labels = kOrientationLabels},
        {.name = "landscape",
         .section = Section::print, .field = &S::portrait, .switch_value = false},
        {.name = "dpi", .takes_value = true, .key = "dpi",
         .help = N_("      --dpi N         dots per inch, 72 to 1200 (default: 300)\n"),
         .section = Section::print, .field = &S::dpi, .refusal = N_("Invalid value for dpi..."),
         .page = Page::paper, .label = N_("Resolution:"), .note = N_("dots per inch"),
         .spin_lowest = kLowestDpi, .spin_highest = kHighestDpi},
        {.name = "margin", .takes_value = true, .key = "margin",
         .help = N_("      --margin LENGTH margin on every side, such as 10mm, 1cm or 0.5in (default: 0)\n"),
         .section = Section::print, .field = &S::margin,
         .page = Page::paper, .label = N_("Margin:"), .note = N_("such as 10mm, 1cm or 0.5in")},
        {.name = "format", .takes_value = true, .key = "sheet_format",
         .help = N_("      --format FORMAT jpeg (a file per sheet), pdf (one NAME.pdf) or both\n"
                 "                      (default: jpeg)\n"),
         .section = Section::print, .field = choice<&S::sheet_format, sheet_format_words>(),
         .word_refusal = WordRefusal::takes, .page = Page::paper, .label = N_("Output:"),
         .labels = kSheetFormatLabels},
        {.name = "quality", .takes_value = true, .key = "quality",
         .help = N_("      --quality N     JPEG quality of the sheets, 1 to 100 (default: 95); less\n"
                 "                      makes smaller files\n"),
         .section = Section::print, .field = &S::quality,
         .lowest = kLowestQuality, .highest = kHighestQuality, .refusal = kInvalidQuality,
         .page = Page::paper, .label = N_("JPEG quality:"), .note = N_("1 to 100; less makes smaller files")},
        {.name = "index", .takes_value = true, .key = "csv_index",
         .help = N_("      --index csv     write NAME.csv: every photograph, its sheet and what became of it\n"),
         .section = Section::print, .field = &S::write_csv_index, .words = kCsvWords,
         .word_refusal = WordRefusal::takes,
         .page = Page::paper, .label = N_("Also write a CSV index of every photograph")},
        {.name = "header", .takes_value = true, .key = "header",
         .help = N_("      --header TEXT, --footer TEXT\n"
                 "                      a line above or below the tiles of every sheet; {folder}, {path},\n"
                 "                      {page}, {date}, {first}, {last}, {count}; {{ and }} for braces\n"),
         .section = Section::print, .field = &S::header, .page = Page::heading, .label = N_("Header:")},
        {.name = "footer", .takes_value = true, .key = "footer",
         .section = Section::print, .field = &S::footer, .page = Page::heading, .label = N_("Footer:")},
    };
    // A reference to the const static is returned, so the spans and pointers that option_table and
    // option_row give out stay valid for the whole program.
    return table;
}
// clang-format on

}  // namespace

// The span covers every row in table order, all sections included.
std::span<const OptionRow> option_table() {
    return rows();
}

// A linear scan by long name only, so a short name such as "n", or any unknown name, gives
// nullptr. The long names in the table are distinct, so "portrait" and "landscape" each find their
// own row even though they share a field.
const OptionRow* option_row(std::string_view name) {
    for (const OptionRow& row : rows())
        if (row.name == name) return &row;
    return nullptr;
}

// Choice rows answer with the names built from their word list. Every other row answers with its
// own words, such as the single "csv" of the index row, or with an empty span when it has none.
std::span<const std::string_view> option_words(const OptionRow& row) {
    if (const auto* field = std::get_if<ChoiceField>(&row.field)) return field->words;
    return row.words;
}

// Each field kind gets its own text: a row without a field gives an empty string, a bool gives "1"
// or "0", an unset optional gives an empty string, a double gives what decimal_text writes, and a
// string gives itself. A choice gives the word at the place its getter finds, so a value missing
// from its list writes the list's first word.
std::string option_text(const OptionRow& row, const RunSettings& run) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::string(); },
            [&](bool RunSettings::*field) { return std::string(run.*field ? "1" : "0"); },
            [&](std::int64_t RunSettings::*field) { return std::to_string(run.*field); },
            [&](std::uint64_t RunSettings::*field) { return std::to_string(run.*field); },
            [&](std::optional<std::uint64_t> RunSettings::*field) {
                return run.*field ? std::to_string(*(run.*field)) : std::string();
            },
            [&](double RunSettings::*field) { return decimal_text(run.*field); },
            [&](std::string RunSettings::*field) { return run.*field; },
            [&](const ChoiceField& field) { return std::string(field.words[field.get(run)]); },
        },
        row.field);
}

// Gives true when the text was taken. On any refusal the settings stay exactly as they were,
// because every branch stores only after its text has parsed and checked out.
bool read_option_text(const OptionRow& row, std::string_view text, RunSettings& run) {
    // A row whose lowest is not below its highest accepts any whole number. Otherwise both ends
    // are included: with 0 and 5, "5" passes and "6" is refused.
    auto in_range = [&](std::int64_t number) {
        return row.lowest >= row.highest || (number >= row.lowest && number <= row.highest);
    };
    return std::visit(Overloaded{
                          [&](std::monostate) {
                              // Rows without a field only have their text checked: for jobs, "0"
                              // to "256" pass, and nothing is stored.
                              std::optional<std::int64_t> number = parse_whole_number(text);
                              return number && in_range(*number);
                          },
                          [&](bool RunSettings::*field) {
                              // The text does not give the value. It must equal one of the row's
                              // words, and the field then takes the row's switch_value. A row with
                              // no words refuses every text.
                              for (std::string_view word : row.words)
                                  if (word == text) {
                                      run.*field = row.switch_value;
                                      return true;
                                  }
                              return false;
                          },
                          [&](std::int64_t RunSettings::*field) {
                              std::optional<std::int64_t> number = parse_whole_number(text);
                              // The text is parsed and range-checked before anything is stored:
                              // "6" for min-rating fails its range of 0 to 5, and the field keeps
                              // its old value.
                              if (!number || !in_range(*number)) return false;
                              run.*field = *number;
                              return true;
                          },
                          [&](std::uint64_t RunSettings::*field) {
                              // The one field of this kind is a size in bytes.
                              std::optional<std::uint64_t> bytes = parse_byte_size(text);
                              // A text that parse_byte_size refuses leaves the field as it was. No
                              // range is checked for this kind.
                              if (bytes) run.*field = *bytes;
                              return bytes.has_value();
                          },
                          [&](std::optional<std::uint64_t> RunSettings::*field) {
                              std::optional<std::uint64_t> number =
                                  parse_unsigned_whole_number(text);
                              // A refused text keeps the previous value, set or unset; a taken one
                              // leaves the optional set.
                              if (number) run.*field = number;
                              return number.has_value();
                          },
                          [&](double RunSettings::*field) {
                              // No range check here, since lowest and highest are applied only to
                              // whole-number rows.
                              std::optional<double> number = read_decimal(text);
                              if (number) run.*field = *number;
                              return number.has_value();
                          },
                          [&](std::string RunSettings::*field) {
                              // A plain string field takes any text, so colour, paper, template
                              // and header texts are not checked here. Only rows that carry a
                              // pixels_field go through read_width, and only those can be refused.
                              if (row.pixels_field) return read_width(row, text, field, run);
                              run.*field = std::string(text);
                              return true;
                          },
                          [&](const ChoiceField& field) {
                              // Words are compared exactly, with no change of case. The place
                              // found is what set stores through the choice's own value list, and
                              // an unknown word gives false.
                              for (std::size_t place = 0; place < field.words.size(); ++place)
                                  if (field.words[place] == text) {
                                      field.set(run, place);
                                      return true;
                                  }
                              return false;
                          },
                      },
                      row.field);
}

std::string option_help() {
    // The usage text is translated as a whole, so each translation keeps its own line breaks.
    std::string help =
        tr("usage: mosavo-cli [OPTIONS] INPUT_DIR OUTPUT_DIR\n"
           "\n"
           "Lays the photographs of INPUT_DIR out as contact sheets of 3300 x 2550 pixels\n"
           "(US Letter at 300 dpi) and writes them into OUTPUT_DIR as NAME1.jpg, NAME2.jpg, ...\n"
           "each with a document map NAME1.txt, ... listing the photographs row by row.\n");
    // TRANSLATORS: the headings of the sections of --help, each followed by a colon.
    constexpr std::array<const char*, 3> headings = {N_("options"), N_("caption options"),
                                                     N_("paper and print output")};
    for (std::size_t section = 0; section < headings.size(); ++section) {
        // A row is printed under heading n when its section's value is n. Rows with empty help,
        // such as landscape and footer, are skipped, because the row before them prints a help
        // line that covers both.
        help += "\n" + tr(headings[section]) + ":\n";
        for (const OptionRow& row : rows())
            if (static_cast<std::size_t>(row.section) == section && !row.help.empty())
                help += tr(row.help.data());
    }
    // Closes with the exit statuses, after the last section.
    help += tr(
        "\n"
        "Exit status: 0 when the run finished (photographs that failed are in the log),\n"
        "1 when it could not finish, 2 for a usage error or a setting that does not check out.\n");
    return help;
}

}  // namespace mosavo
