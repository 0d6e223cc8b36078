/*
 * Finds the Notepad program on the machine, puts a change of its document into words, and ends a
 * run whose document changed. watchDocument leaves a check in the machine's afterPump hooks; each
 * time it runs it asks Notepad about its file and, failing that, compares the stamp of the opened
 * file with the expected one. The first change found is written out and thrown as a ProgramEnd,
 * which the code driving the program has to catch.
 */
#include "host/DocumentWatch.h"

#include <memory>

#include "platform/notepad/NotepadWindow.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel/ProgramTable.h"

namespace host {

const notepad::NotepadProgram* findNotepad(win32::Machine& machine) {
    for (const auto& p : machine.programs().running())
        if (auto* n = dynamic_cast<const notepad::NotepadProgram*>(p.get())) return n;
    return nullptr;
}

std::string describeChange(const notepad::FileChange& change) {
    const std::string before = std::to_string(change.sizeBefore) + " bytes";
    // The deleted case must come first, as the lines below read *sizeNow, which is empty for a
    // deleted file.
    if (!change.sizeNow) return "(it was deleted)";
    if (change.unreadable) return "(its bytes could no longer be read)";
    const std::string sizes = "it was " + before + ", now " + std::to_string(*change.sizeNow);
    if (change.replaced) return "(another file took its place: " + sizes + ")";
    if (*change.sizeNow == change.sizeBefore) return "(it was rewritten, still " + before + ")";
    return "(" + sizes + ")";
}

std::string documentChangedLine(const std::filesystem::path& document, const notepad::FileChange& change) {
    return "folivex: the document " + document.string() + " changed while it was being paged through " +
           describeChange(change) + "; the pages made so far are kept";
}

void watchDocument(win32::Machine& machine, const std::filesystem::path& document, std::ostream& err,
                   const std::optional<notepad::FileStamp>& expected) {
    // The check outlives this call, so its flag is shared and not a local. The machine and `err`
    // are held by reference and must last as long as the hook.
    auto reported = std::make_shared<bool>(false);
    machine.hooks().afterPump.add([&machine, document, &err, expected, reported] {
        // Told once: the program's end may still yield on its way out.
        if (*reported) return;
        const notepad::NotepadProgram* notepad = findNotepad(machine);
        if (notepad == nullptr) return;
        std::optional<notepad::FileChange> change = notepad->documentChange();
        // A file changed after it was planned for and before Notepad opened it.
        if (!change && expected && notepad->document() != nullptr)
            change = notepad::changeBetween(*expected, notepad->document()->fileStamp());
        if (!change) return;
        *reported = true;
        err << documentChangedLine(document, *change) << std::endl;
        throw runtime::ProgramEnd{1, {}};
    });
}

}  // namespace host
