// Entry of the emulator program.
#include "handset/startup.h"

int main(int argc, char** argv) {
    return emulatorMain(argc, argv);
}
