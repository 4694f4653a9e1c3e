// A Prompter for tests: it records every call in order and answers the dialogs from scripted queues.
// An empty queue answers like a cancelled dialog. Header-only so that any test target can use it.
#pragma once

#include "platform/prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace gw {

class RecordingPrompter : public Prompter {
public:
    enum class CallKind : std::uint8_t { Message, OpenFile, SaveFile, Colour, Question };

    struct Call {
        CallKind kind = CallKind::Message;
        MessageKind messageKind = MessageKind::Information;  // Message only
        std::string text;                                      // Message and Question only
        FileDialogRequest request;                             // OpenFile and SaveFile only
        ColourValue initialColour = 0;                         // Colour only
    };

    // Script: the answers the next dialogs give, in order. std::nullopt scripts a cancel.
    void answerOpen(std::optional<FileDialogChoice> choice) { openAnswers_.push_back(std::move(choice)); }
    void answerSave(std::optional<FileDialogChoice> choice) { saveAnswers_.push_back(std::move(choice)); }
    void answerColour(std::optional<ColourValue> colour) { colourAnswers_.push_back(colour); }
    // An unscripted question is answered No.
    void answerQuestion(bool yes) { questionAnswers_.push_back(yes); }
    std::vector<Call> questions() const { return callsOf(CallKind::Question); }
    // Convenience: confirm the dialog with this path and the filter index it was opened with.
    void answerOpenPath(const std::filesystem::path& path) { answerOpen(FileDialogChoice{path, 0}); }
    void answerSavePath(const std::filesystem::path& path) { answerSave(FileDialogChoice{path, 0}); }

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> messages() const { return callsOf(CallKind::Message); }
    std::vector<Call> callsOf(CallKind kind) const {
        std::vector<Call> out;
        for (const Call& call : calls_) {
            if (call.kind == kind) out.push_back(call);
        }
        return out;
    }
    void clear() { calls_.clear(); }

    void showMessage(MessageKind kind, const std::string& text) override {
        Call call;
        call.kind = CallKind::Message;
        call.messageKind = kind;
        call.text = text;
        calls_.push_back(std::move(call));
    }

    std::optional<FileDialogChoice> chooseOpenFile(const FileDialogRequest& request) override {
        return dialog(CallKind::OpenFile, request, openAnswers_);
    }

    std::optional<FileDialogChoice> chooseSaveFile(const FileDialogRequest& request) override {
        return dialog(CallKind::SaveFile, request, saveAnswers_);
    }

    bool ask(const std::string& question) override {
        Call call;
        call.kind = CallKind::Question;
        call.text = question;
        calls_.push_back(std::move(call));
        if (questionAnswers_.empty()) return false;
        const bool yes = questionAnswers_.front();
        questionAnswers_.pop_front();
        return yes;
    }

    std::optional<ColourValue> pickColour(ColourValue initial) override {
        Call call;
        call.kind = CallKind::Colour;
        call.initialColour = initial;
        calls_.push_back(std::move(call));
        if (colourAnswers_.empty()) return std::nullopt;
        std::optional<ColourValue> answer = colourAnswers_.front();
        colourAnswers_.pop_front();
        return answer;
    }

private:
    std::optional<FileDialogChoice> dialog(CallKind kind, const FileDialogRequest& request,
                                           std::deque<std::optional<FileDialogChoice>>& answers) {
        Call call;
        call.kind = kind;
        call.request = request;
        calls_.push_back(std::move(call));
        if (answers.empty()) return std::nullopt;
        std::optional<FileDialogChoice> answer = std::move(answers.front());
        answers.pop_front();
        // A scripted index of 0 means "whatever the dialog was opened with".
        if (answer && answer->filterIndex == 0) answer->filterIndex = request.filterIndex;
        return answer;
    }

    std::vector<Call> calls_;
    std::deque<std::optional<FileDialogChoice>> openAnswers_;
    std::deque<std::optional<FileDialogChoice>> saveAnswers_;
    std::deque<std::optional<ColourValue>> colourAnswers_;
    std::deque<bool> questionAnswers_;
};

}  // namespace gw
