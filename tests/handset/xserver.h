// Programs on a real X server (Xvfb) for tests: starting them with their output on a pipe,
// waiting for their lines and their end, screenshots, xdotool, and where the default skin's
// picture and its LCD lie on a screenshot.
#pragma once

#include <QImage>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "handset/skin_picture.h"
#include "tests/support/needs.h"

// The default skin's LCD in its picture.
constexpr int kLcdX = 30, kLcdY = 64, kLcdW = 240, kLcdH = 320;

inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& dir, int* out) {
    int fds[2];
    if (out && pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (out) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        }
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        *out = fds[0];
    }
    return pid;
}

// The exit status, or -1 when the process is still running after timeoutMs (it is then killed).
inline int waitExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Lines from the pipe until one starts with prefix; "" when the pipe closes or time runs out.
inline std::string waitForLine(int fd, const std::string& prefix, int timeoutMs) {
    std::string line;
    for (int waited = 0; waited < timeoutMs;) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 100000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) {
            waited += 100;
            continue;
        }
        char c;
        if (read(fd, &c, 1) != 1) return "";
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind(prefix, 0) == 0) return line;
        line.clear();
    }
    return "";
}

// Pixels that differ between two images of one size (all of them when the sizes differ),
// leaving out those in `ignored`.
inline int pixelsDiffering(const QImage& a, const QImage& b, const QRect& ignored = {}) {
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !ignored.contains(x, y)) ++n;
    return n;
}

