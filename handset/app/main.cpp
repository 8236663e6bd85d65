// Entry of the emulator program.
#include <cstdio>

int main(int, char**) {
    std::puts("Handemu");
    return 0;
}
