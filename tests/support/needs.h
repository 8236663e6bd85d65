// What a test needs from outside the repository: programs found on PATH (Xvfb, xdotool,
// ImageMagick, the JDK, dnsmasq...) and things they must manage (an X server that starts).
// Missing, a need skips the test with its reason; under CI (HANDEMU_CI set and not "0", as
// scripts/test.sh sets it after installing every tool) it fails the test instead, so a run
// that silently tested nothing cannot pass.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline bool testsUnderCi() {
    const char* v = std::getenv("HANDEMU_CI");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The program's path found on PATH, "" when there is none.
inline std::string toolPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// In a test body (or a void helper followed by HM_RETURN_IF_NOT_RUNNING): skips, or fails
// under CI, when the condition does not hold.
#define HM_NEED(condition, reason)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (testsUnderCi()) GTEST_FAIL() << "needed under CI: " << reason;                     \
            GTEST_SKIP() << reason;                                                                \
        }                                                                                          \
    } while (0)

// Each program on PATH, or the same skip or failure naming the first that is missing.
#define HM_NEED_TOOLS(...)                                                                         \
    do {                                                                                           \
        for (const char* hmTool : {__VA_ARGS__})                                                   \
            HM_NEED(!toolPath(hmTool).empty(),                                                     \
                    "needs " << hmTool << " on PATH (scripts/install-deps.sh)");                   \
    } while (0)

// After calling a void helper that uses HM_NEED: leave the test too.
#define HM_RETURN_IF_NOT_RUNNING()                                                                 \
    do {                                                                                           \
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;            \
    } while (0)
