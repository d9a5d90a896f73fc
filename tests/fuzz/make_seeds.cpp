// Writes the fuzzer's starting corpus into the folder given as argument: files as the writer
// makes them, and the variants that the reader also takes (bare LF, references, double quotes).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_format.h"

namespace {

using mosavo::Config;

void write_seed(const std::filesystem::path& folder, const std::string& name,
                const std::string& bytes) {
    // A temporary stream opened in binary mode keeps the bytes free of newline translation and
    // closes the file at the end of the statement.
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The string is taken by value, so the caller's copy keeps its carriage returns and this one turns
// CRLF line ends into bare LF.
std::string without_carriage_returns(std::string bytes) {
    std::erase(bytes, '\r');
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the folder, is required; anything else prints usage and exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    std::filesystem::path folder = argv[1];
    // The folder and any missing parents are created, so the seeds can be written into a fresh
    // path.
    std::filesystem::create_directories(folder);

    Config first_close = mosavo::default_config("C:\\Desk", "C:\\Pics");
    first_close.set(mosavo::key::tile_width, std::string("250"));
    first_close.set(mosavo::key::border_thickness, std::string("5"));
    // Keys and values with both quote kinds, a high byte, control characters, a backslash, the
    // lowest int64 and an empty key all exercise the writer's escaping.
    Config awkward = mosavo::default_config("/home/u/Desktop", "/home/u/Pictures");
    awkward.set("it's", std::string("say \"hi\""));
    awkward.set("a'b\"c", std::string("caf\xe9\t\n\r\\\x01\x7f"));
    // The lowest int64 is spelled as a subtraction because 9223372036854775808 alone does not fit
    // a signed 64-bit literal.
    awkward.set("numbers", std::int64_t{-9223372036854775807 - 1});
    awkward.set("", std::string());

    write_seed(folder, "first-close", mosavo::encode_settings(first_close));
    write_seed(folder, "defaults", mosavo::encode_settings(mosavo::default_config("/d", "/p")));
    write_seed(folder, "awkward", mosavo::encode_settings(awkward));
    write_seed(folder, "bare-lf", without_carriage_returns(mosavo::encode_settings(awkward)));
    write_seed(folder, "empty", mosavo::encode_settings(Config()));
    // These seeds are written by hand rather than by encode_settings, so they hold input the
    // writer does not produce.
    write_seed(folder, "references",
               "(dp0\nS'input_directory'\np1\nS\"it's\"\np2\nsS'output_directory'\np3\ng2\n"
               "sg1\nS'\\x41\\xe9'\nsS'showdir'\nI00\ns.");
    write_seed(folder, "pairs-in-d", "(S'a'\nI1\nS'b'\nS''\nd.");
    return 0;
}
