#include "core/Settings.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never touch the real user's settings or data.
    QStandardPaths::setTestModeEnabled(true);
    // Text layout and PDF need a QGuiApplication; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tv::TGlobalBlowFish::Create();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    tv::TGlobalBlowFish::Destroy();
    return rc;
}
