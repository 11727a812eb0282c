// One GL light source: its colour components and the GL light it drives.
#pragma once

#include <cstdint>

namespace pv {

class Tlight {
public:
    /// Light numbers 1 to 8 drive GL_LIGHT0 to GL_LIGHT7; any other number leaves LightId 0.
    /// Makes no GL call.
    explicit Tlight(std::uint8_t number);
    virtual ~Tlight() = default;

    void SetAmbient(float r, float g, float b, float a);
    void SetDiffuse(float r, float g, float b, float a);
    void SetSpecular(float r, float g, float b, float a);
    /// Sends ambient, diffuse and specular, then enables the light (needs a current context).
    void Apply() const;

    float Ambient[4];
    float Diffuse[4];
    float Specular[4];
    std::uint32_t LightId = 0;
};

} // namespace pv
