#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The engine's transcendental functions, in two sets with one interface: the
// standard library's, and polynomials evaluated in double. The polynomials need
// no call and take no branch, so a frame pays a few multiplications for them
// instead of a library call each, and loops over them can vectorise. Their
// errors are far below anything a float sample can show (1e-9 at most); each states its
// largest one over the inputs the engine can give it, and a test holds it to that.
// The loops over these functions are built twice, for processors with 256-bit
// vectors and for the rest, and the loader picks one once. Neither uses fused
// multiply-adds, so both give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define KELVANE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define KELVANE_VECTOR_CLONES
#endif

namespace kelvane::maths
{
namespace detail
{
constexpr double factorial (int n) noexcept { return n <= 1 ? 1.0 : n * factorial (n - 1); }

// The series whose coefficient i is sign^i / (first + i step)!.
template <size_t count>
constexpr std::array<double, count> series (int first, int step, double sign) noexcept
{
    std::array<double, count> c {};
    for (size_t i = 0; i < count; ++i)
        c[i] = (i % 2 == 1 ? sign : 1.0) / factorial (first + (int) i * step);
    return c;
}

// The level k of the largest power of two 2^k below count.
constexpr size_t halfLevel (size_t count) noexcept
{
    size_t level = 0;
    while ((size_t { 2 } << level) < count)
        ++level;
    return level;
}
} // namespace detail

struct Exact
{
    static double sin (double x) noexcept { return std::sin (x); }
    static float tan (float x) noexcept { return std::tan (x); }
    static double tanh (double x) noexcept { return std::tanh (x); }
    static float tanh (float x) noexcept { return std::tanh (x); }
    static float exp2 (float x) noexcept { return std::exp2 (x); }
    static float log2 (float x) noexcept { return std::log2 (x); }
};

struct Fast
{
    // Largest errors: absolute for sin and tanh, relative for the others. The
    // float results are the double ones rounded, so their error is the float's
    // own half step, 2^-24 of the value (of 1 for tanh), and a hair more.
    static constexpr double sinError = 1.0e-9;     // |x| <= 8
    static constexpr double tanError = 7.0e-8;     // 0 <= x <= tanLimit
    static constexpr double tanLimit = 1.55;       // past 0.49 pi, the filter's highest cutoff
    static constexpr double tanhError = 2.0e-10;   // any x
    static constexpr double tanhFloatError = 6.0e-8;
    static constexpr double exp2Error = 6.0e-8;    // -126 <= x <= 127
    static constexpr double log2Error = 6.0e-8;    // normal x > 0

    static double sin (double x) noexcept
    {
        const auto k = nearestInteger (x * invPi);
        const auto r = (x - k * piHigh) - k * piLow; // within [-pi/2, pi/2]
        const auto value = sinPolynomial (r);
        // An odd k, told in doubles: 64-bit integer tests would keep loops over
        // sin from vectorising.
        const auto odd = k - 2.0 * nearestInteger (k * 0.5) != 0.0;
        return odd ? -value : value;
    }

    static float tan (float x) noexcept
    {
        const auto r = (double) x;
        return (float) (sinPolynomial (r) / cosPolynomial (r));
    }

    static double tanh (double x) noexcept
    {
        // Beyond 20 tanh is 1 to within a double's resolution.
        const auto clamped = x > -20.0 ? (x < 20.0 ? x : 20.0) : -20.0;
        const auto e = exp (2.0 * clamped);
        return (e - 1.0) / (e + 1.0);
    }

    static float tanh (float x) noexcept { return (float) tanh ((double) x); }

    static float exp2 (float x) noexcept
    {
        const auto k = nearestInteger ((double) x);
        return (float) scaledExp (k, ((double) x - k) * ln2);
    }

    static float log2 (float x) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
        float mantissa;
        std::memcpy (&mantissa, &mantissaBits, sizeof mantissa);

        // Around 1 the series below converges fastest: fold [sqrt 2, 2) down to
        // [sqrt 0.5, 1). The fold is arithmetic, not a branch, so that loops over
        // log2 vectorise.
        auto m = (double) mantissa;
        const auto fold = m > sqrtTwo ? 1.0 : 0.0;
        m *= 1.0 - 0.5 * fold;
        const auto exponent = (double) ((int) (bits >> 23) - 127) + fold;

