// Programs the machine can start by command line.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

class Machine;

// A started program. It lives until the machine ends or the program quits.
class Program {
public:
    virtual ~Program() = default;
};

using ProgramFactory =
    std::function<std::unique_ptr<Program>(Machine& machine, std::u16string_view arguments, int show)>;

class ProgramTable {
public:
    // name: without ".exe", compared without regard to letter case.
    void add(std::u16string name, ProgramFactory factory);
    const ProgramFactory* find(std::u16string_view name) const;

    Program* start(std::unique_ptr<Program> program);
    void quit(Program* program);
    const std::vector<std::unique_ptr<Program>>& running() const { return running_; }
    void endAll();

private:
    std::vector<std::pair<std::u16string, ProgramFactory>> factories_;
    std::vector<std::unique_ptr<Program>> running_;
};

}  // namespace win32
