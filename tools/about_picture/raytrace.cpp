/*
 * Draws a fixed scene of a cube, a cone and a sphere by casting several rays through each pixel.
 * For each ray the three Hit functions share one Hit record, and each replaces it only with a
 * nearer intersection, so their order does not matter. Shade turns the nearest hit into a colour,
 * and RenderSolids averages these into RGBA with coverage as alpha. OnWhite flattens the result
 * for formats without alpha. Ray directions must have unit length, since HitSphere and Shade rely
 * on it.
 */
#include "raytrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace about {

namespace {

// Serves for points, directions and colours alike; as a colour, x, y and z are red, green and blue
// from 0 to 1.
struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The vector must not be zero, or the division yields NaN components.
Vec Unit(Vec a) {
    return a * (1.0 / std::sqrt(Dot(a, a)));
}

struct Hit {
    // Infinity stands for "nothing hit": any real intersection is nearer, and RenderSolids tests
    // for it.
    double t = std::numeric_limits<double>::infinity();
    Vec normal;
    Vec colour;
    double shininess = 0; ///< 0: no highlight
};

// Used both as the least distance that counts as in front of the eye and as the limit below which
// a divisor counts as zero.
constexpr double kEpsilon = 1e-9;

// Sphere of radius r around c.
void HitSphere(Vec origin, Vec dir, Vec c, double r, Vec colour, Hit& best) {
    const Vec oc = origin - c;
    // With a unit direction the quadratic's leading factor is 1 and b is half the linear one. From
    // 5 units away, aimed at the centre of a sphere of radius 1: b = -5, disc = 25 - 24 = 1, t =
    // 4.
    const double b = Dot(oc, dir);
    const double disc = b * b - (Dot(oc, oc) - r * r);
    if (disc < 0) return;
    const double t = -b - std::sqrt(disc);
    if (t <= kEpsilon || t >= best.t) return;
    best = {t, Unit(origin + dir * t - c), colour, 24};
}

// Cube of side 2h around c, turned by `angle` radians about the vertical axis.
void HitCube(Vec origin, Vec dir, Vec c, double h, double angle, Vec colour, Hit& best) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    // The two turns are inverses and keep lengths, so a t found in the cube's own axes is valid
    // for the world ray too.
    auto toLocal = [&](Vec v) { return Vec{cs * v.x - sn * v.z, v.y, sn * v.x + cs * v.z}; };
    auto toWorld = [&](Vec v) { return Vec{cs * v.x + sn * v.z, v.y, -sn * v.x + cs * v.z}; };
    const Vec o = toLocal(origin - c);
    const Vec d = toLocal(dir);
    double tNear = -std::numeric_limits<double>::infinity();
    double tFar = std::numeric_limits<double>::infinity();
    int axis = 0;
    double sign = 1;
    const double os[3] = {o.x, o.y, o.z};
    const double ds[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces: it either misses the cube or is not limited
        // by them.
        if (std::fabs(ds[i]) < kEpsilon) {
            if (std::fabs(os[i]) > h) return;
            continue;
        }
        double t1 = (-h - os[i]) / ds[i];
        double t2 = (h - os[i]) / ds[i];
        // A ray going up the axis enters at the -h face, whose normal is -1; going down it, the
        // distances come out swapped and the normal is +1.
        double s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The ray is inside only once it has entered all three pairs of faces, so the latest entry
        // gives the face that is hit.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return;
    }
    if (tNear <= kEpsilon || tNear >= best.t) return;
    Vec n;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    best = {tNear, toWorld(n), colour, 0};
}

// Upright cone: apex at `apex`, base circle of radius r at height apex.y - height.
void HitCone(Vec origin, Vec dir, Vec apex, double r, double height, Vec colour, Hit& best) {
    const double k = (r / height) * (r / height);
    const Vec o = origin - apex;
    // x^2 + z^2 = k y^2 with -height <= y <= 0
    const double a = dir.x * dir.x + dir.z * dir.z - k * dir.y * dir.y;
    const double b = 2 * (o.x * dir.x + o.z * dir.z - k * o.y * dir.y);
    const double cc = o.x * o.x + o.z * o.z - k * o.y * o.y;
    const double disc = b * b - 4 * a * cc;
    // When a is near zero the ray runs parallel to the cone's slope and the division would blow
    // up; only the base is tested then.
    if (disc >= 0 && std::fabs(a) > kEpsilon) {
        const double sq = std::sqrt(disc);
        double ts[2] = {(-b - sq) / (2 * a), (-b + sq) / (2 * a)};
        // A steep ray makes a negative, which reverses the order of the roots.
        if (ts[0] > ts[1]) std::swap(ts[0], ts[1]);
        for (double t : ts) {
            const Vec p = o + dir * t;
            // The equation also describes a mirrored cone above the apex and goes on below the
            // base. If the nearer root lies there, the farther one may still be valid.
            if (t <= kEpsilon || t >= best.t || p.y > 0 || p.y < -height) continue;
            // The gradient of x^2 + z^2 - k y^2, halved. As p.y is negative, the normal points
            // outwards and up.
            best = {t, Unit({p.x, -k * p.y, p.z}), colour, 0};
            break;
        }
    }
    // The base disc replaces a side hit only if it is nearer. A horizontal ray never crosses its
    // plane.
    if (std::fabs(dir.y) > kEpsilon) {
        const double t = (-height - o.y) / dir.y;
        const Vec p = o + dir * t;
        if (t > kEpsilon && t < best.t && p.x * p.x + p.z * p.z <= r * r)
            best = {t, {0, -1, 0}, colour, 0};
    }
}

