/*
 * Runs the open and save dialogs for run files and carries the result between the chosen file and
 * the run history. Loading asks for a file, parses it with readRunFile, shows the refusal text
 * through the prompter on failure and otherwise keeps the run. Saving first looks the run up by
 * number, offers its name as the file name and writes it in the units asked for.
 */
#include "graph/run_files.h"

#include <string>

namespace gw {

namespace {
constexpr const char* kRunFilter = "Runs (*.csv)|*.csv";
}  // namespace

std::optional<int> loadRunFromFile(Prompter& prompter, const std::filesystem::path& folder, RunHistory& runs) {
    FileDialogRequest request;
    request.title = "Load run";
    request.filter = kRunFilter;
    request.defaultExtension = "csv";
    request.initialFolder = folder;
    const std::optional<FileDialogChoice> choice = prompter.chooseOpenFile(request);
    if (!choice) return std::nullopt;
    RunFileResult loaded = readRunFile(choice->path);
    if (!loaded.run) {
        prompter.showMessage(MessageKind::Error, loaded.error);
        return std::nullopt;
    }
    // A run just read from disk matches its file, so it is marked saved before the history numbers
    // it, and unsavedCount leaves it out.
    loaded.run->saved = true;
    return runs.keep(std::move(*loaded.run));
}

std::optional<std::filesystem::path> saveRunToFile(Prompter& prompter, const std::filesystem::path& folder,
                                                   const RunHistory& runs, int number, bool si) {
    const Run* run = runs.find(number);
    if (run == nullptr) return std::nullopt;
    FileDialogRequest request;
    request.title = "Save run";
    request.filter = kRunFilter;
    request.defaultExtension = "csv";
    request.initialFolder = folder;
    request.fileName = run->name + ".csv";
    const std::optional<FileDialogChoice> choice = prompter.chooseSaveFile(request);
    if (!choice) return std::nullopt;
    if (const auto error = writeRunFile(choice->path, *run, si)) {
        prompter.showMessage(MessageKind::Error, "Could not write " + error->path.string() + ": " + error->reason);
        return std::nullopt;
    }
    return choice->path;
}

}  // namespace gw
