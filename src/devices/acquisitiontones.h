#pragma once

#include <QByteArray>

// The sounds of the acquisition windows. The numbers are the beep types the windows use:
// 0 an ordinary ring, 1 every tenth ring, 2 an error, 5 the click of a moving counter.
enum class TAcquisitionSound : int {
    Low = 0,
    High = 1,
    Error = 2,
    Click = 5,
    DeviceConnect = 100,
    DeviceDisconnect = 101,
};

// The sound as a WAV file (16-bit mono PCM), generated here. With mmSystem the sound-card
// tones; without, the plain beeper tones (1200 Hz and 1500 Hz for 80 ms, 2200 Hz for
// 400 ms). Empty for a sound that is silent that way (the click on the beeper, and any
// unknown type).
QByteArray AcquisitionSoundWav(TAcquisitionSound sound, bool mmSystem);
// Length of a tone in milliseconds, 0 when silent.
int AcquisitionSoundMilliseconds(TAcquisitionSound sound, bool mmSystem);
