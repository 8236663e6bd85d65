// The sample Jlet in Handemu on a real X server (Xvfb): the launcher starts it, it shows on
// the default skin's LCD, and a click on a skin key and a PC key sent with xdotool change the
// screen; the skin's END key ends the program and the process exits 0. The screenshots are
// left in the test's folder: "sample_start.png", "sample_digit.png", "sample_moved.png". An
// unknown Jlet class ends the process with status 0 too.
#include "handset/skin_picture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLcdX = 30, kLcdY = 64, kLcdW = 240,
              kLcdH = 320; // in the skin's picture

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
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
int waitExit(pid_t pid, int timeoutMs) {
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
std::string waitForLine(int fd, const std::string& prefix, int timeoutMs) {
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

class XServer {
public:
    XServer() {
        int display = 70 + (getpid() + 101) % 200;
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
               fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
            ++display;
        name_ = ":" + std::to_string(display);
        socket_ = "/tmp/.X11-unix/X" + std::to_string(display);
        pid_ = spawn({"/usr/bin/Xvfb", name_, "-screen", "0", "420x800x24", "-nolisten", "tcp"}, {},
                     "", nullptr);
        for (int i = 0; i < 100 && !fs::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~XServer() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool up() const { return fs::exists(socket_); }
    const std::string& name() const { return name_; }

    QImage screenshot(const std::string& file) const {
        std::string path = (fs::current_path() / file).string();
        if (std::system(
                ("/usr/bin/import -display " + name_ + " -window root png:" + path).c_str()))
            return {};
        return QImage(QString::fromStdString(path));
    }
    bool xdotool(const std::string& args) const {
        return std::system(("DISPLAY=" + name_ + " /usr/bin/xdotool " + args).c_str()) == 0;
    }

private:
    std::string name_, socket_;
    pid_t pid_ = -1;
};

// Where the skin's picture lies on the screen: the offset at which every tested pixel of the
// picture outside the LCD matches. -1, -1 when the picture is not shown.
QPoint findPicture(const QImage& screen, const SkinPicture& picture) {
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

QImage lcdOf(const QImage& screen, QPoint at) {
    return screen.copy(at.x() + kLcdX, at.y() + kLcdY, kLcdW, kLcdH);
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Pixels of the sample's title band colour (0x2060A0 through RGB565) in the LCD's top rows.
int titlePixels(const QImage& lcd) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < lcd.width(); ++x)
            if ((lcd.pixel(x, y) & 0xFFFFFF) == 0x2161A5) ++n;
    return n;
}

TEST(SampleJletUnderXvfb, RunsOnTheSkinAndEndsOnTheEndKey) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/import", "/usr/bin/xdotool"})
        if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool;
    XServer x;
    ASSERT_TRUE(x.up()) << "Xvfb did not start";
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));

    fs::path home = fs::current_path() / "sample_jlet_run";
    fs::create_directories(home);
    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY, "-classpath", SAMPLE_JAR, "-SKIN=" DEFAULT_SKIN,
                       "org.kwis.msp.lcdui.Main", "SampleJlet"},
                      {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy",
                       "XDG_RUNTIME_DIR=/tmp", "LSAN_OPTIONS=suppressions=" QT_XCB_LEAKS},
                      home.string(), &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :SampleJlet");

    // The first paint of the sample: its title band on the LCD.
    QImage screen;
    QPoint at(-1, -1);
    for (int tries = 0; tries < 50; ++tries) {
        screen = x.screenshot("sample_start.png");
        if (!screen.isNull()) {
            at = findPicture(screen, picture);
            if (at.x() >= 0 && titlePixels(lcdOf(screen, at)) > 240 * 20) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GE(at.x(), 0) << "the skin is not on the screen";
    QImage start = lcdOf(screen, at);
    ASSERT_GT(titlePixels(start), 240 * 20) << "the sample did not paint its card";

    auto click = [&](int px, int py) {
        return x.xdotool("mousemove " + std::to_string(at.x() + px) + " " +
                         std::to_string(at.y() + py) + " click 1");
    };
    // The skin's "5" key: the square grows.
    ASSERT_TRUE(click(150, 598));
    EXPECT_EQ(waitForLine(out, "sample: ", 10000), "sample: digit 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QImage digit = lcdOf(x.screenshot("sample_digit.png"), at);
    EXPECT_GT(differingPixels(start, digit), 100);

    // The PC's Right arrow: the square moves.
    ASSERT_TRUE(x.xdotool("key Right"));
    std::string moved = waitForLine(out, "sample: ", 10000);
    EXPECT_EQ(moved.rfind("sample: at ", 0), 0u) << moved;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QImage after = lcdOf(x.screenshot("sample_moved.png"), at);
    EXPECT_GT(differingPixels(digit, after), 100);
    EXPECT_EQ(titlePixels(after),
              titlePixels(start)); // only the square's area was repainted

    // The skin's END key ends the program, and with it the process.
    ASSERT_TRUE(click(242, 460));
    EXPECT_EQ(waitForLine(out, "sample: ", 10000), "sample: end");
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

TEST(SampleJletUnderXvfb, UnknownJletClassEndsTheProcessWithStatusZero) {
    fs::path home = fs::current_path() / "sample_jlet_run";
    fs::create_directories(home);
    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY, "-classpath", SAMPLE_JAR, "-SKIN=" DEFAULT_SKIN,
                       "org.kwis.msp.lcdui.Main", "NoSuchJlet"},
                      {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=/tmp",
                       "LSAN_OPTIONS=suppressions=" QT_XCB_LEAKS},
                      home.string(), &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :NoSuchJlet");
    EXPECT_EQ(waitForLine(out, "cannot instantiate class ", 10000),
              "cannot instantiate class NoSuchJlet");
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

} // namespace
