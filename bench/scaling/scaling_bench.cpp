// The reader's cost per byte of text at two sizes, for texts of several shapes: an ordinary
// mesh, corners that all share one point, corners 0.01 apart, points that share nothing, and
// texts made of one giant line, giant values or empty lines. A reader whose cost grows faster
// than the text shows a higher cost per byte at the larger size.
//
//   scaling_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace pv {
namespace {

std::string Pair(int code, const std::string& value) {
    return std::to_string(code) + "\r\n" + value + "\r\n";
}

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

/// A 3DFACE from four corners.
std::string Face(const double (&c)[4][3]) {
    std::string out = Pair(0, "3DFACE") + Pair(8, "0");
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            out += Pair(10 * (a + 1) + k, Num(c[k][a]));
    return out;
}

const std::string kHead = Pair(0, "SECTION") + Pair(2, "ENTITIES");
const std::string kTail = Pair(0, "ENDSEC") + Pair(0, "EOF");

/// Appends faces made by `face(i)` until the text reaches `bytes`.
std::string Faces(std::size_t bytes, const std::function<std::string(std::size_t)>& face) {
    std::string out = kHead;
    for (std::size_t i = 0; out.size() < bytes; ++i)
        out += face(i);
    return out + kTail;
}

// A closed grid of quads on a cylinder: every corner shared by four faces.
std::string Grid(std::size_t bytes) {
    const std::size_t around = 1000;
    return Faces(bytes, [&](std::size_t i) {
        const double u = static_cast<double>(i % around), v = static_cast<double>(i / around);
        auto at = [&](double a, double h, double* p) {
            const double t = 2 * 3.14159265358979 * a / around;
            p[0] = 100 * std::cos(t);
            p[1] = 100 * std::sin(t);
            p[2] = h;
        };
        double c[4][3];
        at(u, v, c[0]);
        at(u + 1, v, c[1]);
        at(u + 1, v + 1, c[2]);
        at(u, v + 1, c[3]);
        return Face(c);
    });
}

std::string OnePoint(std::size_t bytes) {
    return Faces(bytes, [](std::size_t) {
        const double c[4][3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
        return Face(c);
    });
}

// Corners on a lattice 0.01 apart: every corner lies at the tolerance of its neighbours.
std::string Lattice(std::size_t bytes) {
    const std::size_t side = 2000;
    return Faces(bytes, [&](std::size_t i) {
        const double x = 0.01 * static_cast<double>(i % side);
        const double y = 0.01 * static_cast<double>(i / side);
        const double c[4][3] = {
            {x, y, 0}, {x + 0.01, y, 0}, {x + 0.01, y + 0.01, 0}, {x, y + 0.01, 0}};
        return Face(c);
    });
}

// Random corners: no point is shared, the index only grows.
std::string Scattered(std::size_t bytes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> d(-1000, 1000);
    return Faces(bytes, [&](std::size_t) {
        double c[4][3];
        for (auto& p : c)
            for (double& v : p)
                v = d(random);
        return Face(c);
    });
}

// Corner values of 12000 significant digits each, the most the number scanner keeps: every
// value goes through the slow exact conversion.
std::string WideValues(std::size_t bytes) {
    std::string digits = "1";
    for (int i = 1; i < 12000; ++i)
        digits += static_cast<char>('0' + (i * 7) % 10);
    const std::string value = digits.substr(0, 3) + "." + digits.substr(3);
    return Faces(bytes, [&](std::size_t i) {
        std::string out = Pair(0, "3DFACE");
        for (int k = 0; k < 4; ++k)
            out += Pair(10 + k, value) + Pair(20 + k, std::to_string(i)) + Pair(30 + k, "0");
        return out;
    });
}

std::string OneLine(std::size_t bytes) {
    return std::string(bytes, 'x');
}

std::string LongValue(std::size_t bytes) {
    return kHead + Pair(0, "3DFACE") + Pair(10, "0." + std::string(bytes, '1')) + kTail;
}

std::string LongSkipped(std::size_t bytes) {
    return kHead + Pair(999, std::string(bytes, 'c')) + kTail;
}

std::string EmptyLines(std::size_t bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes / 2; ++i)
        out += "\r\n";
    return out + kHead + kTail;
}

void Read(benchmark::State& state, std::string (*make)(std::size_t)) {
    const std::string text = make(static_cast<std::size_t>(state.range(0)) << 20);
    Tentity e;
    std::size_t faces = 0, points = 0;
    for (auto _ : state) {
        ReadDxfString(e, text);
        faces = e.Faces.size();
        points = e.Points.size();
        benchmark::DoNotOptimize(faces);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["points"] = static_cast<double>(points);
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(text.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Small texts, where the fixed cost of a reading shows: from memory, and from a file as the
// viewer opens one. Sizes in bytes.
void ReadSmall(benchmark::State& state, bool fromFile) {
    const std::string text = Grid(static_cast<std::size_t>(state.range(0)));
    char path[] = "/tmp/polyvane-scaling-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        state.SkipWithError("no temporary file");
    if (fd >= 0) close(fd);
    Tentity e;
    for (auto _ : state) {
        if (fromFile)
            e.LoadFromDxf(path);
        else
            ReadDxfString(e, text);
        benchmark::DoNotOptimize(e.Faces.size());
    }
    unlink(path);
    state.counters["faces"] = static_cast<double>(e.Faces.size());
}
BENCHMARK_CAPTURE(ReadSmall, memory, false)
    ->Arg(1 << 10)
    ->Arg(16 << 10)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadSmall, file, true)
    ->Arg(1 << 10)
    ->Arg(16 << 10)
    ->Unit(benchmark::kMicrosecond);

// Text sizes in MiB: 8 and 128, sixteen times as much, and 32 between them to show where the
// cost per byte levels off.
#define SIZES Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK_CAPTURE(Read, grid, Grid)->SIZES;
BENCHMARK_CAPTURE(Read, one_point, OnePoint)->SIZES;
BENCHMARK_CAPTURE(Read, lattice_0_01, Lattice)->SIZES;
BENCHMARK_CAPTURE(Read, scattered, Scattered)->SIZES;
BENCHMARK_CAPTURE(Read, wide_values, WideValues)->SIZES;
BENCHMARK_CAPTURE(Read, one_line, OneLine)->SIZES;
BENCHMARK_CAPTURE(Read, long_value, LongValue)->SIZES;
BENCHMARK_CAPTURE(Read, long_skipped, LongSkipped)->SIZES;
BENCHMARK_CAPTURE(Read, empty_lines, EmptyLines)->SIZES;

} // namespace
} // namespace pv

BENCHMARK_MAIN();
