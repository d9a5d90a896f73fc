#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "settings/file_replace.h"
#include "settings/settings_format.h"

namespace mosavo {

namespace {

// The whole content of a regular file. Opening without blocking keeps a named pipe put in the
// file's place from stalling start-up; it is then refused as not a regular file.
std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> content;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        content.emplace();
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                content.reset();
                break;
            }
            if (got == 0) break;
            content->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return content;
}

}  // namespace

std::optional<Config> read_settings_file(const std::filesystem::path& path) {
    std::optional<std::string> bytes = read_regular_file(path);
    if (!bytes) return std::nullopt;
    return decode_settings(*bytes);
}

void write_settings_file(const std::filesystem::path& path, const Config& config) {
    replace_file(path, encode_settings(config));
}

}  // namespace mosavo
