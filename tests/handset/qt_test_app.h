// The QApplication of a test program that drives widgets (offscreen unless the environment
// names another platform), made once for all its tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

class QtTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "handemu_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

inline const auto* const g_qtTestApplication =
    ::testing::AddGlobalTestEnvironment(new QtTestApplication);