Vec Shade(const Hit& hit, Vec dir) {
    const Vec light = Unit({-0.3, 1.0, 0.5});
    // Surfaces turned away from the light keep 0.3 of their colour; one facing it gets the full
    // 1.0.
    const double diffuse = std::max(0.0, Dot(hit.normal, light));
    Vec c = hit.colour * (0.3 + 0.7 * diffuse);
    if (hit.shininess > 0) {
        const Vec halfway = Unit(light - dir);
        const double highlight = std::pow(std::max(0.0, Dot(hit.normal, halfway)), hit.shininess);
        c = c + Vec{1, 1, 1} * (0.45 * highlight);
    }
    // The highlight adds up to 0.45 to each channel, so the sum can pass 1.
    return {std::min(c.x, 1.0), std::min(c.y, 1.0), std::min(c.z, 1.0)};
}

std::uint8_t ToByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

} // namespace

Picture RenderSolids(int width, int height, int samples) {
    const Vec eye{0, 2.0, 6.2};
    const Vec target{0, 0.1, 0};
    const Vec forward = Unit(target - eye);
    const Vec right = Unit(Cross(forward, {0, 1, 0}));
    const Vec up = Cross(right, forward);
    // The vertical view angle is 34 degrees; dividing by 360 instead of 180 gives the half angle,
    // 17.
    const double tanHalf = std::tan(34.0 * 3.14159265358979323846 / 360.0);
    const double aspect = static_cast<double>(width) / height;

    Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            Vec sum;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double u =
                        ((px + (sx + 0.5) / samples) / width * 2 - 1) * tanHalf * aspect;
                    // Rows count downwards while `up` points upwards, hence the reversed sign. The
                    // 0.5 places each sample in the middle of its cell.
                    const double v = (1 - (py + (sy + 0.5) / samples) / height * 2) * tanHalf;
                    const Vec dir = Unit(forward + right * u + up * v);
                    Hit hit;
                    HitCube(eye, dir, {-1.5, -0.05, 0.2}, 0.52, -0.5, {0.85, 0.1, 0.1}, hit);
                    HitCone(eye, dir, {0, 0.95, -0.35}, 0.62, 1.6, {0.1, 0.75, 0.15}, hit);
                    HitSphere(eye, dir, {1.5, -0.05, 0.2}, 0.58, {0.15, 0.25, 0.9}, hit);
                    if (!std::isfinite(hit.t)) continue;
                    sum = sum + Shade(hit, dir);
                    ++covered;
                }
            }
            std::uint8_t* out = &picture.Rgba[(std::size_t(py) * width + px) * 4];
            if (covered > 0) {
                // Divided by the covered samples, not all of them, so edge pixels keep the solid's
                // colour and alpha alone carries the coverage: 18 of 36 samples give alpha 128.
                // Uncovered pixels stay all zero.
                const Vec c = sum * (1.0 / covered);
                out[0] = ToByte(c.x);
                out[1] = ToByte(c.y);
                out[2] = ToByte(c.z);
            }
            out[3] = ToByte(static_cast<double>(covered) / (samples * samples));
        }
    }
    return picture;
}

std::vector<std::uint8_t> OnWhite(const Picture& picture) {
    std::vector<std::uint8_t> rgb(std::size_t(picture.Width) * picture.Height * 3);
    for (std::size_t i = 0; i < std::size_t(picture.Width) * picture.Height; ++i) {
        // Colour is not premultiplied, so it is weighted here: value 200 at alpha 128 gives about
        // 100 + 127 = 227, and alpha 0 gives pure white.
        const double a = picture.Rgba[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = ToByte((picture.Rgba[i * 4 + c] * a + 255.0 * (1 - a)) / 255.0);
    }
    return rgb;
}

} // namespace about
