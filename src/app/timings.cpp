#include "timings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace pv {

bool TimingsWanted() {
    static const bool wanted = [] {
        const char* value = std::getenv("POLYVANE_TIMINGS");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return wanted;
}

double SecondsSinceStart() {
    // The 22nd field of /proc/self/stat: the start in clock ticks after boot. The command
    // name, the 2nd, may hold blanks, so the fields are counted after its closing bracket.
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field;)
        ++i;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double start =
        static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - start;
}

void ReportTiming(std::string_view what) {
    if (!TimingsWanted()) return;
    std::fprintf(stderr, "polyvane: %.*s %.3f s after start\n", static_cast<int>(what.size()),
                 what.data(), SecondsSinceStart());
}

} // namespace pv