// Polls until done() holds or timeoutMs pass: for states that a program reaches in its own
// time (a repaint shown, a menu open), never a fixed sleep.
template <class Done>
bool waitUntil(Done done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class XServer {
public:
    explicit XServer(int width = 420, int height = 800) {
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string xvfb = toolPath("Xvfb");
        if (xvfb.empty()) return;
        // Xvfb takes a free display itself and writes its number once it accepts clients: two
        // servers started at once (tests run beside each other) never share one.
        int out = -1;
        pid_ = spawn({xvfb, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, {}, "",
                     &out);
        if (pid_ <= 0) return;
        const std::string number = waitForLine(out, "", 10000);
        close(out);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
        name_ = ":" + number;
        socket_ = "/tmp/.X11-unix/X" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool up() const { return !socket_.empty() && std::filesystem::exists(socket_); }
    const std::string& name() const { return name_; }
    // What Handemu needs to show its window here; Qt's own leaks go to the suppressions file,
    // with full stacks: Qt has no frame pointers, so fast unwinding stops before its D-Bus frames.
    std::vector<std::string> handemuEnvironment(const std::string& leakSuppressions) const {
        return {"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy",
                "XDG_RUNTIME_DIR=/tmp",
                "LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions=" + leakSuppressions};
    }

    QImage screenshot(const std::string& file) const {
        std::string path = (std::filesystem::current_path() / file).string();
        if (std::system(
                (toolPath("import") + " -display " + name_ + " -window root png:" + path).c_str()))
            return {};
        return QImage(QString::fromStdString(path));
    }
    bool xdotool(const std::string& args) const {
        return std::system(("DISPLAY=" + name_ + " " + toolPath("xdotool") + " " + args).c_str()) ==
               0;
    }
    // The id of the first window whose title is exactly `title`, waiting up to timeoutMs for
    // it to be shown; "" when none is.
    std::string windowId(const std::string& title, int timeoutMs) const {
        std::string command = "DISPLAY=" + name_ + " " + toolPath("xdotool") +
                              " search --onlyvisible --name '^" + title + "$' 2>/dev/null";
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            std::string id;
            if (FILE* p = popen(command.c_str(), "r")) {
                char line[64];
                if (fgets(line, sizeof line, p)) id = line;
                pclose(p);
            }
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            if (!id.empty()) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    // Takes screenshots (kept as `file`) until one differs from `before` in more than 1000
    // pixels outside `ignored` (a program's LCD, which changes on its own): a menu or dialog
    // has opened.
    bool waitForScreenChange(const QImage& before, const std::string& file, int timeoutMs,
                             const QRect& ignored = {}) const {
        return waitUntil(
            [&] {
                QImage now = screenshot(file);
                return !now.isNull() && pixelsDiffering(before, now, ignored) > 1000;
            },
            timeoutMs);
    }
    // A screenshot of one window (kept as file in the current directory).
    QImage windowShot(const std::string& id, const std::string& file) const {
        std::string path = (std::filesystem::current_path() / file).string();
        if (std::system(
                (toolPath("import") + " -display " + name_ + " -window " + id + " png:" + path)
                    .c_str()))
            return {};
        return QImage(QString::fromStdString(path));
    }

private:
    std::string name_, socket_;
    pid_t pid_ = -1;
};

// Where the skin's picture lies on the screen: the offset at which every tested pixel of the
// picture outside the LCD matches. -1, -1 when the picture is not shown.
inline QPoint findPicture(const QImage& screen, const SkinPicture& picture) {
    for (int oy = 0; oy + picture.height <= screen.height(); ++oy) {
        for (int ox = 0; ox + picture.width <= screen.width(); ++ox) {
            bool match = true;
            for (int y = 0; match && y < picture.height; y += 7) {
                for (int x = 0; match && x < picture.width; x += 5) {
                    if (x >= kLcdX && x < kLcdX + kLcdW && y >= kLcdY && y < kLcdY + kLcdH)
                        continue;
                    match = (screen.pixel(ox + x, oy + y) & 0xFFFFFF) ==
                            (picture.pixels[y * picture.width + x] & 0xFFFFFF);
                }
            }
            if (match) return {ox, oy};
        }
    }
    return {-1, -1};
}

inline QRect lcdRect(QPoint at) {
    return {at.x() + kLcdX, at.y() + kLcdY, kLcdW, kLcdH};
}
inline QImage lcdOf(const QImage& screen, QPoint at) {
    return screen.copy(lcdRect(at));
}

// The LCD of the skin at `at` once a repaint has reached the screen: the first grab (kept as
// `file`) that differs from `before` in more than `pixels` pixels, else the last one (null
// when no grab could be taken).
inline QImage waitForLcdChange(const XServer& x, QPoint at, const QImage& before, int pixels,
                               const std::string& file) {
    QImage lcd;
    waitUntil(
        [&] {
            lcd = lcdOf(x.screenshot(file), at);
            return !lcd.isNull() && pixelsDiffering(before, lcd) > pixels;
        },
        20000);
    return lcd;
}

// The sample Jlet's title band colour (0x2060A0 through RGB565) as the LCD shows it lit, and
// at 80 percent while the backlight is off (7 seconds after start-up or the last key press).
inline constexpr QRgb kSampleTitleLit = 0x2161A5, kSampleTitleDim = 0x1A4D84;

// Pixels of that colour, lit or dimmed, in the LCD's top rows: more than 240 x 20 once it has
// painted its card.
inline int sampleTitlePixels(const QImage& lcd, bool litOnly = false) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < lcd.width(); ++x) {
            QRgb c = lcd.pixel(x, y) & 0xFFFFFF;
            if (c == kSampleTitleLit || (!litOnly && c == kSampleTitleDim)) ++n;
        }
    return n;
}

// Takes screenshots (kept as `file`) until the sample Jlet has painted its card on the skin;
// the picture's place on the screen, -1, -1 when it never did.
inline QPoint waitForSampleCard(const XServer& x, const SkinPicture& picture,
                                const std::string& file, QImage& screen) {
    for (int tries = 0; tries < 50; ++tries) {
        screen = x.screenshot(file);
        if (!screen.isNull()) {
            QPoint at = findPicture(screen, picture);
            if (at.x() >= 0 && sampleTitlePixels(lcdOf(screen, at)) > 240 * 20) return at;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {-1, -1};
}
