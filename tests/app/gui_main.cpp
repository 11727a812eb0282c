// Entry of the window tests: one QApplication for the process, made only when tests run, so
// listing the tests needs no display.
#include "app/viewer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    pv::PrepareViewer();
    return RUN_ALL_TESTS();
}
