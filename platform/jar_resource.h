// JAR resources: members of a program's archive read by name, for the program manager's
// "client.dll", the applet API and the resource natives. Entries of size 0 (directories,
// empty files) are never found.
#pragma once

#include <cstdint>

// The member name of the archive at archivePath (a path of the handset file layer) in a new
// block of the host heap, which the caller frees with std::free; its size in *size. Null on
// any failure; an archive that cannot be opened is reported on the console.
uint8_t* jarGetResourceToBuffer(const char* archivePath, const char* name, int32_t* size);
