/*
 * Lightens a 0x00BBGGRR colour towards white, one channel at a time.
 */
#include "model/wincolor.h"

#include "base/numeric.h"

#include <algorithm>

int LightenColor(int color, int percent)
{
    percent = std::clamp(percent, 0, 100);
    const auto channel = [percent](int c) {
        // Example: percent 50 and channel 100 give 50 + roundHalfEven(127.5) = 50 + 128 = 178.
        const long long v = roundHalfEven(percent * c / 100.0) +
                            roundHalfEven(255.0 - percent * 255.0 / 100.0);
        return int(std::min<long long>(v, 255));
    };
    return wincolor::rgb(channel(wincolor::red(color)), channel(wincolor::green(color)),
                         channel(wincolor::blue(color)));
}
