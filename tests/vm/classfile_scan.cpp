// Parses every .class file under the given directories and reports what was refused and why.
// A crash (or a sanitizer report) is the failure; refusals are expected for newer features.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/vm/classes_test_util.h"
#include "vm/class_parser.h"
#include "vm/fatal.h"

int main(int argc, char** argv) {
    bootClasses();
    classFileQuiet = true;
    std::map<std::string, int> reasons;
    long parsed = 0, refused = 0;
    for (int a = 1; a < argc; a++) {
        for (auto& entry : std::filesystem::recursive_directory_iterator(argv[a])) {
            if (entry.path().extension() != ".class") {
                continue;
            }
            std::vector<uint8_t> bytes = readFile(entry.path().string());
            ClassSlot* cls = newClassRecord();
            if (parseClassFile(cls, bytes.data(), uint32_t(bytes.size()), nullptr)) {
                refused++;
                reasons[classFileError()]++;
            } else {
                parsed++;
            }
            if ((parsed + refused) % 200 == 0) {
                bootClasses(); // drop the records gathered so far
            }
        }
    }
    std::printf("parsed %ld, refused %ld\n", parsed, refused);
    for (auto& [why, n] : reasons) {
        std::printf("  %6d %s\n", n, why.c_str());
    }
    return parsed > 0 ? 0 : 1;
}
