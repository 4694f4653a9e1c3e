/*
 * Turns a ButtonEntry into a parented push button whose click runs the entry's action on the
 * model.
 */
#include "ui/page_buttons.h"

#include "ui/field_widgets.h"

namespace gw {

QPushButton* makeActionButton(const ButtonEntry& entry, WindowModel& model, QWidget* parent) {
    auto* button = new QPushButton(toQtLines(entry.caption), parent);
    button->setObjectName(toQtLines(entry.name));
    if (!entry.hint.empty()) button->setToolTip(toQtLines(entry.hint));
    button->setAutoDefault(false);
    const UiAction action = entry.action;
    // The lambda copies the action and holds the model by reference. Using the button as context
    // ends the connection when the button is destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [&model, action] { model.run(action); });
    return button;
}

}  // namespace gw
