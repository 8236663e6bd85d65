// Entry of the emulator program.
#include "handset/startup.h"
#include "vm/variant.h"

int main(int argc, char** argv) {
    selectBuildVariant(kMainBuild);
    return emulatorMain(argc, argv);
}
