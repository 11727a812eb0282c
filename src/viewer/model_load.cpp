/*
 * Carries a model from file to a placed entity in a fixed order: colour, reading, normals,
 * centring, position. LoadModel hands the reader pointers into the report and lets a stopwatch in
 * each block write its time on leaving, so what was reached is recorded even when a step throws.
 * After a 3DFACE reading without faces, a second pass through the same Open can count what the
 * other reading would find, using a sink that drops the triangles.
 */
#include "model_load.h"

#include "base/errors.h"
#include "dxf/mesh_reader.h"
#include "file_tail.h"
#include "mesh/dxf_load.h"

#include <chrono>

namespace pv {

namespace {

// Writes the seconds of its own life to `seconds` (when not null), also when an error ends it.
class TStopwatch {
public:
    explicit TStopwatch(double* seconds) : seconds_(seconds) {}
    TStopwatch(const TStopwatch&) = delete;
    TStopwatch& operator=(const TStopwatch&) = delete;
    ~TStopwatch() {
        if (seconds_ != nullptr)
            *seconds_ =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    double* seconds_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A sink that keeps nothing.
class TNoFaces : public TFaceSink {
public:
    void Triangle(const TCorner&, const TCorner&, const TCorner&, TEdgeBits) override {}
};

std::unique_ptr<ByteSource> Open(const std::string& fileName, const TOpenSettings& settings) {
    return settings.OpenSource ? settings.OpenSource(fileName)
                               : std::make_unique<FileSource>(fileName);
}

// What the reading of all mesh entities finds in the file, as far as it gets.
TMeshStats CountAllMeshes(const std::string& fileName, const TOpenSettings& settings) {
    // Declared outside the try, so that the counts made before an error are still returned.
    TMeshStats stats;
    TNoFaces none;
    try {
        const std::unique_ptr<ByteSource> source = Open(fileName, settings);
        // Added to the total that the first pass left, because the file is read again: a size hint
        // of 1000 bytes raises the total by another 1000.
        if (settings.Progress != nullptr) settings.Progress->TotalBytes += source->SizeHint();
        ReadAllMeshes(*source, none, stats, settings.Progress);
    } catch (const PvError&) {
        // A count as far as the reading gets is all a hint needs.
    }
    return stats;
}

} // namespace

void LoadModel(Tentity& entity, const std::string& fileName, const TOpenSettings& settings,
               TLoadTimes* times, TReadReport* report) {
    TReadReport unused;
    TReadReport& read = report != nullptr ? *report : unused;
    // Reset before anything can throw, so a report used twice keeps nothing of the earlier
    // opening.
    read = {};
    read.AllMeshes = settings.AllMeshes;
    entity.SetColour(kModelColour.R, kModelColour.G, kModelColour.B);
    {
        const TStopwatch watch(times ? &times->Read : nullptr);
        entity.Clear();
        const std::unique_ptr<ByteSource> source = Open(fileName, settings);
        if (settings.Progress != nullptr) settings.Progress->TotalBytes += source->SizeHint();
        TDxfReadOptions options;
        options.Progress = settings.Progress;
        options.AllMeshes = settings.AllMeshes;
        options.DrawingColours = settings.DrawingColours;
        options.Background = settings.Background;
        options.Stats = &read.Stats;
        options.EntitiesFound = &read.EntitiesFound;
        options.Binary = &read.Binary;
        ReadDxf(entity, *source, options);
        // Reached only when ReadDxf has returned, so after a reading error EndsWithEof stays
        // false.
        read.EndsWithEof = FileEndsWithEof(fileName, source->SizeHint());
    }
    // A binary file gives an empty model here whatever it holds, and has a hint of its own, so no
    // second pass is made for it.
    if (!settings.AllMeshes && settings.CountOtherReading && entity.Faces.empty() && !read.Binary)
        read.Other = CountAllMeshes(fileName, settings);
    {
        const TStopwatch watch(times ? &times->Normals : nullptr);
        entity.ComputeNormals(settings.Progress);
    }
    {
        const TStopwatch watch(times ? &times->Centre : nullptr);
        entity.CentreOnOrigin(settings.Progress);
    }
    entity.SetPosition(kModelPosition.x, kModelPosition.y, kModelPosition.z);
}

} // namespace pv
