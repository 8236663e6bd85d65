// Runs a shell command for a test and answers its standard output; the command must succeed.
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

inline std::string shellOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}
