// Assembling the emulated machine for one run of the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/notepad/NotepadSettings.h"
#include "platform/notepad/Pagination.h"
#include "platform/notepad/engine/FileStamp.h"
#include "platform/win32/Result.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/KnownFolders.h"

namespace win32 {
class Machine;
}

namespace host {

// Where the program's own files are, found from the executable's place.
struct Installation {
    std::filesystem::path systemFolder;    // holds ijl11.dll: the machine's win32::kSystemFolder
    std::filesystem::path sampleDocument;  // the bundled sample
};
Installation locateInstallation();

struct SessionConfig {
    std::filesystem::path document;                   // becomes C:\Text
    std::optional<win32::ByteRange> documentRange;    // C:\Text shows only these bytes of it (one volume)
    std::optional<notepad::FileStamp> documentStamp;  // the document as it was planned for; another one stops the run
    std::filesystem::path outDir;                     // the application folder
    // The host folder the program's DCIM\100MEDIA stands for (one volume's
    // DIR/DCIM/1NNMEDIA); empty: the one in the application folder.
    std::filesystem::path mediaFolder;
    std::filesystem::path systemFolder;
    std::filesystem::path fontFile;  // a font file the machine shows in win32::kFontsFolder, or empty
    notepad::Settings notepad;
    notepad::PageSize page;  // the size of the pages the program makes
    int quality = 90;        // their JPEG quality, 1 to 100
    bool exif = false;       // and whether they carry an Exif block with their date
};

// Takes the font asked for on the command line: a fontconfig name or a font
// file. Fills in `config`, or says why the font cannot be used.
win32::Result<void> chooseFont(const std::string& wanted, int pixelSize, SessionConfig& config);

// Whether the hyphenation the settings ask for can be had, or why not.
win32::Result<void> checkHyphenation(const notepad::Settings& settings);

// The name of the encoding the document will be read in, when it can be
// paged through in the one asked for (empty: told from its text), or why not.
win32::Result<std::string> checkDocument(const std::filesystem::path& document, const std::string& encoding = {});
// Whether the host says which encoding it reads: not for UTF-8 and the machine's code page.
bool worthSaying(const std::string& encodingName);

// Mounts the drives, installs Notepad and describes the application.
void prepareMachine(win32::Machine& machine, const SessionConfig& config);

// The document as the program sees it.
inline constexpr char16_t kDocumentPath[] = u"C:\\Text";

// The host folder a run's pages go to: the mapped volume folder, or
// DIR/DCIM/100MEDIA spelled as given.
std::filesystem::path runMediaFolder(const SessionConfig& config);

}  // namespace host
