/*
 * Runs the "picks" subcommand. It parses options, reads the index, turns each code into a
 * photograph path, then plans the copies and sidecar texts. Every problem from every code, copy
 * and sidecar is gathered before anything is written. If there is any problem, all of them are
 * printed and the command ends with status 2 without writing anything. Otherwise the paths are
 * printed in the order the codes were given, the copies are made and the sidecars are replaced. A
 * write failure at that stage gives status 1.
 */
#include "cli/picks.h"

#include <getopt.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/pick_copies.h"
#include "cli/pick_index.h"
#include "cli/xmp_sidecar.h"
#include "core/run_error.h"
#include "core/translation.h"
#include "core/whole_number.h"

namespace mosavo {

namespace {

// TRANSLATORS: the help of "mosavo-cli picks". Keep the options as they are and start their
// descriptions at the 23rd column; a line holds at most 80 characters.
constexpr const char* kPicksHelp = N_(
    "usage: mosavo-cli picks [OPTIONS] INDEX.csv CODE...\n"
    "Prints the path of the photograph of each code (such as 3-17) in a run's CSV index, one a\n"
    "line, in the order given. A code may also be written 3.17 or 3/17.\n"
    "\n"
    "      --copy-to DIR   copy the photographs into DIR (made when missing); a different file\n"
    "                      of the same name there stops the whole command\n"
    "      --rate N        write the rating N (0 to 5 stars, -1 rejected) into each photograph's\n"
    "                      XMP sidecar\n"
    "      --label NAME    write the colour label NAME (such as Red) into each photograph's XMP\n"
    "                      sidecar; an empty NAME takes the label away\n"
    "  -h, --help          show this help\n"
    "\n"
    "The sidecar of IMG_1.JPG is IMG_1.JPG.xmp where that exists, else IMG_1.xmp, made when\n"
    "missing; it keeps every other tag. The photographs themselves are never written.\n");

// This is filled in by parse_picks. An absent copy_to means no copying, and absent marks are left
// unwritten.
struct PickRequest {
    std::optional<std::string> copy_to;
    PhotographMarks marks;
    bool help = false;
    std::string index;
    std::vector<std::string> codes;
};

// Returns the usage error, if any.
std::optional<std::string> parse_picks(int argc, char** argv, PickRequest& request) {
    // Long-only options start at 256, so they cannot collide with 'h', ':' or any other character
    // code that getopt_long returns.
    enum { kCopyTo = 256, kRate, kLabel };
    static const option kOptions[] = {{"copy-to", required_argument, nullptr, kCopyTo},
                                      {"rate", required_argument, nullptr, kRate},
                                      {"label", required_argument, nullptr, kLabel},
                                      {"help", no_argument, nullptr, 'h'},
                                      {nullptr, 0, nullptr, 0}};
    optind = 0;  // getopt keeps state between calls; start afresh every time
    // getopt's own messages are silenced. The leading ':' in the short-option string makes a
    // missing value return ':' instead of '?', so the two errors get different messages.
    opterr = 0;
    int code;
    while ((code = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1) {
        if (code == kCopyTo) {
            request.copy_to = optarg;
        } else if (code == kRate) {
            const std::optional<std::int64_t> rating = parse_whole_number(optarg);
            // Any number outside -1 to 5, or text that is not a whole number, is a usage error. A
            // later --rate replaces an earlier one.
            if (!rating || *rating < -1 || *rating > 5)
                return fill_in(tr("--rate takes a whole number from -1 to 5, not \"%s\""), optarg);
            request.marks.rating = static_cast<int>(*rating);
        } else if (code == kLabel) {
            request.marks.label = optarg;
        } else if (code == 'h') {
            request.help = true;
        } else if (code == ':') {
            return fill_in(tr("option %s needs a value"), argv[optind - 1]);
        } else {
            // optopt holds the character of an unknown short option. For an unknown long option it
            // is not a character, so the word as typed is shown instead.
            return fill_in(tr("unknown option %s"), optopt != 0 && optopt < 256
                                                        ? std::string("-") + char(optopt)
                                                        : std::string(argv[optind - 1]));
        }
    }
    // --help skips the argument count, so it works with no index or codes.
    if (request.help) return std::nullopt;
    // For example, "picks run.csv" with no code is refused here.
    if (argc - optind < 2) return tr("expected INDEX.csv and at least one CODE");
    request.index = argv[optind];
    for (int i = optind + 1; i < argc; ++i) request.codes.emplace_back(argv[i]);
    return std::nullopt;
}

// The photograph of every code in the order given; a problem for each code that has none.
std::vector<std::string> find_photographs(const PickIndex& index, const PickRequest& request,
                                          std::vector<std::string>& problems) {
    std::vector<std::string> paths;
    for (const std::string& given : request.codes) {
        const std::optional<SheetCode> code = parse_sheet_code(given);
        std::optional<std::string> path;
        if (code) path = index.path_of(*code);
        // Every bad or unknown code adds its own problem, so all of them are reported together.
        // `paths` then has fewer entries than there are codes.
        if (!code)
            problems.push_back(fill_in(tr("\"%s\" is not a code: codes look like 3-17."), given));
        else if (!path)
            problems.push_back(fill_in(tr("No photograph placed on the sheets of %1$s has the code "
                                          "\"%2$s\"."),
                                       request.index, given));
        else
            paths.push_back(*path);
    }
    return paths;
}

// The sidecars' new texts, one for each photograph; a problem for each that cannot be written.
std::vector<std::pair<std::string, std::string>> mark_sidecars(
    const std::vector<std::string>& photographs, const PhotographMarks& marks,
    std::vector<std::string>& problems) {
    std::vector<std::pair<std::string, std::string>> sidecars;
    for (const std::string& photograph : photographs) {
        // marked_sidecar only builds the new text. Nothing is written until replace_sidecar runs
        // after every check has passed.
        const std::string sidecar = sidecar_path(photograph);
        std::string problem;
        if (std::optional<std::string> text = marked_sidecar(sidecar, marks, problem))
            sidecars.emplace_back(sidecar, std::move(*text));
        else
            problems.push_back(problem);
    }
    return sidecars;
}

}  // namespace

int picks_main(int argc, char** argv, CliStreams streams) {
    PickRequest request;
    if (std::optional<std::string> usage_error = parse_picks(argc, argv, request)) {
        // Usage errors go to the error stream followed by the full help, with status 2.
        streams.err << "mosavo-cli picks: " << *usage_error << "\n\n" << tr(kPicksHelp);
        return 2;
    }
    if (request.help) {
        streams.out << tr(kPicksHelp);
        return 0;
    }
    std::string problem;
    const std::optional<PickIndex> index = read_pick_index(request.index, problem);
    if (!index) {
        streams.err << "mosavo-cli picks: " << problem << '\n';
        return 2;
    }

    // Everything is checked before anything is written: a code, copy or sidecar that would fail
    // leaves every photograph, copy and sidecar as it was.
    std::vector<std::string> problems;
    // `paths` keeps repeats so that the printed lines match the codes one to one. `photographs`
    // drops them, so a photograph named twice is copied and marked once. Without that, plan_copies
    // would report it as two files clashing on one name.
    const std::vector<std::string> paths = find_photographs(*index, request, problems);
    std::vector<std::string> photographs;
    for (const std::string& path : paths)
        if (std::find(photographs.begin(), photographs.end(), path) == photographs.end())
            photographs.push_back(path);
    std::vector<PlannedCopy> copies;
    std::vector<std::pair<std::string, std::string>> sidecars;
    // Copies and sidecars are planned only once every code has been found.
    if (problems.empty()) {
        if (request.copy_to) copies = plan_copies(photographs, *request.copy_to, problems);
        // An empty --label counts as given, because it removes the label.
        if (request.marks.rating || request.marks.label)
            sidecars = mark_sidecars(photographs, request.marks, problems);
    }
    if (!problems.empty()) {
        for (const std::string& line : problems)
            streams.err << "mosavo-cli picks: " << line << '\n';
        streams.err << "mosavo-cli picks: " << tr("Nothing was copied and no sidecar was written.")
                    << '\n';
        return 2;
    }

    // Paths are printed only after every check has passed, and before anything is written.
    for (const std::string& path : paths) streams.out << path << '\n';
    try {
        // Copies are made before sidecars are written. A RunError stops at that point, leaving
        // earlier copies and sidecars in place. Sidecars are written beside the photographs found
        // in the index, not beside their copies.
        if (request.copy_to) make_copies(copies, *request.copy_to);
        for (const auto& [sidecar, text] : sidecars) replace_sidecar(sidecar, text);
    } catch (const RunError& error) {
        streams.err << "mosavo-cli picks: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace mosavo
