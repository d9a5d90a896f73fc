#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "core/raster.h"
#include "core/run_settings.h"
#include "run/run_plan.h"
#include "run/sheet_preview.h"

class wxDC;
class wxPaintEvent;

namespace mosavo {

/// A small picture of a run's first sheet: the paper, the sheet on it, the header and footer,
/// and a box for every tile, which fills with the photograph that the run would place there
/// once a background loader has made it. Drawing takes only the layout's arithmetic; listing
/// the folder and making the tiles happen off the GUI thread, and a change of settings drops
/// tiles still being made for the old ones.
class SheetPreviewPanel : public wxWindow {
public:
    /// `fonts` draw the tiles' captions; decoded photographs are read from and kept in the tile
    /// cache in `cache_folder` while the settings use it (empty for none).
    SheetPreviewPanel(wxWindow* parent, CaptionFonts fonts, std::string cache_folder = {});
    ~SheetPreviewPanel() override;

    /// Draws the first sheet of a run with these settings; loads its photographs anew when the
    /// settings change what the tiles show.
    void show(const RunSettings& run);

    /// What keeps the settings from making a sheet, in the check's words; empty when none.
    const std::string& problem() const { return problem_; }
    /// What the picture says in place of the photographs when the input folder is missing;
    /// empty when it is there.
    const std::string& folder_note() const { return folder_note_; }
    /// The tile boxes drawn.
    std::size_t tile_count() const { return plan_.tiles.size(); }
    /// The tiles that show a photograph.
    std::size_t tiles_shown() const { return tiles_.size(); }
    /// The photographs of the first sheet: those listed once the loader has looked, then those
    /// that made tiles once it has made them all; nothing until it has looked.
    std::optional<std::size_t> photographs_found() const { return photographs_found_; }
    /// What the panel shows, drawn anew at its size.
    wxBitmap picture() const;
    /// The plan drawn.
    const SheetPlan& plan() const { return plan_; }

private:
    class Loader;

    void on_paint(wxPaintEvent& event);
    void draw(wxDC& dc) const;
    void replan();
    void photographs_listed(std::uint64_t generation, std::size_t count);
    void photographs_shaped(std::uint64_t generation, const std::vector<double>& aspects);
    void tile_made(std::uint64_t generation, std::size_t place, const Raster& tile);
    double scale() const;

    RunSettings run_;
    // The plan of run_, when its settings make one.
    std::optional<RunPlan> run_plan_;
    bool shown_once_ = false;
    SheetPlan plan_;
    std::string problem_;
    std::string folder_note_;
    // What the tiles of the last loading were made for; a change starts a new loading.
    std::string tile_key_;
    std::optional<std::size_t> photographs_found_;
    // In justified rows: the shapes of the photographs that take places, once read.
    std::vector<double> aspects_;
    std::map<std::size_t, wxBitmap> tiles_;
    std::atomic<std::uint64_t> generation_{0};
    std::unique_ptr<Loader> loader_;
};

}  // namespace mosavo
