// Open files and directory searches as the handle table holds them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/files/HostFolder.h"
#include "platform/win32/types/FileTypes.h"

namespace win32 {

class FileObject : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::File;
    FileObject() : Object(kKind) {}
    ~FileObject() override;

    int fd = -1;
    std::filesystem::path host;
    std::u16string windowsPath;  // as the program named it, for error messages
    // The host folder it is in and its name there, for what the folder
    // remembers of it (empty for a drive's own file).
    std::string folderHost;
    std::string name;
    bool canWrite = false;
    // Opened on a file that was there: its bytes are never written through
    // the handle (a write only ever creates); its times and attributes may be set.
    bool existedBefore = false;
    bool wrote = false;     // its times must be the machine's at close
    bool timesSet = false;  // SetFileTime took over
    std::int64_t lastWrite = 0;
    std::int64_t written = 0;      // bytes written through this handle
    std::int64_t failAtByte = -1;  // a planned write failure (test switch)
    int failErrno = 0;
    // What the machine knows of the file without asking the host, for what
    // its folder remembers.
    bool knowsStamp = false;
    files::Stamp stamp;  // its status when opened
    bool made = false;   // created by this open, carrying newFileMeta(createdAt)
    std::int64_t createdAt = 0;
    bool inOrder = true;  // written from its start, in order, without a failure
    // A file taken over from a spare: the spare's bytes past those written.
    std::shared_ptr<files::OpenTail> tail;
};

class FindObject : public Object {
public:
    static constexpr ObjectKind kKind = ObjectKind::Find;
    FindObject() : Object(kKind) {}
    std::vector<WIN32_FIND_DATAA> matches;
    std::size_t next = 0;
};

}  // namespace win32
