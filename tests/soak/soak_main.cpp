// Entry of the soak test: one QApplication for the process, made only when tests run.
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
