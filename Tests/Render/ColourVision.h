// SPDX-License-Identifier: GPL-3.0-or-later
// How far apart two colours look, to normal vision and to the three
// dichromacies: sRGB to linear light, the dichromat's view of it, CIELAB,
// and the CIEDE2000 colour difference.
#pragma once

#include <cmath>

struct Lab {
    double L, a, b;
};

enum Vision { VisionNormal, VisionProtanopia, VisionDeuteranopia, VisionTritanopia };
constexpr Vision kVisions[] = {
    VisionNormal, VisionProtanopia, VisionDeuteranopia, VisionTritanopia};
constexpr const char *kVisionNames[] = {"normal", "protanopia", "deuteranopia", "tritanopia"};

// IEC 61966-2-1: an sRGB component (0 to 1) to linear light.
inline double SRGBToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Machado, Oliveira and Fernandes, "A Physiologically-based Model for
// Simulation of Color Vision Deficiency", IEEE TVCG 15(6), 2009: their
// matrices for severity 1.0, which act on linear RGB.
constexpr double kDichromatMatrices[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
        {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
        {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602},
        {0.004733, 0.691367, 0.303900}},
};

// The linear RGB a viewer with aVision sees for the sRGB colour aColor,
// clipped to the display's range as a screen would show it.
inline void SimulateVision(Vision aVision, const double aColor[3], double aLinear[3])
{
    double theLinear[3];
    for (int i = 0; i < 3; i++)
        theLinear[i] = SRGBToLinear(aColor[i]);
    for (int i = 0; i < 3; i++) {
        double v = 0.0;
        for (int j = 0; j < 3; j++)
            v += kDichromatMatrices[aVision][i][j] * theLinear[j];
        aLinear[i] = v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
    }
}

// Linear sRGB to CIELAB, white point D65 (the sRGB white, so that it maps to
// L* = 100, a* = b* = 0).
inline Lab LinearToLab(const double aLinear[3])
{
    static const double M[3][3] = {{0.4124564, 0.3575761, 0.1804375},
        {0.2126729, 0.7151522, 0.0721750}, {0.0193339, 0.1191920, 0.9503041}};
    double f[3];
    for (int i = 0; i < 3; i++) {
        const double theWhite = M[i][0] + M[i][1] + M[i][2];
        const double t =
            (M[i][0] * aLinear[0] + M[i][1] * aLinear[1] + M[i][2] * aLinear[2]) / theWhite;
        const double d = 6.0 / 29.0;
        f[i] = t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
    }
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

inline Lab SRGBToLab(Vision aVision, const double aColor[3])
{
    double theLinear[3];
    SimulateVision(aVision, aColor, theLinear);
    return LinearToLab(theLinear);
}

// CIEDE2000 with kL = kC = kH = 1, as Sharma, Wu and Dalal work it out
// ("The CIEDE2000 color-difference formula: implementation notes,
// supplementary test data, and mathematical observations", Color Research
// and Application 30(1), 2005), including their rules for a zero chroma and
// for mean hues more than 180° apart.
inline double DeltaE2000(const Lab &x, const Lab &y)
{
    const double kPi = 3.14159265358979323846;
    auto Degrees = [&](double r) { return r * 180.0 / kPi; };
    auto Radians = [&](double d) { return d * kPi / 180.0; };
    auto Pow7 = [](double v) { return v * v * v * v * v * v * v; };
    const double kPow25 = Pow7(25.0);

    const double C1 = std::hypot(x.a, x.b), C2 = std::hypot(y.a, y.b);
    const double Cmean = (C1 + C2) / 2.0;
    const double G = 0.5 * (1.0 - std::sqrt(Pow7(Cmean) / (Pow7(Cmean) + kPow25)));
    const double a1 = (1.0 + G) * x.a, a2 = (1.0 + G) * y.a;
    const double C1p = std::hypot(a1, x.b), C2p = std::hypot(a2, y.b);
    auto Hue = [&](double b, double a) {
        if (a == 0.0 && b == 0.0)
            return 0.0;
        const double h = Degrees(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = Hue(x.b, a1), h2 = Hue(y.b, a2);

    const double dL = y.L - x.L, dC = C2p - C1p;
    double dh = 0.0;
    if (C1p * C2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(C1p * C2p) * std::sin(Radians(dh / 2.0));

    const double Lmean = (x.L + y.L) / 2.0, Cpmean = (C1p + C2p) / 2.0;
    double hmean = h1 + h2;
    if (C1p * C2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0)
            hmean = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0)
            hmean = (h1 + h2 + 360.0) / 2.0;
        else
            hmean = (h1 + h2 - 360.0) / 2.0;
    }
    const double T = 1.0 - 0.17 * std::cos(Radians(hmean - 30.0))
        + 0.24 * std::cos(Radians(2.0 * hmean)) + 0.32 * std::cos(Radians(3.0 * hmean + 6.0))
        - 0.20 * std::cos(Radians(4.0 * hmean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hmean - 275.0) / 25.0, 2.0));
    const double RC = 2.0 * std::sqrt(Pow7(Cpmean) / (Pow7(Cpmean) + kPow25));
    const double L50 = (Lmean - 50.0) * (Lmean - 50.0);
    const double SL = 1.0 + 0.015 * L50 / std::sqrt(20.0 + L50);
    const double SC = 1.0 + 0.045 * Cpmean, SH = 1.0 + 0.015 * Cpmean * T;
    const double RT = -std::sin(Radians(2.0 * dTheta)) * RC;
    const double l = dL / SL, c = dC / SC, h = dH / SH;
    return std::sqrt(l * l + c * c + h * h + RT * c * h);
}
