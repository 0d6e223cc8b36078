// The module's memory modes, each as one call on a fresh record, the way the
// system's readers and writers use them.
#pragma once

#include <cstddef>
#include <vector>

#include "tests/ijl/TestPictures.h"

namespace ijltest {

struct Encoded {
    int status = 0;
    std::vector<unsigned char> jpeg;  // JPGSizeBytes bytes of the block on success
};
Encoded writeMemory(Dib& dib, int quality, std::size_t capacity = 4u << 20);

struct Parameters {
    int status = 0;
    int width = 0;
    int height = 0;
    int channels = 0;
};
Parameters readMemoryParameters(std::vector<unsigned char>& jpeg);
Parameters readMemoryParameters(unsigned char* data, std::size_t size);

// Whole-picture read into `target`; jpgColor as the readers set it.
int readMemoryPicture(unsigned char* data, std::size_t size, Dib& target, int jpgColor);
int readMemoryPicture(std::vector<unsigned char>& jpeg, Dib& target, int jpgColor);

}  // namespace ijltest
