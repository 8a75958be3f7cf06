// Blocks of any 64-bit size asked of the file layer, for the stages that size them by the data.
#include <algorithm>

#include "files/files.h"

uint8_t* obtainBytes(uint64_t bytes) {
    return bytes > BlockLimit ? nullptr
                              : fileLayer.obtainBlock(uint32_t(std::max<uint64_t>(bytes, 1)));
}

void releaseBytes(void* block) {
    if (block) fileLayer.releaseBlock(static_cast<uint8_t*>(block));
}
