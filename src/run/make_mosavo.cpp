#include "run/make_mosavo.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/report_channel.h"
#include "core/run_error.h"
#include "core/sheet_code.h"
#include "core/shown_name.h"
#include "core/translation.h"
#include "pages/justified_rows.h"
#include "pages/page_geometry.h"
#include "pages/page_layout.h"
#include "pages/sheet_index.h"
#include "pages/sheet_pdf.h"
#include "photographs/listing.h"
#include "photographs/photograph_order.h"
#include "photographs/photograph_shape.h"
#include "run/marks_stage.h"
#include "run/run_messages.h"
#include "text/sheet_heading.h"
#include "tiles/tile_pipeline.h"

namespace mosavo {

namespace {

// The desktop program's pauses, which give a person time to read the first lines of the log:
// before the measured time, after the count of pictures, and after "Starting...". Headless runs
// pass a pause that returns at once.
constexpr double kPauseBeforeRun = 0.5;
constexpr double kPauseAfterCount = 2;
constexpr double kPauseAfterStarting = 1;

// A run that cannot make a single page ends before it writes anything, visibly.
void refuse_run(ReportChannel& channel, const std::string& line, const std::string& finish) {
    channel.write_error(line);
    channel.write_blank_line();
    channel.write(finish);
    channel.finish(finish);
}

// Settings that cannot make a page refuse the run; a border colour that does not read (an empty
// one included: the front ends put in the default) comes before any other problem.
void refuse_settings(const RunSettings& settings, const std::vector<SettingsProblem>& problems,
                     ReportChannel& channel) {
    const bool bad_color =
        settings.border_color.empty() ||
        std::any_of(problems.begin(), problems.end(), [](const SettingsProblem& problem) {
            return problem.setting == Setting::border_color;
        });
    if (bad_color) {
        refuse_run(
            channel,
            fill_in(tr("Invalid border color \"%s\": use red, blue, yellow, green, black, white, "
                       "purple, brown or three numbers from 0 to 255 such as (255, 128, 0)."),
                    settings.border_color),
            // TRANSLATORS: keep the three spaces at the end.
            fill_in(tr("No pages created: the border color \"%s\" is invalid.   "),
                    settings.border_color));
        return;
    }
    const std::string& problem = problems.front().message;
    // TRANSLATORS: keep the three spaces at the end.
    refuse_run(channel, problem, fill_in(tr("No pages created. %s   "), problem));
}

// The pictures in placing order, or nothing when the input folder cannot be listed (the run is
// then refused: an unreadable folder is not an empty one).
std::optional<std::vector<std::string>> list_stage(const RunSettings& settings,
                                                   ReportChannel& channel) {
    channel.write(settings.subdirs ? tr("Building list of pictures including subdirectories...")
                                   : tr("Building list of pictures..."));
    Listing listing = list_run_photographs(settings);
    if (!listing.error.empty()) {
        const std::string folder = shown_name(settings.input_directory);
        refuse_run(
            channel, fill_in(tr("Cannot list %1$s: %2$s"), folder, listing.error),
            // TRANSLATORS: keep the three spaces at the end.
            fill_in(tr("No pages created: cannot list %1$s: %2$s.   "), folder, listing.error));
        return std::nullopt;
    }
    for (const auto& [folder, error] : listing.unlisted_folders)
        channel.write_error(fill_in(tr("Cannot list %1$s: %2$s"), shown_name(folder), error));
    if (listing.left_out > 0)
        channel.write(fill_in(tr_plural("Left out %d files named like this run's own pages and "
                                        "maps in the output folder.",
                                        "Left out %d files named like this run's own pages and "
                                        "maps in the output folder.",
                                        static_cast<unsigned long>(listing.left_out)),
                              static_cast<int>(listing.left_out)));
    return std::move(listing.pictures);
}

// How many photographs the settings that are off would find in a folder where the run found
// none. Only a hint: folders that cannot be listed count as empty.
MissedPhotographs missed_photographs(const RunSettings& settings) {
    auto count = [&](bool subdirs, PhotographFormats formats) {
        ListingRule rule;
        rule.formats = formats;
        rule.keep_pairs = settings.keep_pairs;
        return static_cast<int>(
            list_photographs(settings.input_directory, subdirs,
                             {settings.output_directory, settings.output_filename}, rule)
                .pictures.size());
    };
    const bool formats_off = settings.formats == PhotographFormats::jpeg;
    MissedPhotographs missed;
    if (!settings.subdirs) missed.in_subfolders = count(true, settings.formats);
    if (formats_off) missed.of_other_formats = count(settings.subdirs, PhotographFormats::all);
    if (!settings.subdirs && formats_off && missed.in_subfolders == 0 &&
        missed.of_other_formats == 0)
        missed.with_both = count(true, PhotographFormats::all);
    return missed;
}

// A folder without photographs: the hint, and the end of a run that stops there. Gives false
// when the run goes on to write its empty page.
bool stops_without_photographs(const RunSettings& settings, ReportChannel& channel,
                               const RunEnvironment& environment) {
    const std::string hint = missed_photographs_hint(
        missed_photographs(settings), environment.subdirs_setting, environment.all_formats_setting);
    if (!environment.stops_without_photographs) {
        if (!hint.empty()) channel.write(hint);
        return false;
    }
    const std::string folder = shown_name(settings.input_directory);
    channel.write_error(fill_in(tr("No photographs found in %s."), folder));
    if (!hint.empty()) channel.write_error(hint);
    // TRANSLATORS: keep the three spaces at the end.
    const std::string finish =
        fill_in(tr("No pages created: no photographs found in %s.   "), folder);
    channel.write_blank_line();
    channel.write(finish);
    channel.finish(finish);
    return true;
}

// The input folder as the listing names it: absolute, without a trailing "/".
std::string listed_top_folder(const std::string& input) {
    std::error_code ignored;
    std::string path = std::filesystem::absolute(input, ignored).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A listed folder's path from the input folder; "." for the input folder itself.
std::string relative_folder(const std::string& folder, const std::string& top) {
    return std::filesystem::path(folder).lexically_relative(top).string();
}

// The tiles of justified rows, each the size of its place.
std::vector<TileSize> tile_sizes(const std::vector<std::optional<RowCell>>& cells) {
    std::vector<TileSize> sizes(cells.size());
    for (std::size_t n = 0; n < cells.size(); ++n)
        if (cells[n]) sizes[n] = {cells[n]->width, cells[n]->height};
    return sizes;
}

void report_failure(ReportChannel& channel, const std::string& path,
                    const PhotographFailure& failure) {
    channel.write_error(
        fill_in(tr("Error processing pic %1$s %2$s"), shown_name(path), failure.text));
    // TRANSLATORS: the second placeholder is a word for programmers (read, decode, ...); keep it.
    channel.write_error(
        fill_in(tr("Debug info: %1$s, %2$s"), std::string(name_of(failure.kind)), failure.text));
}

// Where each photograph goes in justified rows: its shape is read from its header first (on the
// run's threads), since a row's height depends on every photograph in it.
std::vector<std::optional<RowCell>> plan_justified_rows(const RunPlan& plan,
                                                        const std::vector<std::string>& listing,
                                                        const RunEnvironment& environment) {
    const std::vector<double> aspects = read_shown_aspects(listing, environment.jobs);
    std::vector<bool> starts_sheet(listing.size(), false);
    if (plan.settings.per_folder)
        for (std::size_t n = 1; n < listing.size(); ++n)
            starts_sheet[n] = folder_of(listing[n]) != folder_of(listing[n - 1]);
    const JustifiedFrame frame{static_cast<std::int64_t>(plan.cell_height),
                               plan.settings.border_thickness, plan.frame.tile_area()};
    return justified_rows(aspects, starts_sheet, frame);
}

// Prepares every picture (ahead, on the pipeline's threads) and places it, strictly in list
// order: in the grid, or at its place in justified rows when `cells` is set. A page that cannot
// be written ends it: PageNotWritten goes to the caller.
void place_photographs(const RunPlan& plan, const std::vector<std::string>& listing,
                       const std::vector<PhotographMarks>& marks, PageLayout& layout,
                       ReportChannel& channel, const RunEnvironment& environment, int& placed_up_to,
                       SheetIndex* index, const std::vector<std::optional<RowCell>>* cells) {
    const RunSettings& settings = plan.settings;
    const int total_photographs = static_cast<int>(listing.size());
    std::optional<TileCache> cache;
    if (settings.use_tile_cache && !environment.cache_folder.empty())
        cache.emplace(environment.cache_folder, settings.tile_cache_limit);
    if (cache && !cache->refusal().empty()) {
        channel.write_error(cache->refusal());
        cache.reset();
    }
    TileRecipe recipe = run_tile_recipe(plan, cache ? &*cache : nullptr);
    if (cells) recipe.own_sizes = std::make_shared<const std::vector<TileSize>>(tile_sizes(*cells));
    std::optional<CaptionFonts> caption_fonts;
    if (settings.overlay) caption_fonts = environment.caption_fonts;
    // Captions take the marks only when they show them.
    std::vector<PhotographMarks> caption_marks;
    if (caption_fonts && shows_marks(plan.captions.text)) caption_marks = marks;
    TilePipeline pipeline(listing, recipe, caption_fonts, environment.jobs, plan.captions,
                          std::move(caption_marks));

    int skipped_files = 0;
    // With a page per folder: the folder of the pictures placed last, and its path from the
    // input folder (for a page header naming its folder).
    std::optional<std::string> current_folder;
    std::string current_folder_shown;
    const std::string top = listed_top_folder(settings.input_directory);
    for (int n = 1; n <= total_photographs; ++n) {
        const std::string& path = listing[n - 1];
        if (settings.per_folder && folder_of(path) != current_folder) {
            current_folder = folder_of(path);
            current_folder_shown = shown_name(relative_folder(*current_folder, top));
            layout.start_new_sheet();
            // A header's {folder} names the sheet's own folder; the input folder by its name.
            layout.set_sheet_folder(current_folder_shown == "." ? shown_name(file_name_of(top))
                                                                : current_folder_shown);
            channel.write(fill_in(tr("Folder %s"), current_folder_shown));
        }
        std::string name = shown_name(file_name_of(path));
        channel.write(fill_in(tr("Processing %1$s (%2$d of %3$d)"), name, n, total_photographs));
        placed_up_to = n;
        const PhotographMarks* marked = marks.empty() ? nullptr : &marks[n - 1];
        const std::optional<RowCell>* cell = cells ? &(*cells)[n - 1] : nullptr;
        const SheetPlace next = layout.next_place(cell && *cell ? &**cell : nullptr);
        PreparedTile prepared = pipeline.take_next(sheet_code_text({next.sheet, next.number}));
        if (auto* failure = std::get_if<PhotographFailure>(&prepared)) {
            report_failure(channel, path, *failure);
            if (index)
                index->add(path, {}, PhotographOutcome::failed, failure->text, nullptr, marked);
        } else if (auto* skipped = std::get_if<SkippedForShape>(&prepared)) {
            ++skipped_files;
            std::string ratio = format_ratio(skipped->proportions);
            channel.write(
                fill_in(tr("Skipping %1$s since it's aspect ratio is %2$s:1 (skipped file # "
                           "%3$d)"),
                        name, ratio, skipped_files));
            if (index)
                index->add(path, {}, PhotographOutcome::skipped, "aspect ratio is " + ratio + ":1",
                           &skipped->metadata, marked);
        } else {
            const TileReady& ready = std::get<TileReady>(prepared);
            try {
                if (cell && !*cell)
                    throw RunError(FailureKind::decode,
                                   "its header gives no size to lay it out by");
                std::optional<Rgb> label_mark;
                if (settings.label_marks && marked) label_mark = label_color(marked->label);
                SheetPlace place =
                    cell
                        ? layout.place_tile_at(ready.tile, path, **cell, ready.metadata, label_mark)
                        : layout.place_tile(ready.tile, path, ready.metadata, label_mark);
                if (index)
                    index->add(path, place, PhotographOutcome::placed, "", &ready.metadata, marked);
            } catch (const PageNotWritten&) {
                throw;
            } catch (const std::exception&) {
                PhotographFailure failure = current_failure();
                report_failure(channel, path, failure);
                if (index)
                    index->add(path, {}, PhotographOutcome::failed, failure.text, &ready.metadata,
                               marked);
            }
        }
        channel.progress(n, total_photographs);
    }
}

// Paper, header and footer, PDF: what the page layout takes from the print settings.
void set_print_options(const RunPlan& plan, const RunEnvironment& environment,
                       PageOptions& options) {
    const RunSettings& settings = plan.settings;
    options.frame = plan.frame;
    options.sheet_format = settings.sheet_format;
    options.quality = settings.quality;
    options.header = plan.header;
    options.footer = plan.footer;
    options.facts = plan.facts;
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    options.facts.today = {today.tm_year + 1900, today.tm_mon + 1, today.tm_mday,
                           today.tm_hour,        today.tm_min,     today.tm_sec};
    options.fonts = environment.caption_fonts;
    options.pdf_title = settings.output_filename + ": contact sheets of " + options.facts.folder;
    options.pdf_author = account_name();
    options.input_folder = listed_top_folder(settings.input_directory);
}

bool run(const RunPlan& plan, ReportChannel& channel, const RunEnvironment& environment) {
    const RunSettings& settings = plan.settings;
    environment.pause(kPauseBeforeRun);
    double start_time = environment.clock();
    if (settings.columns > 0)
        channel.write(
            fill_in(tr_plural("Picture width %1$s pixels puts %2$d photographs in each row.",
                              "Picture width %1$s pixels puts %2$d photographs in each row.",
                              static_cast<unsigned long>(settings.columns)),
                    std::to_string(plan.tile_width), static_cast<int>(settings.columns)));

    std::optional<std::vector<std::string>> listing = list_stage(settings, channel);
    if (!listing) return false;
    if (listing->empty() && stops_without_photographs(settings, channel, environment)) return false;
    // The filters of marks leave photographs out before they are counted.
    MarkedListing marked = select_by_marks(std::move(*listing), plan, channel);
    *listing = std::move(marked.paths);
    if (listing->empty() && !marked.left_out.empty() && environment.stops_without_photographs) {
        refuse_run(channel, tr("The filters left out every photograph."),
                   // TRANSLATORS: keep the three spaces at the end.
                   tr("No pages created: the filters left out every photograph.   "));
        return false;
    }
    int total_photographs = static_cast<int>(listing->size());
    channel.write(fill_in(tr_plural("There are %d pics to be mosavoed. Or is it mosavat?",
                                    "There are %d pics to be mosavoed. Or is it mosavat?",
                                    static_cast<unsigned long>(total_photographs)),
                          total_photographs));

    environment.pause(kPauseAfterCount);
    channel.write_blank_line();
    channel.write(tr("Starting..."));
    environment.pause(kPauseAfterStarting);

    // Which photographs, in what order: the order of names comes with the listing.
    std::uint64_t seed = 0;
    if (settings.randomize) {
        if (settings.shuffle_seed) {
            seed = *settings.shuffle_seed;
        } else {
            seed = environment.draw_seed();
            channel.write(fill_in(tr("Shuffled with seed %s"), std::to_string(seed)));
        }
    }
    arrange_photographs(*listing, settings, environment, seed);
    const std::vector<PhotographMarks> marks = marks_in_order(*listing, marked);

    PageOptions page_options;
    page_options.tile_width = plan.tile_width;
    page_options.cell_height = plan.cell_height;
    page_options.border = settings.border_thickness;
    page_options.color = plan.border_color;
    page_options.layout = settings.layout;
    page_options.output_directory = settings.output_directory;
    page_options.output_filename = settings.output_filename;
    page_options.write_document_maps = settings.write_document_maps;
    page_options.open_file = environment.open_file;
    set_print_options(plan, environment, page_options);
    PageLayout layout(page_options, channel);

    std::optional<SheetIndex> index;
    if (settings.write_csv_index) {
        try {
            index.emplace(settings.output_directory + "/" + settings.output_filename + ".csv");
        } catch (const RunError& error) {
            refuse_run(channel, fill_in(tr("Error: %s"), error.what()),
                       // TRANSLATORS: keep the three spaces at the end.
                       fill_in(tr("No pages created: %s.   "), error.what()));
            return false;
        }
    }

    std::optional<std::vector<std::optional<RowCell>>> cells;
    if (settings.layout == SheetLayout::justified)
        cells = plan_justified_rows(plan, *listing, environment);

    int placed_up_to = 0;
    try {
        place_photographs(plan, *listing, marks, layout, channel, environment, placed_up_to,
                          index ? &*index : nullptr, cells ? &*cells : nullptr);
        if (index)
            for (const auto& [path, reason] : marked.left_out)
                index->add(path, {}, PhotographOutcome::left_out, reason, nullptr,
                           &marked.marks[path]);
        int pages = layout.write_last_page();
        bool complete = true;
        if (index) {
            try {
                index->commit();
            } catch (const RunError& error) {
                channel.write_error(fill_in(tr("Error: %s"), error.what()));
                complete = false;
            }
        }
        std::string message =
            finish_message(pages, total_photographs, environment.clock() - start_time);
        channel.write_blank_line();
        channel.write(message);
        channel.finish(message);
        return complete;
    } catch (const PageNotWritten& lost) {
        channel.write_error(fill_in(tr("Error: %s"), lost.what()));
        channel.write_error(
            page_lost_line(lost.page(), lost.tiles(), total_photographs - placed_up_to));
        if (std::optional<std::string> pdf = layout.pdf_path())
            channel.write_error(
                fill_in(tr("No PDF written: %s would have missed that page."), shown_name(*pdf)));
        if (index)
            channel.write_error(fill_in(tr("No CSV index written: %s would have listed that page's "
                                           "photographs as placed."),
                                        shown_name(index->path())));
        std::string message =
            stopped_message(layout.pages_written(), total_photographs, lost.page());
        channel.write_blank_line();
        channel.write(message);
        channel.finish(message);
        return false;
    }
}

// Runs `body`, which gives whether the run finished with its last page written. Nothing gets
// out: a cancelled run ends without another word, anything else is told as the run's end.
template <typename Body>
bool guarded(ReportChannel& channel, Body body) {
    try {
        return body();
    } catch (const RunCancelled&) {
        // Nobody watches any more: end without another word.
    } catch (const std::exception& error) {
        // Nothing should get here; if something does, the user still hears of it and the run
        // still ends.
        try {
            refuse_run(channel, fill_in(tr("Error: %s"), error.what()),
                       // TRANSLATORS: keep the three spaces at the end.
                       fill_in(tr("The run stopped early: %s   "), error.what()));
        } catch (...) {
        }
    }
    return false;
}

}  // namespace

bool make_mosavo(const RunPlan& plan, RunReporter& reporter, const RunEnvironment& environment) {
    ReportChannel channel(reporter);
    return guarded(channel, [&] { return run(plan, channel, environment); });
}

bool make_mosavo(const RunSettings& settings, RunReporter& reporter,
                 const RunEnvironment& environment) {
    ReportChannel channel(reporter);
    return guarded(channel, [&] {
        const PlannedRun planned = plan_run(settings);
        if (!planned.plan || settings.border_color.empty()) {
            refuse_settings(settings, planned.problems, channel);
            return false;
        }
        return run(*planned.plan, channel, environment);
    });
}

}  // namespace mosavo
