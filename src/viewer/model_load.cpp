#include "model_load.h"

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

} // namespace

void LoadModel(Tentity& entity, const std::string& fileName, const TOpenSettings& settings,
               TLoadTimes* times) {
    entity.SetColour(kModelColour.R, kModelColour.G, kModelColour.B);
    {
        const TStopwatch watch(times ? &times->Read : nullptr);
        entity.Clear();
        const std::unique_ptr<ByteSource> source = settings.OpenSource
                                                       ? settings.OpenSource(fileName)
                                                       : std::make_unique<FileSource>(fileName);
        ReadDxf(entity, *source, {settings.Progress});
    }
    {
        const TStopwatch watch(times ? &times->Normals : nullptr);
        entity.ComputeNormals();
    }
    {
        const TStopwatch watch(times ? &times->Centre : nullptr);
        entity.CentreOnOrigin();
    }
    entity.SetPosition(kModelPosition.x, kModelPosition.y, kModelPosition.z);
}

} // namespace pv
