// Time from a request to stop an opening (TOpening::Cancel, what the window's Cancel button
// calls) to the opening's end, at several points of its work: while the bytes are read, and
// after the last byte (normals, centring) or, reading all mesh entities, while blocks are
// placed. Each point is tried several times; the figures are the median and the largest.
//
//     cancel_latency [--all-meshes] [--trials N] FILE...
#include "base/errors.h"
#include "viewer/opening.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TStopPoint {
    const char* Name;
    /// Whether the opening has come far enough to be stopped here.
    std::function<bool(const pv::TReadProgress&)> Reached;
    std::chrono::milliseconds After{0}; ///< waited once it is reached
};

/// One opening stopped at `point`: milliseconds from the request to the end, or -1 when the
/// opening ended before the point was reached.
double StopOnce(const std::string& file, bool allMeshes, const TStopPoint& point) {
    pv::TOpenSettings settings;
    settings.AllMeshes = allMeshes;
    std::atomic<Clock::rep> ended{0};
    pv::TOpening opening(file, settings,
                         [&ended] { ended = Clock::now().time_since_epoch().count(); });
    while (!opening.Done() && !point.Reached(opening.Progress()))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (point.After.count() > 0) std::this_thread::sleep_for(point.After);
    if (opening.Done()) return -1;
    const Clock::time_point asked = Clock::now();
    opening.Cancel();
    const pv::TOpening::TResult result = opening.Take();
    bool cancelled = false;
    try {
        if (result.Error) std::rethrow_exception(result.Error);
    } catch (const pv::TCancelled&) {
        cancelled = true;
    } catch (...) {
    }
    if (!cancelled) return -1; // it ended on its own between the test and the request
    const Clock::time_point end{Clock::duration(ended.load())};
    return std::chrono::duration<double, std::milli>(end - asked).count();
}

} // namespace

int main(int argc, char** argv) {
    bool allMeshes = false;
    int trials = 5;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all-meshes") == 0) {
            allMeshes = true;
        } else if (std::strcmp(argv[i], "--trials") == 0 && i + 1 < argc) {
            trials = std::max(1, std::atoi(argv[++i]));
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: cancel_latency [--all-meshes] [--trials N] FILE...\n");
        return 2;
    }
    const auto share = [](double s) {
        return [s](const pv::TReadProgress& p) {
            const std::uint64_t total = p.TotalBytes;
            return total > 0 && static_cast<double>(p.Bytes) >= s * static_cast<double>(total);
        };
    };
    const auto placed = [](double s) {
        return [s](const pv::TReadProgress& p) {
            const std::uint64_t total = p.TotalPlacements;
            return total > 0 && static_cast<double>(p.Placements) >= s * static_cast<double>(total);
        };
    };
    using std::chrono::milliseconds;
    const std::vector<TStopPoint> points = {
        {"reading 10%", share(0.1)},
        {"reading 50%", share(0.5)},
        {"reading 90%", share(0.9)},
        {"last byte read", share(1.0)},
        {"last byte + 100 ms", share(1.0), milliseconds(100)},
        {"last byte + 300 ms", share(1.0), milliseconds(300)},
        {"placing 50%", placed(0.5)},
    };
    std::printf("%-28s %-20s %8s %8s %6s\n", "file", "stopped at", "median", "largest", "tries");
    for (const std::string& file : files) {
        const std::string base = file.substr(file.find_last_of('/') + 1);
        for (const TStopPoint& point : points) {
            std::vector<double> ms;
            for (int t = 0; t < trials; ++t)
                if (const double m = StopOnce(file, allMeshes, point); m >= 0) ms.push_back(m);
            if (ms.empty()) continue; // the opening never got there (no blocks, or too fast)
            std::sort(ms.begin(), ms.end());
            std::printf("%-28s %-20s %6.2f ms %6.2f ms %6zu\n", base.c_str(), point.Name,
                        ms[ms.size() / 2], ms.back(), ms.size());
        }
    }
    return 0;
}
