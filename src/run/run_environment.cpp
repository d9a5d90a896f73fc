#include "run/run_environment.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/translation.h"
#include "photographs/photograph_order.h"
#include "text/caption_font.h"
#include "tiles/tile_cache.h"

extern char** environ;

namespace mosavo {

namespace {

double wall_clock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string open_with_default_application(const std::string& path) {
    // The path is one argument of its own: no shell ever reads it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) return fill_in(tr("cannot start xdg-open: %s"), std::strerror(error));
    // The viewer may stay open for hours; reap xdg-open whenever it ends, without waiting here.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return {};
}

RunEnvironment desktop_environment() {
    RunEnvironment environment = headless_environment();
    environment.pause = [](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    return environment;
}

RunEnvironment headless_environment() {
    RunEnvironment environment;
    environment.pause = [](double) {};
    environment.clock = wall_clock;
    environment.shuffle = shuffle_with_seed;
    // A fresh seed on every run: two runs over one folder place pictures differently.
    environment.draw_seed = draw_random_seed;
    environment.open_file = open_with_default_application;
    environment.caption_fonts = find_caption_fonts();
    environment.cache_folder = default_tile_cache_folder();
    return environment;
}

}  // namespace mosavo
