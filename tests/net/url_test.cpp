// URL.find and the schemes: socket URIs with their mode and timeout, malformed URIs and their
// messages, schemes that no package holds or that are no class name, the image's schemes that
// a program's package cannot shadow, debug and resource, and serial mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

using namespace net_test;

TEST(UrlFind, SchemesUrisAndTheirRefusals) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    // In serial mode a socket wants the serial stack: with no device its open fails at once
    // (a real port with no peer on it would never answer the connect).
    setenv("HANDEMU_SERIAL", "/nonexistent/handemu-serial", 1);
    VmRunResult r = runNetProgram(NET_ARCHIVE, "net.Urls", std::to_string(echo.port));
    unsetenv("HANDEMU_SERIAL");
    const std::string base = "socket://127.0.0.1:" + std::to_string(echo.port);
    const std::string url = "socket url://127.0.0.1:" + std::to_string(echo.port);
    const std::string iae = " -> java.lang.IllegalArgumentException: ";
    EXPECT_EQ(programOutput(r.console),
              "connect 1\n" + url + "\nread yes, write yes, timeout 0\necho ok\n" + url +
                  "/r/3000\nread yes, write no, timeout 3000\n"
                  "null" +
                  iae +
                  "bad URI\n"
                  "noscheme" +
                  iae +
                  "bad URI: ':' expected after scheme\n"
                  ":x" +
                  iae +
                  "bad URI: no scheme specified\n"
                  "socket url:127.0.0.1:80\n"
                  "socket:127.0.0.1:80" +
                  iae +
                  "bad URI: \"//\" omitted\n"
                  "socket url://127.0.0.1\n"
                  "socket://127.0.0.1" +
                  iae +
                  "bad URI: ':' expected before port\n"
                  "socket url://127.0.0.1:0\n"
                  "socket://127.0.0.1:0" +
                  iae +
                  "bad URI: bad port number 0\n"
                  "socket url://127.0.0.1:x\n"
                  "socket://127.0.0.1:x" +
                  iae +
                  "bad URI: no decimal port\n"
                  "socket url://127.0.0.1:80/q/1\n"
                  "socket://127.0.0.1:80/q/1" +
                  iae +
                  "bad URI: bad mode\n"
                  "socket url://127.0.0.1:80//1\n"
                  "socket://127.0.0.1:80//1" +
                  iae +
                  "bad URI: no mode\n"
                  "socket url://127.0.0.1:80/r/x\n"
                  "socket://127.0.0.1:80/r/x" +
                  iae +
                  "bad URI: bad timeout\n"
                  "nosuch:x -> org.kwis.msf.io.SchemeNotFoundException: can't find socket for "
                  "nosuch:x\n"
                  "java.lang.Thread:x -> org.kwis.msf.io.SchemeNotFoundException: can't find "
                  "socket for java.lang.Thread:x\n"
                  "net.Loud:x -> org.kwis.msf.io.SchemeNotFoundException: can't find socket for "
                  "net.Loud:x\n"
                  "events: -> com.tolven.javax.microedition.io.events\n"
                  "Plain:x -> org.kwis.msf.io.SchemeNotFoundException: can't find socket for "
                  "Plain:x\n"
                  "Loud made\nLoud:x -> net.Loud\n"
                  "to the console\n"
                  "resource cafe\n"
                  "missing resource no resource no/such/member\n"
                  "serial connect 1, attached 0\n" +
                  url + ":wire\n" + base +
                  " -> org.kwis.msf.io.SchemeNotFoundException: can't find socket for " + base +
                  "\n")
        << r.console;
}

} // namespace
