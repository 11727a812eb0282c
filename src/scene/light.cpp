#include "light.h"

#include <GL/gl.h>

namespace pv {

Tlight::Tlight(std::uint8_t number) {
    SetAmbient(0.5f, 0.5f, 0.5f, 1.0f);
    SetDiffuse(0.25f, 0.25f, 0.25f, 1.0f);
    SetSpecular(0.1f, 0.1f, 0.1f, 1.0f);
    if (number >= 1 && number <= 8) LightId = GL_LIGHT0 + (number - 1u);
}

void Tlight::SetAmbient(float r, float g, float b, float a) {
    Ambient[0] = r;
    Ambient[1] = g;
    Ambient[2] = b;
    Ambient[3] = a;
}

void Tlight::SetDiffuse(float r, float g, float b, float a) {
    Diffuse[0] = r;
    Diffuse[1] = g;
    Diffuse[2] = b;
    Diffuse[3] = a;
}

void Tlight::SetSpecular(float r, float g, float b, float a) {
    Specular[0] = r;
    Specular[1] = g;
    Specular[2] = b;
    Specular[3] = a;
}

// A LightId of 0 is still sent: GL rejects each call as an invalid enumerant and the light
// lights nothing.
void Tlight::Apply() const {
    glLightfv(LightId, GL_AMBIENT, Ambient);
    glLightfv(LightId, GL_DIFFUSE, Diffuse);
    glLightfv(LightId, GL_SPECULAR, Specular);
    glEnable(LightId);
}

} // namespace pv
