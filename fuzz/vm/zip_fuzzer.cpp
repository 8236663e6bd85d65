// Feeds arbitrary bytes to the ZIP reader as an archive and reads every member it lists.
#include "vm/zip.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZipArchive zip = ZipArchive::overMemory(data, size);
    if (zip.open() != ZipError::None) return 0;
    std::vector<uint8_t> out;
    zip.forEachEntry([&](std::string_view name, const ZipMember& m) {
        if (m.uncompressedSize > (1u << 22)) return true;
        out.resize(m.uncompressedSize);
        zip.read(m, name, out.data(), out.size());
        return true;
    });
    return 0;
}
