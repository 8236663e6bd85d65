// Sends the process's standard output (the console) to a file while it lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "handset/services/console.h"

// Points descriptor 1 at a new temporary file, keeps a duplicate of the old one in saved_, and
// reads the file back on request. While saved_ is not negative the capture is active and text
// rereads the file. The first finish restores stdout and keeps the text for later calls, so the
// destructor may call it again.
class StdoutCapture {
public:
    StdoutCapture() {
        // Output still buffered must reach the old stdout first, or it would land in the file.
        consoleFlush();
        std::fflush(stdout);
        char name[] = "/tmp/stdout_capture_XXXXXX";
        fd_ = mkstemp(name);
        path_ = name;
        saved_ = dup(1);
        dup2(fd_, 1);
    }
    ~StdoutCapture() { finish(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    const std::string& path() const { return path_; }
    // What was printed so far.
    std::string text() {
        if (saved_ >= 0) {
            consoleFlush();
            std::fflush(stdout);
            return read();
        }
        return text_;
    }
    // Gives stdout back; everything that was printed.
    std::string finish() {
        if (saved_ >= 0) {
            consoleFlush();
            std::fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            close(fd_);
            saved_ = -1;
            text_ = read();
            // Deleted only after read, which opens the file by its path.
            unlink(path_.c_str());
        }
        return text_;
    }

private:
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int fd_ = -1;
    int saved_ = -1;
    std::string path_;
    std::string text_;
};
