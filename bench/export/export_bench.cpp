// The time of writing a model's mesh (ExportMesh, what --export and the window's export do)
// against the time of reading it as the viewer does (LoadModel: reading, normals, centring),
// in the same process and rounds, one after the other, so that a change in the machine's
// load falls on both alike. Prints the medians over the rounds and their ratios.
//
//     export_bench [--rounds N] [--all-meshes] [--work DIR] FILE
#include "viewer/mesh_export.h"
#include "viewer/model_load.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    bool allMeshes = false;
    std::filesystem::path work = std::filesystem::temp_directory_path();
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--all-meshes") == 0) {
            allMeshes = true;
        } else if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc) {
            work = argv[++i];
        } else {
            file = argv[i];
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: export_bench [--rounds N] [--all-meshes] [--work DIR] FILE\n");
        return 2;
    }
    struct TFormat {
        const char* Name;
        pv::TMeshFormat Format;
        std::vector<double> Seconds;
        std::uintmax_t Bytes = 0;
    } formats[] = {{"stl", pv::TMeshFormat::Stl, {}, 0},
                   {"obj", pv::TMeshFormat::Obj, {}, 0},
                   {"ply", pv::TMeshFormat::Ply, {}, 0}};
    std::vector<double> reads;
    std::size_t faces = 0;
    for (int round = 0; round < rounds; ++round) {
        pv::Tentity entity;
        pv::TOpenSettings settings;
        settings.AllMeshes = allMeshes;
        pv::TReadReport report;
        const Clock::time_point start = Clock::now();
        pv::LoadModel(entity, file, settings, nullptr, &report);
        reads.push_back(SecondsSince(start));
        faces = entity.Faces.size();
        for (TFormat& f : formats) {
            const std::filesystem::path out =
                work / ("export_bench." + std::to_string(::getpid()) + "." + f.Name);
            pv::TExportOptions options;
            options.Format = f.Format;
            options.Centre = entity.Centre;
            const Clock::time_point begin = Clock::now();
            pv::ExportMesh(entity, out.string(), options);
            f.Seconds.push_back(SecondsSince(begin));
            f.Bytes = std::filesystem::file_size(out);
            std::filesystem::remove(out);
        }
    }
    const double read = Median(reads);
    std::printf("%s: %zu faces, %d rounds, medians\n", file.c_str(), faces, rounds);
    std::printf("  read (LoadModel)  %7.3f s\n", read);
    for (const TFormat& f : formats)
        std::printf("  export %s        %7.3f s  %6.1f MB  %.2f of the reading\n", f.Name,
                    Median(f.Seconds), static_cast<double>(f.Bytes) / 1e6,
                    Median(f.Seconds) / read);
    return 0;
}
