/*
 * Parses one input line into a Command: the trimmed line splits at its first space into a verb and
 * a trimmed argument, and each verb accepts only its own argument form.
 */
#include "sim/command.h"

namespace gw::sim {
namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto begin = text.find_first_not_of(kBlanks);
    // An all-blank line gives an empty view, which parseCommand treats as no command.
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

}  // namespace

Command parseCommand(std::string_view line) {
    Command command;
    const std::string_view text = trimmed(line);
    command.text = std::string(text);
    if (text.empty()) return command;
    // Every non-blank line starts as Invalid and changes kind only when both its verb and its
    // argument parse, so "quit now" stays Invalid. Only a space splits the verb, so "state\tidle"
    // is also Invalid.
    command.kind = Command::Kind::Invalid;
    const auto blank = text.find(' ');
    const std::string_view verb = text.substr(0, blank);
    const std::string_view argument = blank == std::string_view::npos ? std::string_view{} : trimmed(text.substr(blank));
    if (verb == "quit" && argument.empty()) {
        command.kind = Command::Kind::Quit;
    } else if (verb == "state") {
        if (const auto state = playerStateFromName(argument)) {
            command.kind = Command::Kind::State;
            command.state = *state;
            // The text is rebuilt in its plain form, so "state   idle" is recorded as "state
            // idle".
            command.text = "state " + std::string(argument);
        }
    } else if (verb == "drive") {
        if (const auto mode = driveModeFromName(argument)) {
            command.kind = Command::Kind::Drive;
            command.drive = *mode;
            command.text = "drive " + std::string(argument);
        }
    } else if (verb == "chaos") {
        if (const auto choice = parseChaosChoice(argument)) {
            command.kind = Command::Kind::Chaos;
            command.chaos = *choice;
            // The choice is written back in fixed order, so "chaos loop,unmapped" is recorded as
            // "chaos unmapped,loop".
            command.text = "chaos " + chaosChoiceText(*choice);
        }
    }
    return command;
}

}  // namespace gw::sim
