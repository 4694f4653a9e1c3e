// `gearwick-cli position`: saves the car's position into a slot of a positions file, or puts a slot of
// a positions file back into the car, as Alt and Ctrl with a keypad digit do.
#include "cli/command.h"
#include "editors/editor_messages.h"
#include "files/positions_file.h"
#include "hotkeys/teleport_slots.h"
#include "platform/utf8_path.h"

#include <charconv>
#include <filesystem>
#include <string>

namespace gw::cli {
namespace {

int usage(CommandContext& context, std::string_view text) {
    context.err << "gearwick-cli: position: " << text << '\n';
    return kExitUsage;
}

int fileError(CommandContext& context, std::string_view action, const FileError& error) {
    context.err << "Cannot " << action << " \"" << displayPath(error.path) << "\": " << error.reason << ".\n";
    return kExitFailed;
}

int runPosition(CommandContext& context) {
    const std::vector<std::string>& args = context.args;
    if (args.size() != 3 || (args[0] != "save" && args[0] != "load")) return usage(context, "give save|load N FILE");
    int slot = 0;
    const auto [end, error] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), slot);
    if (error != std::errc() || end != args[1].data() + args[1].size() || slot < 1 || slot > 9) {
        return usage(context, "the slot must be 1 to 9, not \"" + args[1] + "\"");
    }
    const std::filesystem::path file = pathFromUtf8(args[2]);
    const bool save = args[0] == "save";
    if (const int status = requireGame(context); status != kExitOk) return status;
    AppModel& app = context.app;

    // The slots of the file; a new file starts as nine empty slots and is written only once the
    // position has been read, so a save that fails leaves no file behind.
    std::error_code ignored;
    PositionSlots slots{};
    if (!save || std::filesystem::exists(file, ignored)) {
        PositionsFileRead read = readPositionsFile(file);
        if (!read.slots) return fileError(context, "read", read.error);
        slots = *read.slots;
    }

    TeleportSlots& teleport = context.application.teleport();
    teleport.loadSlots(slots);
    if (!save && !teleport.lit(slot)) {
        context.err << "Position slot " << slot << " is empty.\n";
        return kExitFailed;
    }
    if (!app.isOnTrack()) {
        context.err << editor_text::kMustBeOnTrack << '\n';
        return kExitFailed;
    }
    const GameLocation position = carPosition(app.map(), app.place());
    if (save) {
        PositionBlock block{};
        if (!app.memory().readInto(position, block)) {
            context.err << "The car's position could not be read.\n";
            return kExitFailed;
        }
        slots[static_cast<std::size_t>(slot - 1)] = block;
        if (const auto failed = writePositionsFile(file, slots)) return fileError(context, "save", *failed);
        context.out << "Saved position " << slot << '\n';
        // Saved all the same, but a load judges a slot by its first four bytes: better to hear it now.
        if (!TeleportSlots::looksFilled(block)) {
            context.err << "The position begins with a zero byte, so loading the file will count slot " << slot
                        << " as empty.\n";
        }
        return kExitOk;
    }
    if (!app.memory().tryWrite(position, slots[static_cast<std::size_t>(slot - 1)])) {
        context.err << "The car's position could not be written.\n";
        return kExitFailed;
    }
    context.out << "Loaded position " << slot << '\n';
    return kExitOk;
}

const CommandRegistration registration{{
    "position",
    "save|load N FILE",
    "Save the car's position into slot N of a positions file, or load slot N into the car.",
    "save N FILE  reads the position of the player's car into slot N (1 to 9) of FILE and writes the file;\n"
    "             a FILE that does not exist is created, its other eight slots empty (48 zero bytes each).\n"
    "load N FILE  puts slot N of FILE into the player's car. A slot counts as filled, as its lamp in the\n"
    "             window shows it, when none of its first four bytes is zero; otherwise the command says\n"
    "             \"Position slot N is empty.\" and exits 1.\n"
    "Both need the player on track (\"You must be on track.\", exit 1).\n"
    "Positions files are 432 bytes: nine 48-byte blocks; the window names them *.gw<release>cp.",
    runPosition,
}};

}  // namespace
}  // namespace gw::cli
