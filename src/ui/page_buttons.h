// Buttons as data: each names its control, caption, hint and the one operation it runs.
#pragma once

#include <QPushButton>
#include <string_view>

#include "app/window_model.h"

namespace gw {

struct ButtonEntry {
    std::string_view name;
    std::string_view caption;
    std::string_view hint;  // lines separated by "\r\n"; empty for none
    UiAction action;
};

// A push button of the entry, parented, that runs its action on the model when clicked.
QPushButton* makeActionButton(const ButtonEntry& entry, WindowModel& model, QWidget* parent);

}  // namespace gw
