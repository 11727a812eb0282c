// Direct reads and writes of the x87 and SSE control and status registers for the tests of
// the floating-point bracket.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace pv::test {

inline std::uint16_t X87Control() {
    std::uint16_t cw = 0;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline void SetX87Control(std::uint16_t cw) {
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(cw));
}

inline std::uint16_t X87Flags() {
    std::uint16_t sw = 0;
    asm volatile("fnstsw %0" : "=m"(sw));
    return sw & 0x3F;
}

inline std::uint32_t MxcsrFlags() {
    return _mm_getcsr() & 0x3F;
}
inline std::uint32_t MxcsrControl() {
    return _mm_getcsr() & ~0x3Fu;
}

/// Divides 1 by 0 in both units; returns whether both results are infinite.
inline bool DivideByZeroInBothUnits() {
    volatile long double xOne = 1, xZero = 0;
    volatile double sOne = 1, sZero = 0;
    volatile long double x = xOne / xZero;
    volatile double s = sOne / sZero;
    return x > 1e300L && s > 1e300;
}

/// Sets the x87 control word and MXCSR for its lifetime, and puts back what was there.
class ControlScope {
public:
    ControlScope(std::uint16_t x87, std::uint32_t mxcsr)
        : x87_(X87Control()), mxcsr_(_mm_getcsr()) {
        SetX87Control(x87);
        _mm_setcsr(mxcsr);
    }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;
    ~ControlScope() {
        SetX87Control(x87_);
        _mm_setcsr(mxcsr_ & ~0x3Fu);
    }

private:
    std::uint16_t x87_;
    std::uint32_t mxcsr_;
};

/// The usual control words with division by zero unmasked: a division by zero outside the
/// bracket would trap.
inline constexpr std::uint16_t kX87ZeroDivideTraps = 0x037F & ~0x0004;
inline constexpr std::uint32_t kMxcsrZeroDivideTraps = 0x1F80 & ~0x0200u;

} // namespace pv::test
