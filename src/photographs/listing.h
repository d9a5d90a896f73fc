#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/run_settings.h"
#include "core/shown_name.h"

namespace mosavo {

/// Whether a listed path names a picture to place: the path holds ".jpg", ".jpeg", ".JPEG" or
/// ".JPG" somewhere (case as written), and its last component starts with neither "." nor "_".
bool passes_name_filter(const std::string& path);

/// The files that a run writes in `folder`: its pages and document maps ({name}{n}.jpg and
/// {name}{n}.txt), its PDF ({name}.pdf) and its CSV index ({name}.csv). Never pictures of a run,
/// even when the output folder lies inside the input folder.
struct OwnOutput {
    std::string folder;
    std::string name;
};

/// What a listing takes besides the folder: the order of names and which files are pictures.
struct ListingRule {
    /// Names in natural order (natural_less) at every level rather than in byte order.
    bool natural_names = false;
    /// With PhotographFormats::all, every file named with the extension of a format the program
    /// reads is a picture too (picture_format.h).
    PhotographFormats formats = PhotographFormats::jpeg;
    /// Keeps a camera raw file whose folder holds a JPEG of the same stem; otherwise only the
    /// JPEG is listed.
    bool keep_pairs = false;
};

/// The result of listing an input folder.
struct Listing {
    /// Absolute paths of the pictures in placing order, the name filter applied.
    std::vector<std::string> pictures;
    /// Why the folder itself could not be listed; empty when it could.
    std::string error;
    /// Subfolders that could not be listed, each with the reason; their pictures are missing.
    std::vector<std::pair<std::string, std::string>> unlisted_folders;
    /// How many files were left out as pages or maps named like the run's own.
    int left_out = 0;
};

/// Lists `folder` (made absolute against the working folder). Without `subdirs`, every entry of
/// the folder itself, files and subfolders alike; with it, every file of the folder and of its
/// subfolders at any depth, a folder's own files before its subfolders', links to folders not
/// followed. Entries are sorted by name at every level. Files named like `own_output`'s files in
/// its folder are left out.
/// `rule` sets the order of names and which files are pictures.
Listing list_photographs(const std::string& folder, bool subdirs, const OwnOutput& own_output = {},
                         const ListingRule& rule = {});

/// The listing a run with `settings` makes: its input folder, with or without subfolders, in the
/// order of names and of the formats it asks for, without its own output. The run and the
/// options dialog's picture of the first sheet both list this way.
Listing list_run_photographs(const RunSettings& settings);

}  // namespace mosavo
