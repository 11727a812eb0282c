#include "fpu.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the floating-point control of GL frames is written for x86 processors"
#endif

#include <xmmintrin.h>

namespace pv {

namespace {
constexpr std::uint16_t kX87ExceptionMasks =
    0x003F; // invalid, denormal, zero, over, under, precision
constexpr std::uint32_t kMxcsrExceptionMasks = 0x1F80;
constexpr std::uint32_t kMxcsrExceptionFlags = 0x003F;
} // namespace

TFpuControl MaskFpuExceptions() {
    TFpuControl previous;
    asm volatile("fnstcw %0" : "=m"(previous.X87));
    previous.Mxcsr = _mm_getcsr();
    const std::uint16_t x87 = previous.X87 | kX87ExceptionMasks;
    asm volatile("fldcw %0" : : "m"(x87));
    _mm_setcsr(previous.Mxcsr | kMxcsrExceptionMasks);
    return previous;
}

void RestoreFpuControl(const TFpuControl& previous) {
    // The x87 flags live in the status word; MXCSR keeps its flags beside its masks, so the
    // flags of the saved MXCSR are dropped as well: nothing raised before or inside the frame
    // is left to trap once the caller's masks are back.
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(previous.X87));
    _mm_setcsr(previous.Mxcsr & ~kMxcsrExceptionFlags);
}

} // namespace pv
