#include "ui/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace mosavo {
namespace {

TEST(ProgramFolder, FromTheFirstArgument) {
    std::string cwd = std::filesystem::current_path().string();
    set_current_directory_from("/opt/mosavo/bin/mosavo");
    EXPECT_EQ(current_directory(), "/opt/mosavo/bin");
    set_current_directory_from("tools/../bin/mosavo");
    EXPECT_EQ(current_directory(), cwd + "/bin");
    set_current_directory_from("./mosavo");
    EXPECT_EQ(current_directory(), cwd);
    // No folder part: where this very program lives.
    set_current_directory_from("mosavo");
    EXPECT_EQ(current_directory(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace mosavo
