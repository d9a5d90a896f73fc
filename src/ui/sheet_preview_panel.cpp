#include "ui/sheet_preview_panel.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "core/translation.h"
#include "pages/page_geometry.h"
#include "run/option_table.h"
#include "text/sheet_heading.h"
#include "text/sheet_lettering.h"
#include "ui/wx_text.h"

namespace mosavo {

namespace {

// The picture's room, in pixels at the desktop's scale of 1.
constexpr int kSide = 320;
constexpr int kPadding = 8;
// More tile boxes than this draw as one grey area: they would be specks.
constexpr std::size_t kMostBoxes = 2000;
// Photographs made into tiles for the picture; the rest of a sheet of small tiles stays grey.
constexpr std::size_t kMostPhotographs = 150;
// Tiles made at once for the picture.
constexpr int kLoaderJobs = 2;

wxColour colour_of(Rgb rgb) {
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

wxBitmap bitmap_of(const Raster& tile) {
    wxImage image(tile.width, tile.height, false);
    if (tile.bands == 4) image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            const std::uint8_t* pixel = tile.at(x, y);
            const std::size_t n = static_cast<std::size_t>(y) * tile.width + x;
            rgb[3 * n] = pixel[0];
            rgb[3 * n + 1] = pixel[1];
            rgb[3 * n + 2] = pixel[2];
            if (alpha) alpha[n] = pixel[3];
        }
    return wxBitmap(image);
}

// A whole number of pixels, at least one.
int shown_pixels(double length) {
    return std::max(1, static_cast<int>(std::lround(length)));
}

// Breaks the text into lines that fit `width` as the dc draws them.
wxString wrapped(const wxDC& dc, const wxString& text, int width) {
    wxString lines, line;
    for (const wxString& word : wxSplit(text, ' ')) {
        const wxString longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && dc.GetTextExtent(longer).x > width) {
            lines += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return lines + line;
}

}  // namespace

/// Lists the folder and makes the tiles of the latest request on a thread of its own, handing
/// each result to the panel's GUI thread. A newer request, or the panel going, makes it drop
/// the one in hand after the tile being made.
class SheetPreviewPanel::Loader {
public:
    struct Request {
        RunPlan run;
        std::size_t most = 0;
        int shown_width = 1;
        int shown_height = 1;
        std::uint64_t generation = 0;
    };

    Loader(SheetPreviewPanel& panel, CaptionFonts fonts, std::string cache_folder)
        : panel_(panel),
          fonts_(std::move(fonts)),
          cache_folder_(std::move(cache_folder)),
          thread_([this] { work(); }) {}

    ~Loader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void load(Request request) {
        {
            std::lock_guard lock(mutex_);
            request_ = std::move(request);
        }
        wake_.notify_one();
    }

private:
    bool current(std::uint64_t generation) {
        std::lock_guard lock(mutex_);
        return !stopping_ && panel_.generation_.load() == generation;
    }

    void work() {
        while (true) {
            Request request;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || request_.has_value(); });
                if (stopping_) return;
                request = std::move(*request_);
                request_.reset();
            }
            try {
                load_now(request);
            } catch (const std::exception&) {
                // The picture keeps its grey boxes; the run itself reports what is wrong.
            }
        }
    }

    void load_now(const Request& request) {
        const std::uint64_t generation = request.generation;
        std::vector<std::string> paths = first_photographs(request.run.settings, request.most);
        if (!current(generation)) return;
        panel_.CallAfter([panel = &panel_, generation, count = paths.size()] {
            panel->photographs_listed(generation, count);
        });
        const bool all_made = paths.size() <= kMostPhotographs;
        if (!all_made) paths.resize(kMostPhotographs);
        std::optional<TileCache> cache;
        const RunSettings& settings = request.run.settings;
        if (settings.use_tile_cache && !cache_folder_.empty())
            cache.emplace(cache_folder_, settings.tile_cache_limit);
        std::size_t made = 0;
        make_preview_tiles(
            paths, request.run, fonts_, request.shown_width, request.shown_height, kLoaderJobs,
            [&](std::size_t place, const Raster& tile) {
                if (!current(generation)) return false;
                ++made;
                panel_.CallAfter([panel = &panel_, generation, place, tile] {
                    panel->tile_made(generation, place, tile);
                });
                return true;
            },
            cache ? &*cache : nullptr,
            [&](const std::vector<double>& aspects) {
                if (!current(generation)) return;
                panel_.CallAfter([panel = &panel_, generation, aspects] {
                    panel->photographs_shaped(generation, aspects);
                });
            });
        // Files that are no photographs, or that the run would leave out, take no place.
        if (all_made && current(generation) && made < paths.size())
            panel_.CallAfter([panel = &panel_, generation, made] {
                panel->photographs_listed(generation, made);
            });
    }

    SheetPreviewPanel& panel_;
    const CaptionFonts fonts_;
    const std::string cache_folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> request_;
    bool stopping_ = false;
    std::thread thread_;
};

