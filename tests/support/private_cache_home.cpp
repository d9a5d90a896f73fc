// Linked into every test program: runs that take the user's cache folder ($XDG_CACHE_HOME)
// get a private one of this process, removed at its end, and never the real ~/.cache.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateCacheHome {
    PrivateCacheHome() {
        const char* temp = std::getenv("TMPDIR");
        path = std::string(temp && *temp ? temp : "/tmp") + "/mosavo-test-cache-XXXXXX";
        if (mkdtemp(path.data()))
            setenv("XDG_CACHE_HOME", path.c_str(), 1);
        else
            path.clear();
    }
    ~PrivateCacheHome() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const PrivateCacheHome private_cache_home;

}  // namespace
