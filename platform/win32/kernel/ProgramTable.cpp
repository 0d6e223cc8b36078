/*
 * Keeps factories by name and owns the running programs: find() gives a factory, what it makes
 * goes to start(), and quit() or endAll() destroys it.
 */
#include "platform/win32/kernel/ProgramTable.h"

#include <algorithm>

#include "platform/win32/files/DriveTable.h"

namespace win32 {

void ProgramTable::add(std::u16string name, ProgramFactory factory) {
    for (auto& [n, f] : factories_) {
        if (namesEqualIgnoreCase(n, name)) {
            // A name added again replaces its factory, so no name has two.
            f = std::move(factory);
            return;
        }
    }
    factories_.emplace_back(std::move(name), std::move(factory));
}

// The pointer refers into the list, so a later add() may leave it dangling.
const ProgramFactory* ProgramTable::find(std::u16string_view name) const {
    for (const auto& [n, f] : factories_)
        if (namesEqualIgnoreCase(n, name)) return &f;
    return nullptr;
}

Program* ProgramTable::start(std::unique_ptr<Program> program) {
    running_.push_back(std::move(program));
    return running_.back().get();
}

// Destroys the program, so its pointer is dead afterwards; an unknown pointer changes nothing.
void ProgramTable::quit(Program* program) {
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&](const std::unique_ptr<Program>& p) { return p.get() == program; }),
                   running_.end());
}

void ProgramTable::endAll() {
    // Last started ends first.
    while (!running_.empty()) running_.pop_back();
}

}  // namespace win32
