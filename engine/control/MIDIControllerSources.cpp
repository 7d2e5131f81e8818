/*
 * Works out by range checks the same pairing that MIDIControllerPairTable lists for 0 to 127.
 */
#include "engine/control/MIDIControllerSources.h"

int8_t MIDIControllerPairing(int32_t n) {
    if (n < 0) n = 0;
    if (n <= 31) return 32;
    if (n <= 63) return -128;
    if (n <= 69) return 0;
    if (n <= 79) return 32;
    if (n <= 97) return 0;
    if (n == 99 || n == 101) return -1;
    return -128;
}
