#pragma once

// Timing and memory readings shared by the benchmark programs.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time the calling thread has used, in ms. Unlike the wall clock it
// leaves out whatever else a shared machine is busy with.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// How many targets this run missed; the programs end with 1 when any was.
inline int& missedTargets()
{
    static int missed = 0;
    return missed;
}

// A time against its target, one aligned line.
inline void reportTime(const char* what, double ms, double targetMs)
{
    const bool ok = ms < targetMs;
    if (!ok)
        ++missedTargets();
    std::printf("  %-46s %9.1f ms    target < %6.1f ms   %s\n", what, ms, targetMs, ok ? "OK" : "MISSED");
}

// A "VmHWM:"-style line of /proc/self/status, in KiB; 0 when missing.
inline long statusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(f, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
    return 0;
}

// Pseudo-random numbers from a fixed seed, so every run builds the same data.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        // splitmix64: fast, and the same on every platform
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <std::size_t N> const char* pick(const std::array<const char*, N>& a)
    {
        return a[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    std::uint64_t m_state;
};

} // namespace bench
