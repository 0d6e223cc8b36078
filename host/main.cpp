// folivex: a text document in, numbered JPEG pages for a picture viewer out.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "host/HeadlessRun.h"
#include "host/Options.h"
#include "host/Session.h"

#ifndef FOLIVEX_VERSION
#define FOLIVEX_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

int usageError(const std::string& message) {
    std::cerr << "folivex: " << message << "\n" << "Try 'folivex --help'.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = host::parseOptions(argc, argv, error);
    if (!options) return usageError(error);
    if (options->help) {
        std::cout << host::usageText();
        return 0;
    }
    if (options->version) {
        std::cout << "folivex " << FOLIVEX_VERSION << "\n";
        return 0;
    }

    const host::Installation installation = host::locateInstallation();
    host::SessionConfig config;
    config.document = options->document.empty() ? installation.sampleDocument : options->document;
    config.systemFolder = installation.systemFolder;
    if (!options->font.empty()) config.notepad.font = options->font;
    if (options->fontSize != 0) config.notepad.pixelSize = options->fontSize;

    std::error_code ec;
    config.document = fs::absolute(config.document, ec);
    if (const auto why = host::checkDocument(config.document)) {
        std::cerr << "folivex: cannot read the document " << config.document << ": " << *why << "\n";
        return 2;
    }
    config.outDir = fs::absolute(options->outDir.empty() ? fs::current_path() : options->outDir, ec);
    if (fs::exists(config.outDir, ec) && !fs::is_directory(config.outDir, ec)) {
        std::cerr << "folivex: the output folder " << config.outDir << " is a file, not a folder\n";
        return 2;
    }
    if (!fs::exists(config.outDir, ec) && (!fs::create_directories(config.outDir, ec) || ec)) {
        std::cerr << "folivex: cannot make the output folder " << config.outDir << ": " << ec.message() << "\n";
        return 2;
    }

    host::HeadlessOptions run;
    run.messages = &std::cout;
    run.progress = ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
    run.screenPng = options->screenPng;
    return host::runHeadless(config, run);
}
