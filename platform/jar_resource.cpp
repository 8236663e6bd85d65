/*
 * Opens an archive, scans its entries for a name and unpacks the match into a malloc block sized
 * from its entry, with one exit after the open that closes the file whether or not the rest
 * worked.
 */
#include "platform/jar_resource.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "handset/fs.h"
#include "vm/osdep.h"
#include "vm/zip.h"

namespace {

// Finds a member of size above 0 by its exact name.
bool findResource(const ZipArchive& zip, std::string_view name, ZipMember* member) {
    bool found = false;
    ZipError error = zip.forEachEntry([&](std::string_view entry, const ZipMember& m) {
        if (m.uncompressedSize == 0 || entry != name) return true;
        *member = m;
        found = true;
        return false;
    });
    return error == ZipError::None && found;
}

} // namespace

uint8_t* jarGetResourceToBuffer(const char* archivePath, const char* name, int32_t* size) {
    if (!archivePath || !name) return nullptr;
    int32_t fd = MH_fsOpen(archivePath, MH_FS_READ);
    if (fd < 0) {
        osDepPrintf("[JarFile_getResource] open fail %s\n", archivePath);
        return nullptr;
    }
    ZipArchive zip = ZipArchive::overFile(fd);
    ZipMember member;
    uint8_t* block = nullptr;
    // The size must fit the int32_t reported in *size, so a member above 2147483647 bytes is
    // refused before anything is allocated.
    if (zip.open() == ZipError::None && findResource(zip, name, &member) &&
        member.uncompressedSize <= INT32_MAX) {
        block = static_cast<uint8_t*>(std::malloc(member.uncompressedSize));
        // A failed read frees the block, so a partly filled one never reaches the caller, and
        // *size stays unwritten.
        if (block && zip.read(member, name, block, member.uncompressedSize) != ZipError::None) {
            std::free(block);
            block = nullptr;
        }
        if (block) *size = int32_t(member.uncompressedSize);
    }
    MH_fsClose(fd);
    return block;
}
