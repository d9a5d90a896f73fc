// Writes the bash completion of mosavo-cli from its template and the table of options, so that
// the words it offers for a value are always those the program takes. Run by the build.
// Usage: mosavo_write_completion TEMPLATE OUTPUT

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "cli/completion_script.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mosavo_write_completion TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "mosavo_write_completion: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::optional<std::string> script = mosavo::completion_script(text.str());
    if (!script) {
        std::cerr << "mosavo_write_completion: " << argv[1] << " has no line "
                  << mosavo::kValueWordsMark << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << *script;
    out.close();
    if (!out) {
        std::cerr << "mosavo_write_completion: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
