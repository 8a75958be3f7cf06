// A file's size and write time, through the file layer.
#include "files/file_stamp.h"

FileStamp stampOf(FileHandle file) {
    FileStamp stamp = {};
    stamp.known =
        file && fileLayer.fileSize(file, &stamp.size) && fileLayer.writeTime(file, &stamp.written);
    return stamp;
}

FileStamp stampOfPath(const char* path) {
    FileHandle file = fileLayer.openForReading(path, nullptr);
    FileStamp stamp = stampOf(file);
    if (file) fileLayer.closeFile(file);
    return stamp;
}
