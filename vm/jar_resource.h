// JAR resources: members of a program's archive read by name, for the program manager's
// "client.dll" and the applet API. Entries of size 0 (directories, empty files) are never
// found. Archives are named by paths of the handset file layer; one that cannot be opened is
// reported on the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vm/object.h"

// A library member (the program's "client.dll"), read only after its directory record and its
// first bytes pass: it is at most maxBytes, and check(first bytes, their count) answers null
// (else the reason). 1 with the bytes, 0 when the archive has no such member, -1 (with the
// reason) when it is refused or cannot be read. Memory stays within maxBytes whatever the
// archive says.
int32_t jarGetResourceToBuffer(const char* archivePath, const char* name, uint32_t maxBytes,
                               const char* (*check)(const uint8_t* head, size_t size),
                               std::vector<uint8_t>* bytes, std::string* problem);

// The member in a new byte array: 1 with the array and its size, 0 when the archive cannot be
// opened, -1 when the member is missing or cannot be read, -2 when memory runs out.
int32_t jarGetResource(const char* archivePath, const char* name, Ref* array, int32_t* size);

// The names of the archive's members of size above 0, in directory order, in a new String
// array (none: no array, *names stays as it is): 0, -1 when the archive has no readable
// directory, -2 when memory runs out (reported on the console).
int32_t listJarEntries(int32_t fd, Ref* names);

// The member in a new system byte array of program programIndex (kept by the collector until
// released): 1 with the array and its size, 0 when the archive cannot be opened, -1 when the
// member is missing or cannot be read, -2 when memory runs out.
int32_t jarGetResourceArray(const char* archivePath, const char* name, int programIndex, Ref* array,
                            int32_t* size);

// Resource handles of the applet API. Each program has its own table, which
// jarResourceFreeProgram empties when the program ends; a handle is checked against the
// calling program's table on every use.
// A handle (above 0) for the member and its size, or -12 when the archive cannot be opened
// or holds no such member. Asking again for the same member gives the same handle.
int32_t jarOpenResource(int programIndex, const char* archivePath, const char* name, int32_t* size);
// Reads the member of the handle into the byte array, whose first capacity bytes it may use:
// 0, -18 when capacity is smaller than the member, -1 on any other failure.
int32_t jarReadResource(int programIndex, int32_t handle, Ref array, int32_t capacity);
void jarResourceFreeProgram(int programIndex);

// Natives of an archive class that the class image does not have, so nothing binds them:
// (String archive, String member) -> byte[] or null, and (String archive) -> the String[] of
// listJarEntries or null. Archive paths of more than 39 and 59 characters and member names of
// more than 255 are refused, never cut; running out of memory throws OutOfMemoryError.
extern "C" void JarFile_getResource();
extern "C" void JarFile_getJarList();
