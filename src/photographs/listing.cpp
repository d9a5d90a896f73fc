#include "photographs/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "photographs/photograph_format.h"
#include "photographs/photograph_order.h"

namespace mosavo {

namespace {

// One entry of a folder: its name, and whether the walk goes into it (a folder that is not a
// link to one).
struct Entry {
    std::string name;
    bool walk_into = false;
};

// Byte order of names unless the listing asks for natural order.
void sort_entries(std::vector<Entry>& entries, bool natural) {
    if (natural)
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return natural_less(a.name, b.name); });
    else
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

// Entries in byte order of their names, so the order is the same on every run and every
// machine (or in natural order when the listing asks for it). For a walk, kinds are asked
// relative to the open folder, so that they hold however long the path to it is; otherwise every
// entry counts, files and folders alike.
bool read_entries(const std::string& folder, bool walking, bool natural,
                  std::vector<Entry>& entries, std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    for (;;) {
        errno = 0;  // readdir tells its failure only through errno
        dirent* entry = readdir(dir);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (!walking) {
            entries.push_back({entry->d_name, false});
            continue;
        }
        struct stat link_info {};
        struct stat info {};
        bool is_link = fstatat(dirfd(dir), entry->d_name, &link_info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISLNK(link_info.st_mode);
        bool is_folder = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        // A link to a folder is neither a file nor walked: a link cycle cannot trap the walk.
        if (is_folder && is_link) continue;
        entries.push_back({entry->d_name, is_folder});
    }
    int read_error = errno;
    closedir(dir);
    if (read_error != 0) {
        error = std::strerror(read_error);
        return false;
    }
    sort_entries(entries, natural);
    return true;
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? folder + name : folder + "/" + name;
}

// A folder's own files first, then each subfolder walked whole. An explicit stack keeps deep
// trees off the call stack.
void walk(const std::string& top, Listing& listing, std::vector<std::string>& files, bool natural) {
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        std::vector<Entry> entries;
        std::string error;
        if (!read_entries(folder, true, natural, entries, error)) {
            if (folder == top)
                listing.error = error;
            else
                listing.unlisted_folders.emplace_back(folder, error);
            continue;
        }
        std::vector<std::string> subfolders;
        for (const Entry& entry : entries)
            (entry.walk_into ? subfolders : files).push_back(join(folder, entry.name));
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

// Tells the run's own files by name first, and only for those asks whether they lie
// in the output folder: the same folder whatever path or link leads there.
class OwnOutputTest {
public:
    explicit OwnOutputTest(const OwnOutput& own_output) : name_(own_output.name) {
        active_ = !own_output.folder.empty() && !name_.empty() &&
                  stat(own_output.folder.c_str(), &folder_) == 0;
    }
    bool matches(const std::string& path) const {
        if (!active_) return false;
        std::string name = file_name_of(path);
        if (!named_like_own(name)) return false;
        struct stat folder {};
        std::string parent = path.substr(0, path.size() - name.size());
        return stat(parent.c_str(), &folder) == 0 && folder.st_dev == folder_.st_dev &&
               folder.st_ino == folder_.st_ino;
    }

private:
    // Pages and maps are NAME{n}.jpg and NAME{n}.txt; the PDF and the CSV index NAME.pdf and
    // NAME.csv.
    bool named_like_own(const std::string& name) const {
        if (!name.starts_with(name_) || name.size() < name_.size() + 4) return false;
        std::string_view rest = std::string_view(name).substr(name_.size());
        std::string_view extension = rest.substr(rest.size() - 4);
        std::string_view number = rest.substr(0, rest.size() - 4);
        if (number.empty()) return extension == ".pdf" || extension == ".csv";
        if (extension != ".jpg" && extension != ".txt") return false;
        return number.find_first_not_of("0123456789") == std::string_view::npos;
    }

    std::string name_;
    struct stat folder_ {};
    bool active_ = false;
};

// Names starting with "." or "_" are never pictures of a run.
bool is_hidden(const std::string& path) {
    std::string name = file_name_of(path);
    return name.starts_with('.') || name.starts_with('_');
}

std::string absolute_normal(const std::string& folder) {
    std::error_code ignored;
    std::string path = std::filesystem::absolute(folder, ignored).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool passes_name_filter(const std::string& path) {
    static const char* const kMarks[] = {".jpg", ".jpeg", ".JPEG", ".JPG"};
    bool marked = std::any_of(std::begin(kMarks), std::end(kMarks), [&](const char* mark) {
        return path.find(mark) != std::string::npos;
    });
    std::string name = file_name_of(path);
    return marked && !name.starts_with('.') && !name.starts_with('_');
}

Listing list_photographs(const std::string& folder, bool subdirs, const OwnOutput& own_output,
                         const ListingRule& rule) {
    Listing listing;
    std::string top = absolute_normal(folder);
    std::vector<std::string> paths;
    if (subdirs) {
        walk(top, listing, paths, rule.natural_names);
    } else {
        std::vector<Entry> entries;
        if (!read_entries(top, false, rule.natural_names, entries, listing.error)) return listing;
        for (const Entry& entry : entries) paths.push_back(join(top, entry.name));
    }
    OwnOutputTest own(own_output);
    for (std::string& path : paths) {
        if (!passes_name_filter(path) && !(rule.formats == PhotographFormats::all &&
                                           has_photograph_extension(path) && !is_hidden(path)))
            continue;
        if (own.matches(path))
            ++listing.left_out;
        else
            listing.pictures.push_back(std::move(path));
    }
    if (rule.formats == PhotographFormats::all && !rule.keep_pairs)
        drop_raw_beside_jpeg(listing.pictures);
    return listing;
}

Listing list_run_photographs(const RunSettings& settings) {
    ListingRule rule;
    rule.natural_names = settings.order != PhotographOrder::name;
    rule.formats = settings.formats;
    rule.keep_pairs = settings.keep_pairs;
    return list_photographs(settings.input_directory, settings.subdirs,
                            {settings.output_directory, settings.output_filename}, rule);
}

}  // namespace mosavo
