// What the file and database tests share: a scratch handset root, the test archive run as
// the system program or as other programs with an "__env__" of their own, and the files the
// programs leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/handset/scratch_dir.h"
#include "tests/vm/vm_run.h"

namespace filestest {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path);
// What the programs printed, without the VM's diagnostics, the logs of the file layer and
// the database ("opendir", "MC_...", "java/...") and the Jlet launcher's own lines.
std::string programLines(const std::string& console);
void writeFile(const fs::path& path, const std::string& bytes);
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The handset root of this test on the host.
    fs::path W() const { return scratch_.path() / "W"; }

    // The archive as the system program (rights, "/W/pri/" and "/W/sh/"); `before` runs on
    // the VM thread first.
    VmRunResult runSystem(const char* mainClass, const std::string& arguments,
                          std::function<void()> before = {});
    // The archive copied into "/W/apps/<dir>/" beside an "__env__" with these rights and
    // directories; answers its handset path.
    std::string installProgram(const std::string& dir, uint32_t rights,
                               const std::string& privateDir, const std::string& sharedDir);
    // files.Launch as the system program, running the programs its words name (see
    // Launch.java) as program 1 in turn.
    VmRunResult runPrograms(const std::vector<std::string>& words);

    ScratchDir scratch_;
};

// The natives of files.Launch (and those of files.PeekB, bound when it starts).
void bindLaunchNatives();

} // namespace filestest
