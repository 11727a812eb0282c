// Entry of the window tests: one QApplication for the process, made only when tests run, so
// listing the tests needs no display.
#include "app/viewer.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // Whatever keeps settings of its own in the user's folder (Qt's file dialog remembers the
    // folders it visited) keeps them in a folder of the run instead, gone at its end.
    const QTemporaryDir userSettings;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, userSettings.path());
    QApplication application(argc, argv);
    pv::PrepareViewer();
    return RUN_ALL_TESTS();
}
