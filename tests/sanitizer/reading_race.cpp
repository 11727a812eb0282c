// A fault made on purpose, for the ThreadSanitizer build only: the window's thread looks at a
// model while a reading thread fills it, trusting a flag that orders nothing (a relaxed
// atomic where a release and an acquire belong). ThreadSanitizer must report the race under
// the suppressions every test runs with; CTest expects this program to fail (WILL_FAIL).
// The window's side runs inside Qt's event loop, so every stack of that thread passes through
// Qt: a suppression that matched Qt anywhere on a stack would hide this race, and ours.
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace {

constexpr int kFaces = 2000;

// `n` triangles as 3DFACEs, each a little higher than the one before.
std::string Faces(int n) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        const std::string z = std::to_string(i);
        text += "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n" + z + "\n11\n1\n21\n0\n31\n" + z +
                "\n12\n1\n22\n1\n32\n" + z + "\n13\n1\n23\n1\n33\n" + z + "\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel shown(QStringLiteral("Reading..."));
    shown.show();

    const std::string text = Faces(kFaces);
    pv::Tentity model;
    std::atomic<bool> read{false};
    std::string error;
    std::thread reading([&] {
        try {
            pv::ReadDxfString(model, text);
        } catch (const std::exception& e) {
            error = e.what();
        }
        read.store(true, std::memory_order_relaxed); // the fault: no release
    });

    std::size_t faces = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &application, [&] {
        if (!read.load(std::memory_order_relaxed)) return; // the fault: no acquire
        faces = model.Faces.size();
        shown.setText(QString::number(faces) + QStringLiteral(" faces"));
        QApplication::quit();
    });
    tick.start(1);
    QApplication::exec();
    reading.join();

    // Exit code 0 fails the test: ThreadSanitizer alone turns it into another (66) when it
    // reports. A reading that went wrong is told apart by its own line.
    if (faces != kFaces || !error.empty())
        std::printf("the reading went wrong: %zu faces seen, error '%s'\n", faces, error.c_str());
    return 0;
}