        // ln m = 2 atanh s with |s| <= 0.1716
        const auto s = (m - 1.0) / (m + 1.0);
        return (float) (exponent + 2.0 * s * polynomial (s * s, atanhSeries) * log2e);
    }

private:
    static constexpr double invPi = 0.3183098861837907;
    // pi in two parts, the first with few enough bits that small multiples of it are exact
    static constexpr double piHigh = 3.1415926535897825;
    static constexpr double piLow = 1.0780605716316238e-14;
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double ln2High = 0.6931471805592082;
    static constexpr double ln2Low = 7.371002565167799e-13;
    static constexpr double log2e = 1.4426950408889634;
    static constexpr double sqrtTwo = 1.4142135623730951;
    // atanh s / s = 1 + s^2 / 3 + s^4 / 5 + ...; at |s| = 0.1716 the first term left out is below 2e-11.
    static constexpr std::array<double, 6> atanhSeries { 1.0, 1.0 / 3, 1.0 / 5, 1.0 / 7, 1.0 / 9, 1.0 / 11 };

    // Adding and taking away 1.5 x 2^52 rounds to the nearest integer (|x| < 2^51).
    static constexpr double shifter = 6755399441055744.0;
    static double nearestInteger (double x) noexcept { return (x + shifter) - shifter; }

    // The integer a nearestInteger result holds, read from the bits that the same
    // shift leaves it in: no conversion, so nothing undefined even for a NaN.
    static int64_t integerOf (double integer) noexcept
    {
        const auto shifted = integer + shifter;
        int64_t bits;
        std::memcpy (&bits, &shifted, sizeof bits);
        return (bits & ((int64_t { 1 } << 52) - 1)) - (int64_t { 1 } << 51);
    }

    // sum of c[first + i] z^i for i < count by Estrin's scheme: the two halves of
    // the polynomial are evaluated side by side, so the chain of dependent
    // multiplications is as long as the logarithm of the terms, not the terms.
    // powers[k] holds z^(2^k).
    template <size_t first, size_t count, size_t size>
    static double estrin (const std::array<double, size>& c, const double* powers) noexcept
    {
        if constexpr (count == 1)
        {
            return c[first];
        }
        else
        {
            constexpr auto level = detail::halfLevel (count);
            constexpr size_t half = size_t { 1 } << level;
            return estrin<first, half> (c, powers) + powers[level] * estrin<first + half, count - half> (c, powers);
        }
    }

    template <size_t size>
    static double polynomial (double z, const std::array<double, size>& c) noexcept
    {
        double powers[4] { z, z * z, 0.0, 0.0 };
        powers[2] = powers[1] * powers[1];
        powers[3] = powers[2] * powers[2];
        static_assert (size <= 16);
        return estrin<0, size> (c, powers);
    }

    // Taylor series of sin, cos and exp. At |r| = pi/2 the first term sin leaves
    // out is below 7e-10, cos's at 1.55 below 6e-11 (of a cos no smaller than
    // 0.02 there); for |g| <= ln 2 / 2, exp's is below 2e-10.
    static constexpr auto sinSeries = detail::series<7> (1, 2, -1.0);
    static constexpr auto cosSeries = detail::series<8> (0, 2, -1.0);
    static constexpr auto expSeries = detail::series<9> (0, 1, 1.0);

    static double sinPolynomial (double r) noexcept { return r * polynomial (r * r, sinSeries); }
    static double cosPolynomial (double r) noexcept { return polynomial (r * r, cosSeries); }

    // 2^k e^g for an integer k.
    static double scaledExp (double k, double g) noexcept
    {
        const auto biased = (uint64_t) (integerOf (k) + 1023) << 52;
        double scale;
        std::memcpy (&scale, &biased, sizeof scale);
        return polynomial (g, expSeries) * scale;
    }

    static double exp (double y) noexcept
    {
        const auto k = nearestInteger (y * log2e);
        return scaledExp (k, (y - k * ln2High) - k * ln2Low);
    }
};
} // namespace kelvane::maths
