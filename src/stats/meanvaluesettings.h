#pragma once

// The global settings a mean-value build reads, copied once at its start so that a
// build never sees a setting change half-way.
struct TMeanValueSettings
{
    // `AllowSparseMV`: members may leave years without data (missing rings in the mean).
    bool AllowSparseMV = false;
    // `WeiserMinimalReplication`: below this replication a year gets no pointer-year
    // percentage.
    int WeiserMinimalReplication = 4;
    // Threads a large median mean may share its years over (`ThreadMaxCount` + 1).
    int Workers = 1;
};

// The values in force now (from the program's global settings).
TMeanValueSettings CurrentMeanValueSettings();