SheetPreviewPanel::SheetPreviewPanel(wxWindow* parent, CaptionFonts fonts, std::string cache_folder)
    : wxWindow(parent, wxID_ANY) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(FromDIP(wxSize(kSide, kSide)));
    Bind(wxEVT_PAINT, &SheetPreviewPanel::on_paint, this);
    // The tiles are made at the size they are drawn at.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (shown_once_) show(run_);
    });
    loader_ = std::make_unique<Loader>(*this, std::move(fonts), std::move(cache_folder));
}

SheetPreviewPanel::~SheetPreviewPanel() {
    // No result may reach the panel once it is being taken down.
    ++generation_;
    loader_.reset();
}

double SheetPreviewPanel::scale() const {
    if (plan_.paper_width <= 0 || plan_.paper_height <= 0) return 0;
    const wxSize room = GetClientSize() - FromDIP(wxSize(2 * kPadding, 2 * kPadding));
    return std::min(room.x / plan_.paper_width, room.y / plan_.paper_height);
}

void SheetPreviewPanel::show(const RunSettings& run) {
    run_ = run;
    shown_once_ = true;
    PlannedRun planned = plan_run(run_);
    run_plan_ = std::move(planned.plan);
    problem_ = planned.problems.empty() ? std::string() : planned.problems.front().message;
    if (!run_plan_) {
        plan_ = {};
        folder_note_.clear();
        Refresh();
        return;
    }
    plan_ = plan_first_sheet(*run_plan_, std::numeric_limits<std::size_t>::max());
    const std::size_t full_sheet = plan_.tiles.size();

    // The photographs only when their folder is there: the form's folder may be half typed.
    std::error_code error;
    const bool has_folder =
        !run_.input_directory.empty() && std::filesystem::is_directory(run_.input_directory, error);
    folder_note_.clear();
    if (run_.input_directory.empty())
        folder_note_ = tr("No input folder is chosen.");
    else if (!std::filesystem::exists(run_.input_directory, error))
        folder_note_ = missing_input_folder(run_.input_directory);
    const double shown = scale();
    const int shown_width = shown_pixels(plan_.tile_width * shown);
    const int shown_height = shown_pixels(cell_height(plan_.tile_width) * shown);
    std::ostringstream key;
    key << run_.input_directory << '\n'
        << plan_.tile_width << ' ' << full_sheet << ' ' << shown_width << 'x' << shown_height
        << '\n';
    for (const OptionRow& row : option_table())
        if (row.redraws_tiles) key << option_text(row, run_) << '\0';
    key << has_folder;
    if (key.str() != tile_key_) {
        tile_key_ = key.str();
        const std::uint64_t generation = ++generation_;
        tiles_.clear();
        photographs_found_.reset();
        aspects_.clear();
        // A sheet of justified rows may hold more photographs than one of the sample shapes.
        const std::size_t most =
            run_.layout == SheetLayout::justified ? 3 * full_sheet : full_sheet;
        if (has_folder)
            loader_->load({*run_plan_, most, shown_width, shown_height, generation});
        else
            photographs_found_ = 0;
    }
    replan();
    Refresh();
}

void SheetPreviewPanel::replan() {
    // Justified rows follow the photographs' own shapes once they are read.
    if (run_plan_ && !aspects_.empty()) {
        plan_ = plan_first_sheet(*run_plan_, std::numeric_limits<std::size_t>::max(), aspects_);
        return;
    }
    // With fewer photographs than a sheet holds, the sheet ends after the last.
    if (run_plan_ && photographs_found_ && *photographs_found_ > 0 &&
        *photographs_found_ < plan_.tiles.size())
        plan_ = plan_first_sheet(*run_plan_, *photographs_found_);
}

void SheetPreviewPanel::photographs_listed(std::uint64_t generation, std::size_t count) {
    if (generation != generation_.load()) return;
    photographs_found_ = count;
    replan();
    Refresh();
}

void SheetPreviewPanel::photographs_shaped(std::uint64_t generation,
                                           const std::vector<double>& aspects) {
    if (generation != generation_.load()) return;
    aspects_ = aspects;
    replan();
    Refresh();
}

void SheetPreviewPanel::tile_made(std::uint64_t generation, std::size_t place, const Raster& tile) {
    if (generation != generation_.load()) return;
    tiles_[place] = bitmap_of(tile);
    Refresh();
}

