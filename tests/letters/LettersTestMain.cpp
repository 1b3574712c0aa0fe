#include "core/Settings.h"
#include "letters/LetterDocument.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never touch the real user's settings or data.
    QStandardPaths::setTestModeEnabled(true);
    tv::ensureGuiApplication();
    tv::TGlobalBlowFish::Create();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    tv::TGlobalBlowFish::Destroy();
    return rc;
}
