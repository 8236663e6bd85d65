// Runs the Handemu program headless in a folder, its console in a file of that folder.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A status of 127 can also mean that the child never got to run the program.
struct HandemuRun {
    int status = -1; // exit status, -1 when it did not exit normally
    std::string out;
};

// Forks, runs the program and waits without a time limit, then reads its whole standard output
// back. Give binary and dir as absolute paths: the child changes folder before it uses either path
// again.
inline HandemuRun runHandemuIn(const std::string& binary, const std::filesystem::path& dir,
                               std::vector<std::string> args) {
    std::string outPath = (dir / "out.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !freopen(outPath.c_str(), "w", stdout)) {
            _exit(127);
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv;
        std::string program = binary;
        argv.push_back(program.data());
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    HandemuRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}
