#pragma once
// One QApplication for a test executable whose tests need widgets, with the application-wide
// dialog and field behaviour the program installs at start; headless through
// QT_QPA_PLATFORM=offscreen. Each executable registers it once under its own name.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>

#include "DesktopConventions.h"

class QtApplicationEnvironment : public ::testing::Environment {
public:
    explicit QtApplicationEnvironment(const char* name) : m_name(name) {}

    void SetUp() override {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char* argv[] = {m_name.data(), nullptr};
            m_app = std::make_unique<QApplication>(argc, argv);
        }
        desktop::InstallConventions();
    }
    void TearDown() override { m_app.reset(); }

private:
    std::string m_name;
    std::unique_ptr<QApplication> m_app;
};
