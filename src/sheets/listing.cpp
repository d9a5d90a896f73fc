/*
 * Lists the picture files of a folder, alone or with all its subfolders, as absolute paths in a
 * fixed order. list_pictures normalises the folder, gathers candidate paths either from one
 * read_names call or from walk, and keeps those that pass passes_name_filter. Only the
 * single-folder listing reports a read failure; walk skips any subfolder it cannot read.
 */
#include "sheets/listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace mosavo {

namespace {

// Names in byte order, so the order is the same on every run and every machine.
bool read_names(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    // readdir returns null both at the end and on failure, so errno is cleared first and read
    // afterwards to tell the two apart.
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    int read_error = errno;
    closedir(dir);
    if (read_error != 0) {
        error = std::strerror(read_error);
        return false;
    }
    // Sorting happens only on success; on a read error `names` may still hold the entries read so
    // far.
    std::sort(names.begin(), names.end());
    return true;
}

std::string join(const std::string& folder, const std::string& name) {
    // Keeps the root from giving "//name".
    return folder == "/" ? folder + name : folder + "/" + name;
}

// A folder's own files first, then each subfolder walked whole; links to folders are neither
// listed nor followed, so a link cycle cannot trap the walk. An explicit stack keeps deep trees
// off the call stack.
void walk(const std::string& top, std::vector<std::string>& files) {
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> names;
        std::string ignored;
        if (!read_names(folder, names, ignored)) continue;
        std::vector<std::string> subfolders;
        for (const std::string& name : names) {
            std::string path = join(folder, name);
            struct stat link_info {};
            // Both lstat and stat are needed: a link to a folder is a folder to stat but a link to
            // lstat, so it lands in neither list. A link to a file, or a broken link, fails the
            // folder test and is listed as a file.
            bool is_link = lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode);
            struct stat info {};
            bool is_folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            if (!is_folder)
                files.push_back(path);
            else if (!is_link)
                subfolders.push_back(path);
        }
        // Pushed in reverse, so the first subfolder in byte order is popped and walked first.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

std::string absolute_normal(const std::string& folder) {
    std::error_code ignored;
    std::string path = std::filesystem::absolute(folder, ignored).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string file_name_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool passes_name_filter(const std::string& path) {
    static const char* const kMarks[] = {".jpg", ".jpeg", ".JPEG", ".JPG"};
    // A mark is sought anywhere in the whole path, folder names included, and only in the four
    // spellings listed.
    bool marked = std::any_of(std::begin(kMarks), std::end(kMarks), [&](const char* mark) {
        return path.find(mark) != std::string::npos;
    });
    std::string name = file_name_of(path);
    // The leading '.' or '_' test looks at the file's own name only.
    return marked && !name.starts_with('.') && !name.starts_with('_');
}

Listing list_pictures(const std::string& folder, bool subdirs) {
    Listing listing;
    std::string top = absolute_normal(folder);
    std::vector<std::string> paths;
    if (subdirs) {
        walk(top, paths);
    } else {
        std::vector<std::string> names;
        if (!read_names(top, names, listing.error)) return listing;
        for (const std::string& name : names) paths.push_back(join(top, name));
    }
    for (std::string& path : paths)
        if (passes_name_filter(path)) listing.pictures.push_back(std::move(path));
    return listing;
}

}  // namespace mosavo
