// Shared pieces of the window tests: one QApplication for the whole test program and a window
// model that records what the window asks of it.
#pragma once

#include <QApplication>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window_model.h"

namespace gw::test {

// Creates the application on first use (offscreen when no platform was chosen).
QApplication& application();

// A window model that does no work: each call is recorded in a public counter, list or value that
// tests set and inspect directly.
class FakeWindowModel : public WindowModel {
public:
    FakeWindowModel();

    FieldSets& fields() override { return fields_; }
    // at() throws for an index at or past kPositionSlotCount instead of reading out of range.
    LampField& positionLamp(std::size_t index) override { return *lamps_.at(index); }
    StatusTexts status() const override { return status_; }
    // The listener is only stored; a test calls noteListener itself to play a note change.
    void setNoteListener(std::function<void()> listener) override { noteListener = std::move(listener); }
    void supervisorTick() override { ++ticks; }
    void vtecTick() override { ++vtecTicks; }
    void pageShown(PageId page) override { shown.push_back(page); }
    void pageActivated(PageId page) override { activated.push_back(page); }
    void run(UiAction action) override { actions.push_back(action); }
    ChartModel& chart() override { return chartModel; }
    // Calls the window's writer only when a test has set imageToWrite, and keeps the writer's
    // result in imageWritten.
    void saveChartImage(const ChartImageWriter& writeImage) override {
        if (imageToWrite) imageWritten = writeImage(imageToWrite->first, imageToWrite->second);
    }
    RunHistory& runs() override { return runHistory; }
    void converterKeyUp(std::string_view fieldName) override { keyUps.emplace_back(fieldName); }
    std::filesystem::path dialogFolder() override { return folder; }
    void setDialogFolder(const std::filesystem::path& path) override { folder = path; }
    CodePage codePage() const override { return textCodePage; }
    void setCodePage(CodePage codePage) override { textCodePage = codePage; }
    void startGame(const GameCommand& command) override { started.push_back(command); }
    std::vector<std::filesystem::path> applyOnStartFiles() const override { return applyOnStart; }
    void setApplyOnStartFiles(std::vector<std::filesystem::path> files) override { applyOnStart = std::move(files); }

    StatusTexts status_;
    std::function<void()> noteListener;
    int ticks = 0;
    int vtecTicks = 0;
    std::vector<PageId> shown;
    std::vector<PageId> activated;
    std::vector<UiAction> actions;
    std::filesystem::path folder;
    CodePage textCodePage = kDefaultCodePage;
    std::vector<std::filesystem::path> applyOnStart;
    ChartModel chartModel;
    RunHistory runHistory;
    // The file and format a test wants the chart saved as; empty means saving writes nothing.
    std::optional<std::pair<std::filesystem::path, ChartImageFormat>> imageToWrite;
    bool imageWritten = false;
    std::vector<std::string> keyUps;
    std::vector<GameCommand> started;

private:
    FieldSets fields_;
    std::array<std::unique_ptr<LampField>, kPositionSlotCount> lamps_;
};

// findChild searches all descendants by object name and returns nullptr when none matches name and
// type.
template <class T>
T* findControl(QWidget& root, const char* name) {
    return root.findChild<T*>(QString::fromLatin1(name));
}

}  // namespace gw::test
