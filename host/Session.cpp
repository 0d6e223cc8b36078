/*
 * Turns the settings of one run into an emulated machine ready to start. The checks and chooseFont
 * work on host files and give a reason when something cannot be used. What chooseFont stores in
 * the SessionConfig is what prepareMachine later mounts and hands to Notepad, so the font has to
 * be chosen first. prepareMachine then maps host folders and files to the machine's paths and
 * passes on the page size, quality and Exif choice.
 */
#include "host/Session.h"

#include <fcntl.h>
#include <sys/stat.h>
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
#include "platform/win32/kernel/CodecSettings.h"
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
    // When the link cannot be read, the build's folder for executables is taken from the current
    // directory instead.
    const fs::path bin = ec ? fs::current_path() / FOLIVEX_BINDIR : exe.parent_path();
    // Folds any ".." by text alone, so neither path has to exist yet and symbolic links in it stay
    // as they are.
    return Installation{(bin / FOLIVEX_CODEC_DIR_FROM_BINDIR).lexically_normal(),
                        (bin / FOLIVEX_SAMPLE_FROM_BINDIR).lexically_normal()};
}

win32::Result<void> checkHyphenation(const notepad::Settings& settings) {
    if (!settings.hyphenate) return {};
    // Opened as a trial and dropped on return; with hyphenation off, missing patterns are no
    // failure.
    const auto patterns = notepad::PatternHyphenator::open(settings.hyphenationFolder);
    if (!patterns) return win32::Failure{patterns.error() + " (Debian's hyphen-ru and hyphen-en-us install them)"};
    return {};
}

win32::Result<std::string> checkDocument(const fs::path& document, const std::string& encoding) {
    using win32::Failure;
    std::error_code ec;
    // Follows symbolic links, so a link to a regular file passes the tests below.
    const fs::file_status st = fs::status(document, ec);
    if (ec || !fs::exists(st)) return Failure{"no such file"};
    if (fs::is_directory(st)) return Failure{"it is a folder, not a text file"};
    // Tested ahead of the open below, because opening a FIFO for reading waits for a writer.
    if (!fs::is_regular_file(st)) return Failure{"not a regular file"};
    if (::access(document.c_str(), R_OK) != 0) return Failure{std::strerror(errno)};
    const auto doc = notepad::Document::open(document, 0, {}, encoding);
    if (!doc) return Failure{doc.error()};
    // Measured from where the text begins, so a file whose bytes all lie before that offset counts
    // as empty though its size is not 0.
    if (doc->size() == doc->textBegin()) return Failure{"the document is empty"};
    if (doc->looksBinary()) return Failure{"it looks like a binary file, not text"};
    return doc->encodingName();
}

bool worthSaying(const std::string& encodingName) { return encodingName != "UTF-8" && encodingName != "CP1251"; }

namespace {

// A font file named on the command line is a regular file: a FIFO would
// hold the font library's read for ever, a device or a folder is no font.
// Told from the descriptor, opened without waiting for a writer.
win32::Result<void> checkFontFile(const fs::path& file) {
    // O_NOCTTY keeps a terminal named by mistake from becoming the controlling terminal of the
    // process.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return win32::Failure{std::strerror(errno)};
    struct stat st {};
    const int got = ::fstat(fd, &st);
    // Saved before the close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (got != 0) return win32::Failure{std::strerror(error)};
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return win32::Failure{"it is a folder, not a font file"};
    if (S_ISFIFO(st.st_mode)) return win32::Failure{"it is a FIFO (a named pipe), not a font file"};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return win32::Failure{"it is a device, not a font file"};
    return win32::Failure{"it is not a regular file"};
}

}  // namespace

win32::Result<void> chooseFont(const std::string& wanted, int pixelSize, SessionConfig& config) {
    // Set ahead of the early return, so the size holds even when no font is named and the one in
    // the settings stays.
    config.notepad.pixelSize = pixelSize;
    if (wanted.empty()) return {};
    const bool isFile = win32::text::isFontPath(wanted);
    if (isFile) {
        if (const auto regular = checkFontFile(fs::absolute(wanted)); !regular) return regular;
    }
    // Opening the font at the size asked for proves it usable before its name or path goes into
    // the config; a file's path is made absolute so that it does not depend on the current
    // directory.
    const auto font =
        win32::text::openFont(win32::text::FontRequest{isFile ? fs::absolute(wanted).string() : wanted, pixelSize});
    if (!font) return win32::Failure{font.error()};
    if (!isFile) {
        config.notepad.font = wanted;
        return {};
    }
    // Two paths for one file: config.fontFile is the host's, notepad.fontFile the machine's, and
    // prepareMachine mounts the first at the second. A font given by name leaves the host path
    // alone, and an empty one means no mount.
    config.fontFile = fs::absolute(wanted);
    config.notepad.font = (*font)->familyName();
    // Under a name of our own: the host's file name may hold characters a Windows name may not.
    config.notepad.fontFile = std::u16string(win32::kFontsFolder) + u"\\folivex-font";
    return {};
}

// Has to agree with the mounts in prepareMachine: with no mediaFolder, the program's DCIM\100MEDIA
// falls under the application folder, so an outDir of "out" gives out/DCIM/100MEDIA.
fs::path runMediaFolder(const SessionConfig& config) {
    return config.mediaFolder.empty() ? config.outDir / "DCIM" / "100MEDIA" : config.mediaFolder;
}

void prepareMachine(win32::Machine& machine, const SessionConfig& config) {
    auto& drives = machine.drives();
    drives.mount(win32::kAppFolder, config.outDir);
    // The longer mount wins: the program's own folder name, the volume's place.
    if (!config.mediaFolder.empty())
        drives.mount(std::u16string(win32::kAppFolder) + u"\\DCIM\\100MEDIA", config.mediaFolder);
    // The path is the same with or without a range, so the program opens one volume just as it
    // opens a whole document.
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
    app.pageQuality = config.quality;
    // The Exif choice goes to the codec's settings on this machine, while size and quality go to
    // the application above.
    win32::codecSettings(machine).exif = config.exif;
}

}  // namespace host
