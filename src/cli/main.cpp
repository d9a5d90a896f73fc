#include <cstdio>

int main() {
    std::puts("usage: mosavo-cli [OPTIONS] INPUT_DIR OUTPUT_DIR");
    return 0;
}