void SheetPreviewPanel::on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

wxBitmap SheetPreviewPanel::picture() const {
    wxBitmap bitmap(GetClientSize());
    wxMemoryDC dc(bitmap);
    draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void SheetPreviewPanel::draw(wxDC& dc) const {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const wxSize size = GetClientSize();
    if (!problem_.empty()) {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        const int padding = FromDIP(kPadding);
        const wxString lines = wrapped(dc, to_wx(problem_), size.x - 2 * padding);
        dc.DrawLabel(lines, wxRect(padding, padding, size.x - 2 * padding, size.y - 2 * padding),
                     wxALIGN_CENTER);
        return;
    }
    const double s = scale();
    if (s <= 0 || !run_plan_) return;
    const double left = (size.x - plan_.paper_width * s) / 2;
    // In a panel taller than wide the paper keeps to the top, where a square panel has it.
    const double height = plan_.paper_height * s;
    const double top = (std::min<double>(size.y, std::max<double>(size.x, height)) - height) / 2;
    auto rect = [&](const PlanBox& box) {
        const int x0 = static_cast<int>(std::lround(left + box.left * s));
        const int y0 = static_cast<int>(std::lround(top + box.top * s));
        const int x1 = static_cast<int>(std::lround(left + (box.left + box.width) * s));
        const int y1 = static_cast<int>(std::lround(top + (box.top + box.height) * s));
        return wxRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
    };

    // The paper, with a thin edge so that white paper shows on a light background.
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(rect({0, 0, plan_.paper_width, plan_.paper_height}));

    const Rgb border = run_plan_->border_color;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour_of(border)));
    dc.DrawRectangle(rect(plan_.sheet));

    // Header and footer with their text as the first sheet would say it.
    const int count = static_cast<int>(
        std::min(plan_.tiles.size(), photographs_found_.value_or(plan_.tiles.size())));
    auto heading = [&](const HeadingText& text, const PlanBox& band) {
        if (band.height <= 0) return;
        const wxRect box = rect(band);
        const int pixels = box.height * 2 / 3;
        const wxString filled = to_wx(first_sheet_heading(*run_plan_, text, count));
        if (pixels < 5) {
            // Too small to read: a line of ink as long as the text would be.
            const double letter = std::max(1.0, box.height * 0.35);
            const int length =
                std::max(1, std::min(box.width - 2, static_cast<int>(filled.length() * letter)));
            dc.SetBrush(wxBrush(colour_of(text_color_on(border))));
            dc.DrawRectangle(box.x + (box.width - length) / 2, box.y + box.height / 2 - 1, length,
                             std::max(1, box.height / 3));
            return;
        }
        wxFont font = GetFont();
        font.SetPixelSize(wxSize(0, pixels));
        dc.SetFont(font);
        dc.SetTextForeground(colour_of(text_color_on(border)));
        wxDCClipper clip(dc, box);
        // Centred, as the sheet prints it.
        dc.DrawLabel(filled, box.Deflate(pixels / 3, 0), wxALIGN_CENTER);
    };
    heading(run_plan_->header, plan_.header);
    heading(run_plan_->footer, plan_.footer);

    PlanBox area = plan_.sheet;
    area.top += plan_.header.height;
    area.height -= plan_.header.height + plan_.footer.height;
    if (!folder_note_.empty()) {
        // No photographs to show: boxes would only look like photographs that failed.
        wxRect room = rect(area);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(room);
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxColour(0, 0, 0));
        const int padding = FromDIP(kPadding / 2);
        wxDCClipper clip(dc, room);
        dc.DrawLabel(wrapped(dc, to_wx(folder_note_), room.width - 2 * padding),
                     room.Deflate(padding), wxALIGN_CENTER);
        return;
    }
    dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
    if (plan_.tiles.size() > kMostBoxes) {
        dc.DrawRectangle(rect(area));
        return;
    }
    for (std::size_t place = 0; place < plan_.tiles.size(); ++place) {
        const wxRect box = rect(plan_.tiles[place]);
        auto found = tiles_.find(place);
        if (found == tiles_.end()) {
            dc.DrawRectangle(box);
            continue;
        }
        const wxBitmap& bitmap = found->second;
        if (bitmap.GetWidth() == box.width && bitmap.GetHeight() == box.height) {
            dc.DrawBitmap(bitmap, box.GetTopLeft(), true);
        } else {
            wxImage image = bitmap.ConvertToImage();
            dc.DrawBitmap(wxBitmap(image.Scale(box.width, box.height)), box.GetTopLeft(), true);
        }
    }
}

}  // namespace mosavo
