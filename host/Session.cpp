#include "host/Session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/Texts.h"
#include "platform/notepad/Hyphenation.h"
#include "platform/notepad/NotepadWindow.h"
#include "platform/notepad/engine/Document.h"
#include "platform/runtime/App.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/text/Font.h"
#include "platform/win32/text/FontLocator.h"

namespace host {

namespace fs = std::filesystem;

// The program looks for its codec where the machine keeps its modules.
static_assert(std::u16string_view(app::texts::kLibraryPath).starts_with(win32::kSystemFolder));

// The folders come from the build, which lays out its stage and the installation alike.
Installation locateInstallation() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path bin = ec ? fs::current_path() / FOLIVEX_BINDIR : exe.parent_path();
    return Installation{(bin / FOLIVEX_CODEC_DIR_FROM_BINDIR).lexically_normal(),
                        (bin / FOLIVEX_SAMPLE_FROM_BINDIR).lexically_normal()};
}

std::optional<std::string> checkHyphenation(const notepad::Settings& settings) {
    if (!settings.hyphenate) return std::nullopt;
    std::string why;
    if (notepad::PatternHyphenator::open(settings.hyphenationFolder, why)) return std::nullopt;
    return why + " (Debian's hyphen-ru and hyphen-en-us install them)";
}

std::optional<std::string> checkDocument(const fs::path& document, const std::string& encoding, std::string* chosen) {
    std::error_code ec;
    const fs::file_status st = fs::status(document, ec);
    if (ec || !fs::exists(st)) return "no such file";
    if (fs::is_directory(st)) return "it is a folder, not a text file";
    if (!fs::is_regular_file(st)) return "not a regular file";
    if (::access(document.c_str(), R_OK) != 0) return std::strerror(errno);
    std::string error;
    const auto doc = notepad::Document::open(document, error, 0, {}, encoding);
    if (!doc) return error;
    if (chosen != nullptr) *chosen = doc->encodingName();
    if (doc->size() == doc->textBegin()) return "the document is empty";
    if (doc->looksBinary()) return "it looks like a binary file, not text";
    return std::nullopt;
}

bool worthSaying(const std::string& encodingName) { return encodingName != "UTF-8" && encodingName != "CP1251"; }

std::optional<std::string> chooseFont(const std::string& wanted, int pixelSize, SessionConfig& config) {
    config.notepad.pixelSize = pixelSize;
    if (wanted.empty()) return std::nullopt;
    const bool isFile = win32::text::isFontPath(wanted);
    std::string error;
    const auto font = win32::text::openFont(
        win32::text::FontRequest{isFile ? fs::absolute(wanted).string() : wanted, pixelSize}, error);
    if (!font) return error;
    if (!isFile) {
        config.notepad.font = wanted;
        return std::nullopt;
    }
    config.fontFile = fs::absolute(wanted);
    config.notepad.font = font->familyName();
    // Under a name of our own: the host's file name may hold characters a Windows name may not.
    config.notepad.fontFile = std::u16string(win32::kFontsFolder) + u"\\folivex-font";
    return std::nullopt;
}

fs::path runMediaFolder(const SessionConfig& config) {
    return config.mediaFolder.empty() ? config.outDir / "DCIM" / "100MEDIA" : config.mediaFolder;
}

void prepareMachine(win32::Machine& machine, const SessionConfig& config) {
    auto& drives = machine.drives();
    drives.mount(win32::kAppFolder, config.outDir);
    // The longer mount wins: the program's own folder name, the volume's place.
    if (!config.mediaFolder.empty())
        drives.mount(std::u16string(win32::kAppFolder) + u"\\DCIM\\100MEDIA", config.mediaFolder);
    if (config.documentRange)
        drives.mount(kDocumentPath, config.document, *config.documentRange);
    else
        drives.mount(kDocumentPath, config.document);
    drives.mount(win32::kSystemFolder, config.systemFolder);
    if (!config.fontFile.empty()) drives.mount(config.notepad.fontFile, config.fontFile);
    notepad::installNotepad(machine, config.notepad);
    runtime::App& app = runtime::App::of(machine);
    app.path = win32::kAppFolder;
    app.title = u"Folivex";
    app.exeName = u"folivex";
    app.pageWidth = config.page.width;
    app.pageHeight = config.page.height;
}

}  // namespace host
