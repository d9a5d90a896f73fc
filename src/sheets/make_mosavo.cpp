/*
 * Runs one whole contact-sheet job and reports it line by line through a ReportChannel. run first
 * checks the border colour and thickness and refuses the run before any pause if either is bad.
 * Then it lists and optionally shuffles the pictures, starts a TilePipeline that prepares tiles
 * ahead, and takes them back one by one in listing order, placing each through PageLayout or
 * reporting it as skipped or failed. make_mosavo wraps run so that a cancellation ends quietly and
 * any other exception is still reported and the run finished.
 */
#include "sheets/make_mosavo.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "sheets/border_color.h"
#include "sheets/listing.h"
#include "sheets/page_geometry.h"
#include "sheets/page_layout.h"
#include "sheets/picture_error.h"
#include "sheets/report_channel.h"
#include "sheets/run_messages.h"
#include "sheets/tile_pipeline.h"

namespace mosavo {

namespace {

// Borders beyond this make pages no printer takes and arithmetic that overflows.
constexpr std::int64_t kLargestBorder = 10000;

// A setting that makes every page impossible ends the run before it starts, visibly.
void refuse_run(ReportChannel& channel, const std::string& line, const std::string& finish) {
    // A refusal writes the line, a spacer and the closing text, then finishes the channel with the
    // same closing text, matching the end of a normal run.
    channel.write(line);
    channel.write("SPACER");
    channel.write(finish);
    channel.finish(finish);
}

bool run(const RunSettings& settings, ReportChannel& channel, const RunEnvironment& environment) {
    std::optional<Rgb> color = parse_border_color(settings.border_color);
    if (!color) {
        refuse_run(
            channel,
            "Invalid border color \"" + settings.border_color +
                "\": use red, blue, yellow, green, black, white, purple, brown or three "
                "numbers from 0 to 255 such as (255, 128, 0).",
            "No pages created: the border color \"" + settings.border_color + "\" is invalid.   ");
        return false;
    }
    std::int64_t border = settings.border_thickness;
    // For example, 12000 is refused here, while -10000 and 10000 are both accepted.
    if (border < -kLargestBorder || border > kLargestBorder) {
        std::string value = std::to_string(border);
        refuse_run(channel,
                   "Invalid border thickness " + value + ": use a number from -" +
                       std::to_string(kLargestBorder) + " to " + std::to_string(kLargestBorder) +
                       ".",
                   "No pages created: the border thickness " + value + " is invalid.   ");
        return false;
    }

    environment.pause(0.5);
    // The clock starts after the first pause, so that pause is not counted in the elapsed time.
    double start_time = environment.clock();
    double cell = cell_height(settings.picture_width);

    channel.write(settings.subdirs ? "Building list of pictures including subdirectories..."
                                   : "Building list of pictures...");
    Listing listing = list_pictures(settings.input_directory, settings.subdirs);
    // A listing failure is reported but does not stop the run: it goes on with no pictures and
    // still finishes with a page count.
    if (!listing.error.empty())
        channel.write("Cannot list " + settings.input_directory + ": " + listing.error);
    std::vector<std::string>& pic_listing = listing.pictures;
    int total_pictures = static_cast<int>(pic_listing.size());
    channel.write("There are " + std::to_string(total_pictures) +
                  " pics to be mosavoed. Or is it mosavat?");

    environment.pause(2);
    channel.write("SPACER");
    channel.write("Starting...");
    environment.pause(1);

    // The shuffle must come before the pipeline is built, because the pipeline prepares tiles in
    // the order of `pic_listing`, and the loop below pairs the n-th tile with the n-th path.
    if (settings.randomize) environment.shuffle(pic_listing);

    PageOptions page_options;
    page_options.picture_width = settings.picture_width;
    page_options.cell_height = cell;
    page_options.border = border;
    page_options.color = *color;
    page_options.output_directory = settings.output_directory;
    page_options.output_filename = settings.output_filename;
    page_options.documentmap = settings.documentmap;
    page_options.temp_folder = environment.temp_folder;
    page_options.open_file = environment.open_file;
    PageLayout layout(page_options, channel);

    // Tiles are prepared ahead on every core; the run still deals with them strictly in order.
    TileRecipe recipe{settings.picture_width, cell, settings.includebad, nullptr};
    std::optional<CaptionFonts> caption_fonts;
    if (settings.overlay) caption_fonts = environment.caption_fonts;
    TilePipeline pipeline(pic_listing, recipe, caption_fonts, environment.jobs);

    int skipped_files = 0;
    for (int n = 1; n <= total_pictures; ++n) {
        const std::string& path = pic_listing[n - 1];
        std::string name = file_name_of(path);
        channel.write("Processing " + name + " (" + std::to_string(n) + " of " +
                      std::to_string(total_pictures) + ")");
        // take_next hands back tiles strictly in listing order, so `prepared` belongs to `path`.
        PreparedTile prepared = pipeline.take_next();
        // Not failed and without a tile means the picture was left out for its proportions; only
        // these count as skipped.
        if (!prepared.failed && !prepared.tile) {
            ++skipped_files;
            channel.write("Skipping " + name + " since it's aspect ratio is " +
                          format_ratio(prepared.ratio) + ":1 (skipped file # " +
                          std::to_string(skipped_files) + ")");
        } else if (!prepared.failed) {
            // A placement failure is folded into the same failed state as a preparation failure,
            // so both are reported by the one branch below.
            try {
                layout.place_tile(*prepared.tile, path);
            } catch (const PictureError& error) {
                prepared.failed = true;
                prepared.error_kind = error.kind();
                prepared.error_text = error.what();
            } catch (const std::exception& error) {
                prepared.failed = true;
                prepared.error_kind = "internal";
                prepared.error_text = error.what();
            }
        }
        if (prepared.failed) {
            channel.write("Error processing pic " + path + " " + prepared.error_text);
            channel.write("Debug info: " + prepared.error_kind + ", " + prepared.error_text);
        }
        // Progress advances for every picture, whether it was placed, skipped or failed.
        channel.progress(n, total_pictures);
    }

    int pages = layout.write_last_page();
    double elapsed = environment.clock() - start_time;
    std::string message = finish_message(pages, total_pictures, elapsed);
    channel.write("SPACER");
    channel.write(message);
    channel.finish(message);
    // The result reflects whether the last page was written, not how many pictures were placed.
    return layout.last_page_written();
}

}  // namespace

bool make_mosavo(const RunSettings& settings, RunReporter& reporter,
                 const RunEnvironment& environment) {
    ReportChannel channel(reporter);
    try {
        return run(settings, channel, environment);
    } catch (const RunCancelled&) {
        // Nobody watches any more: end without another word.
    } catch (const std::exception& error) {
        // Nothing should get here; if something does, the user still hears of it and the run
        // still ends.
        try {
            // The report is wrapped in its own catch-all because writing to the channel may itself
            // throw. Either way, make_mosavo still returns false.
            refuse_run(channel, std::string("Error: ") + error.what(),
                       std::string("The run stopped early: ") + error.what() + "   ");
        } catch (...) {
        }
    }
    return false;
}

}  // namespace mosavo
