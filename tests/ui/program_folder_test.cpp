/*
 * Checks that set_program_folder_from turns a program path into its folder. Absolute paths keep
 * their folder, and relative ones resolve against the working directory with dot parts folded
 * away.
 */
#include "ui/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace mosavo {
namespace {

TEST(ProgramFolder, FromTheFirstArgument) {
    std::string cwd = std::filesystem::current_path().string();
    set_program_folder_from("/opt/mosavo/bin/mosavo");
    EXPECT_EQ(program_folder(), "/opt/mosavo/bin");
    // Here "tools/.." cancels out, which leaves cwd plus "/bin".
    set_program_folder_from("tools/../bin/mosavo");
    EXPECT_EQ(program_folder(), cwd + "/bin");
    set_program_folder_from("./mosavo");
    EXPECT_EQ(program_folder(), cwd);
    // No folder part: where this very program lives.
    set_program_folder_from("mosavo");
    EXPECT_EQ(program_folder(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

}  // namespace
}  // namespace mosavo
