#include "cli/cli.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_reporter.h"
#include "cli/picks.h"
#include "cli/run_ending.h"
#include "core/run_settings.h"
#include "core/translation.h"
#include "core/whole_number.h"
#include "run/make_mosavo.h"
#include "run/option_table.h"
#include "run/output_folder.h"
#include "run/run_environment.h"
#include "run/run_plan.h"

namespace mosavo {

namespace {

struct Arguments {
    RunSettings settings;
    int jobs = 0;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> positional;
    // The values that are read once the whole command line is in, so that every one that does
    // not read is told: the last one given of each option.
    std::map<const OptionRow*, std::string> later;
    // The run's plan, once the checks found nothing.
    std::optional<RunPlan> plan;
};

// "--width=x" names the option "--width".
std::string option_name(const std::string& argument) {
    return argument.substr(0, argument.find('='));
}

// "jpeg, pdf or both".
std::string words_or(std::span<const std::string_view> words) {
    std::string text;
    for (std::size_t n = 0; n < words.size(); ++n) {
        if (n + 1 == words.size() && n > 0) {
            // TRANSLATORS: the last two of a list of words, such as "pdf or both".
            return fill_in(tr("%1$s or %2$s"), text, std::string(words[n]));
        }
        if (n > 0) text += ", ";
        text += words[n];
    }
    return text;
}

// The usage error of a word that names none of the option's choices.
std::string word_refusal(const OptionRow& row, const std::string& value) {
    std::string option = "--" + std::string(row.name);
    std::span<const std::string_view> words = option_words(row);
    if (row.word_refusal == WordRefusal::takes)
        return fill_in(tr("%1$s takes %2$s, not \"%3$s\""), option, words_or(words), value);
    std::string known;
    for (std::string_view word : words) known += (known.empty() ? "" : ", ") + std::string(word);
    return fill_in(tr("option %1$s takes one of %2$s, not \"%3$s\""), option, known, value);
}

// Texts and words are taken at once; numbers, and the words that the check tells about, wait.
bool read_at_once(const OptionRow& row) {
    if (std::holds_alternative<std::string RunSettings::*>(row.field)) return !row.pixels_field;
    return !option_words(row).empty() && row.word_refusal != WordRefusal::check;
}

// One option as given; gives the usage error, if any.
std::optional<std::string> take_option(const OptionRow& row, const char* value,
                                       Arguments& arguments) {
    RunSettings& settings = arguments.settings;
    if (row.name == "help") {
        arguments.help = true;
    } else if (row.name == "version") {
        arguments.version = true;
    } else if (row.name == "quiet") {
        arguments.quiet = true;
    } else if (!row.takes_value) {
        if (const auto* field = std::get_if<bool RunSettings::*>(&row.field))
            settings.*(*field) = row.switch_value;
    } else if (read_at_once(row)) {
        if (!read_option_text(row, value, settings)) return word_refusal(row, value);
        if (row.also_on) settings.*row.also_on = true;
    } else {
        arguments.later[&row] = value;
    }
    return std::nullopt;
}

// Returns the usage error, if any.
std::optional<std::string> parse(int argc, char** argv, Arguments& arguments) {
    // Long options answer with 256 and up, their place in the table.
    constexpr int kFirstLong = 256;
    static const std::vector<option> kOptions = [] {
        std::vector<option> options;
        for (const OptionRow& row : option_table())
            options.push_back({row.name.data(), row.takes_value ? required_argument : no_argument,
                               nullptr, kFirstLong + static_cast<int>(options.size())});
        options.push_back({nullptr, 0, nullptr, 0});
        return options;
    }();
    static const std::string kShortOptions = [] {
        std::string letters = ":";
        for (const OptionRow& row : option_table())
            if (row.short_name != 0)
                letters += std::string(1, row.short_name) + (row.takes_value ? ":" : "");
        return letters;
    }();
    const std::span<const OptionRow> rows = option_table();
    optind = 0;  // getopt keeps state between calls; start afresh every time
    opterr = 0;
    int code;
    while ((code = getopt_long(argc, argv, kShortOptions.c_str(), kOptions.data(), nullptr)) !=
           -1) {
        const OptionRow* row = nullptr;
        if (code >= kFirstLong) {
            row = &rows[static_cast<std::size_t>(code - kFirstLong)];
        } else if (code != ':' && code != '?') {
            for (const OptionRow& candidate : rows)
                if (candidate.short_name == code) row = &candidate;
        }
        if (row) {
            if (auto error = take_option(*row, optarg, arguments)) return error;
        } else if (code == ':') {
            return fill_in(tr("option %s needs a value"), option_name(argv[optind - 1]));
        } else {
            return fill_in(tr("unknown option %s"), optopt != 0 ? std::string("-") + char(optopt)
                                                                : std::string(argv[optind - 1]));
        }
    }
    for (int i = optind; i < argc; ++i) arguments.positional.emplace_back(argv[i]);
    if (arguments.help || arguments.version) return std::nullopt;
    if (arguments.positional.size() != 2)
        return fill_in(tr_plural("expected INPUT_DIR and OUTPUT_DIR, got %d arguments",
                                 "expected INPUT_DIR and OUTPUT_DIR, got %d arguments",
                                 arguments.positional.size()),
                       static_cast<int>(arguments.positional.size()));
    arguments.settings.input_directory = arguments.positional[0];
    arguments.settings.output_directory = arguments.positional[1];
    return std::nullopt;
}

// Reads a value given for later into the settings; false when it does not read.
bool read_later(const OptionRow& row, const std::string& text, RunSettings& settings,
                std::vector<std::string>& failures) {
    // The caption's size and words are checked with the settings; an empty one is not given.
    const bool is_size = std::holds_alternative<double RunSettings::*>(row.field);
    if (text.empty() && (is_size || row.word_refusal == WordRefusal::check)) return true;
    if (read_option_text(row, text, settings)) return true;
    if (row.refusal.empty()) {
        // Anything but a plain decimal number gets the size's own complaint, as NaN.
        if (is_size)
            settings.*std::get<double RunSettings::*>(row.field) =
                std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    std::string refusal = tr(std::string(row.refusal).c_str());
    if (std::size_t place = refusal.find("{}"); place != std::string::npos)
        refusal.replace(place, 2, text);
    failures.push_back(std::move(refusal));
    return false;
}

// Reads the values given for later in the order the checks have always told them: which
// photographs and the cache, the form's numbers, then the rest in the order of --help. The
// jobs are read apart, last. Tells whether the border and width, and the dpi, read.
void read_given_later(Arguments& arguments, std::vector<std::string>& failures, bool& numbers_read,
                      bool& dpi_read) {
    const std::array<std::string_view, 5> first = {"seed", "columns", "cache-size", "border",
                                                   "width"};
    auto read = [&](const OptionRow& row) {
        auto given = arguments.later.find(&row);
        if (given == arguments.later.end()) return;
        const bool ok = read_later(row, given->second, arguments.settings, failures);
        if (row.name == "border" || row.name == "width") numbers_read = numbers_read && ok;
        if (row.name == "dpi") dpi_read = ok;
    };
    for (std::string_view name : first) read(*option_row(name));
    for (const OptionRow& row : option_table())
        if (std::find(first.begin(), first.end(), row.name) == first.end() && row.name != "jobs")
            read(row);
}

// The settings as the run takes them: an empty file name or colour is the default one.
RunSettings with_defaults(RunSettings settings) {
    const RunSettings defaults;
    if (settings.output_filename.empty()) settings.output_filename = defaults.output_filename;
    if (settings.border_color.empty()) settings.border_color = defaults.border_color;
    return settings;
}

// The desktop program's Start checks, with its texts; every failing check is told. The plan is
// kept for the run when none fails.
std::vector<std::string> check(Arguments& arguments) {
    std::vector<std::string> failures;
    RunSettings& settings = arguments.settings;
    std::error_code error;
    namespace fs = std::filesystem;
    if (settings.input_directory.empty() || !fs::exists(settings.input_directory, error))
        failures.push_back(tr("Invalid input directory..."));
    // The output folder is told in its place but made only once everything else checks out.
    const std::size_t output_place = failures.size();
    bool numbers_read = true;
    bool dpi_read = true;
    read_given_later(arguments, failures, numbers_read, dpi_read);
    // The settings that would keep every photograph off the page; the numbers only once both
    // read as numbers.
    PlannedRun planned = plan_run(with_defaults(settings));
    for (SettingsProblem& problem : planned.problems) {
        bool about_numbers =
            problem.setting == Setting::border_thickness || problem.setting == Setting::tile_width;
        if (!dpi_read && (about_numbers || problem.setting == Setting::dpi ||
                          problem.setting == Setting::margin))
            continue;
        if (numbers_read || !about_numbers) failures.push_back(std::move(problem.message));
    }
    const OptionRow& jobs = *option_row("jobs");
    if (auto given = arguments.later.find(&jobs); given != arguments.later.end()) {
        if (read_later(jobs, given->second, settings, failures))
            arguments.jobs = static_cast<int>(*parse_whole_number(given->second));
    }
    const std::string& output = settings.output_directory;
    const bool output_ok =
        !output.empty() && (fs::exists(output, error) ||
                            (failures.empty() ? make_folder(output) : could_make_folder(output)));
    if (!output_ok)
        failures.insert(failures.begin() + static_cast<std::ptrdiff_t>(output_place),
                        tr("Invalid output directory..."));
    if (failures.empty()) arguments.plan = std::move(planned.plan);
    return failures;
}

}  // namespace

std::optional<std::string> read_command_line(int argc, char** argv, RunSettings& settings,
                                             std::vector<std::string>& failures) {
    Arguments arguments;
    if (std::optional<std::string> usage_error = parse(argc, argv, arguments)) return usage_error;
    bool numbers_read = true;
    bool dpi_read = true;
    read_given_later(arguments, failures, numbers_read, dpi_read);
    settings = arguments.settings;
    return std::nullopt;
}

int cli_main(int argc, char** argv, CliStreams streams) {
    if (argc > 1 && std::string_view(argv[1]) == "picks")
        return picks_main(argc - 1, argv + 1, streams);
    Arguments arguments;
    if (std::optional<std::string> usage_error = parse(argc, argv, arguments)) {
        streams.err << "mosavo-cli: " << *usage_error << "\n\n" << option_help();
        return 2;
    }
    if (arguments.help) {
        streams.out << option_help();
        return 0;
    }
    if (arguments.version) {
        streams.out << "mosavo-cli " << MOSAVO_VERSION << '\n';
        return 0;
    }
    const std::vector<std::filesystem::path> made_folders =
        missing_folders(arguments.settings.output_directory);
    std::vector<std::string> failures = check(arguments);
    // Checks that all pass always leave a plan: a problem of the settings is left untold only
    // beside the value that did not read, which is told.
    if (!failures.empty() || !arguments.plan) {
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
        reporter.write(tr("No output filename specified, using \"mosavo\"."));
    }
    if (settings.border_color.empty()) {
        settings.border_color = defaults.border_color;
        reporter.write(tr("No border color specified, using red."));
    }
    RunEnvironment environment = headless_environment();
    environment.jobs = arguments.jobs;
    environment.stops_without_photographs = true;
    environment.subdirs_setting = "--subdirs";
    environment.all_formats_setting = "--formats all";
    if (streams.set_interrupt_note) streams.set_interrupt_note(stopped_line(settings));
    bool complete = make_mosavo(*arguments.plan, reporter, environment);
    if (streams.set_interrupt_note) streams.set_interrupt_note("");
    if (!reporter.finished()) streams.err << stopped_line(settings) << '\n';
    // A run that wrote nothing leaves no output folder that it made.
    if (!complete) remove_empty_folders(made_folders);
    return complete && reporter.finished() ? 0 : 1;
}

}  // namespace mosavo
