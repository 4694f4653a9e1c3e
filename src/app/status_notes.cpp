/*
 * Builds the status-bar notes for writes, reads, saves and patch switches, and keeps the latest
 * note until its lifetime, measured on the given clock, runs out. The builders turn write or read
 * counts into fixed sentences and mark failures as Failed. NotingMessenger passes each in-game
 * message to the game, then posts it as a note, judged by the writes made since the previous
 * message. WatchedPrompter passes on every dialog call, counting the messages and questions shown
 * and the saves confirmed.
 */
#include "app/status_notes.h"

#include "files/file_error.h"

namespace gw {
namespace {

// Messages written for the game's chat end without a full stop ("Saved position 3"); in the window they
// stand as sentences.
std::string sentence(std::string_view text) {
    std::string out(text);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty()) return out;
    const char last = out.back();
    if (last != '.' && last != '!' && last != '?') out += '.';
    return out;
}

StatusNote failedWrites(const NoteSubject& subject, WriteCounts counts, std::string_view refusal) {
    // The reason is added only when some write was refused and a reason is known; otherwise a
    // plain full stop ends the sentence.
    const std::string why = counts.refused > 0 && !refusal.empty() ? ": " + std::string(refusal) + "." : ".";
    // When every asked write failed, the count is left out.
    if (counts.failed == counts.asked) {
        return {"Could not write " + std::string(subject.whole) + " to LFS" + why, NoteKind::Failed};
    }
    return {"Could not write " + std::to_string(counts.failed) + " of " + std::to_string(counts.asked) +
                " values of " + std::string(subject.whole) + " to LFS" + why,
            NoteKind::Failed};
}

}  // namespace

StatusNotes::StatusNotes(const Clock& clock, Milliseconds lifetime) : clock_(clock), lifetime_(lifetime) {}

void StatusNotes::post(std::string text, NoteKind kind) {
    note_ = {std::move(text), kind};
    // The time is set before the listener runs, so a window that asks for current() at once sees
    // the new note.
    postedAt_ = clock_.now();
    if (listener_) listener_();
}

StatusNote StatusNotes::current() const {
    // With the 4000 ms lifetime, a note posted at 1000 ms shows while now is below 5000 ms; at
    // exactly 5000 the difference equals the lifetime and the note is gone.
    if (note_.text.empty() || clock_.now() - postedAt_ >= lifetime_) return {};
    return note_;
}

NotingMessenger::NotingMessenger(GameMessenger& game, StatusNotes& notes, WriteWatch& watch)
    : game_(game), notes_(notes), watch_(watch) {}

void NotingMessenger::showGameMessage(std::string_view text) {
    game_.showGameMessage(text);
    // Failed writes are checked before the restart, so this note judges the writes that led to
    // this message, and the next message starts counting from zero.
    const StatusNote note = gameMessageNote(text, watch_.counts().failed > 0);
    watch_.restart();
    if (!note.text.empty()) notes_.post(note.text, note.kind);
}

bool WatchedPrompter::ask(const std::string& question) {
    ++messages_;
    return inner_.ask(question);
}

void WatchedPrompter::showMessage(MessageKind kind, const std::string& text) {
    ++messages_;
    inner_.showMessage(kind, text);
}

std::optional<FileDialogChoice> WatchedPrompter::chooseOpenFile(const FileDialogRequest& request) {
    return inner_.chooseOpenFile(request);
}

std::optional<FileDialogChoice> WatchedPrompter::chooseSaveFile(const FileDialogRequest& request) {
    std::optional<FileDialogChoice> choice = inner_.chooseSaveFile(request);
    // A cancelled dialog leaves the count and the last path untouched.
    if (choice) {
        ++saves_;
        lastSave_ = choice->path;
    }
    return choice;
}

std::optional<ColourValue> WatchedPrompter::pickColour(ColourValue initial) { return inner_.pickColour(initial); }

StatusNote writtenNote(const NoteSubject& subject, WriteCounts counts, std::string_view refusal) {
    if (counts.failed > 0) return failedWrites(subject, counts, refusal);
    // At least one write must have been asked; with zero asked, the code falls through to the
    // plain success note.
    if (counts.asked > 0 && counts.unchanged == counts.asked) {
        return {std::string(subject.title) + ": nothing to change, LFS holds these values already."};
    }
    return {std::string(subject.title) + " written to LFS."};
}

const NoteSubject& noteSubjectOf(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: return kCarTypesSubject;
        case EditorPage::Engine: return kEngineSubject;
        case EditorPage::OnTrack: return kOnTrackSubject;
        case EditorPage::DemoEngines: return kDemoEnginesSubject;
        case EditorPage::DemoWheels: return kDemoWheelsSubject;
    }
    // Reached only for a value outside the five listed pages.
    return kCarTypesSubject;
}

StatusNote readNote(const NoteSubject& subject, ReadCounts counts) {
    if (counts.failed == 0) return {};
    if (counts.failed == counts.asked) {
        return {"Could not read " + std::string(subject.whole) + " from LFS: its values show 0.", NoteKind::Failed};
    }
    return {"Could not read " + std::to_string(counts.failed) + " of " + std::to_string(counts.asked) +
                " values of " + std::string(subject.whole) + " from LFS: they show 0.",
            NoteKind::Failed};
}

StatusNote notWrittenNote(const NoteSubject& subject, std::string_view reason) {
    return {std::string(subject.title) + " not written: " + std::string(reason), NoteKind::Failed};
}

StatusNote notReadNote(const NoteSubject& subject, std::string_view reason) {
    return {std::string(subject.title) + " not read: " + std::string(reason), NoteKind::Failed};
}

StatusNote savedNote(const NoteSubject& subject, const std::filesystem::path& file) {
    return {std::string(subject.title) + " saved to " + displayPath(file.filename()) + "."};
}

StatusNote quickSavedNote(const NoteSubject& subject) {
    return {std::string(subject.title) + " saved to the quick save slot."};
}

StatusNote switchedNote(const NoteSubject& subject, bool on, WriteCounts counts, std::string_view refusal) {
    // Any failed write gives the failure note instead, so a partly done switch never reads as
    // switched.
    if (counts.failed > 0) return failedWrites(subject, counts, refusal);
    return {std::string(subject.title) + (on ? " switched on in LFS." : " switched off in LFS.")};
}

StatusNote gameMessageNote(std::string_view message, bool writesFailed) {
    std::string text = sentence(message);
    if (text.empty()) return {};
    if (writesFailed) return {"Could not write to LFS: " + text, NoteKind::Failed};
    return {std::move(text)};
}

}  // namespace gw
