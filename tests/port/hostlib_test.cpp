/*
 * Loads a shared library by its bare name, looks up symbols in it and checks the error text after
 * failures, all from a temporary current directory.
 */
#include "port/hostlib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(HostLib, BareNameIsFoundInTheCurrentDirectory) {
    char pattern[] = "/tmp/handemu-hostlib-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    fs::copy_file(TEST_LIBRARY, dir / "dev.so");
    fs::path before = fs::current_path();
    // The copy lies only in this directory, so the bare name can be found only after the change.
    fs::current_path(dir);

    void* library = hostLoadLibrary("dev.so");
    EXPECT_NE(library, nullptr) << hostLibraryError();
    EXPECT_NE(hostGetProcAddress(library, "handemuTestExport"), nullptr);
    EXPECT_EQ(hostGetProcAddress(library, "__setnEnv"), nullptr);
    EXPECT_STRNE(hostLibraryError(), "");
    hostFreeLibrary(library);

    EXPECT_EQ(hostLoadLibrary("missing.so"), nullptr);
    EXPECT_STRNE(hostLibraryError(), "");
    EXPECT_EQ(hostLoadLibrary(""), nullptr);

    // The current directory belongs to the whole process, so it is restored before the temporary
    // one goes.
    fs::current_path(before);
    fs::remove_all(dir);
}

} // namespace
