// Small building blocks the editor pages share: a field looked up by name, a row caption, a
// compact editor size, so the dense pages keep one look.
#pragma once

#include <QLabel>
#include <QWidget>
#include <string_view>

#include "fields/field.h"
#include "fields/field_page.h"

namespace gw {

// Height of an editor in the dense grids; at least a line of the window font.
int compactEditorHeight(const QWidget& reference);

// The field of the page, or a logic error naming it: a missing field is a programming fault.
Field& pageField(FieldPage& page, std::string_view name);

// A label with the field's caption (and its hint as tool tip).
QLabel* fieldCaption(const Field& field, QWidget* parent);

// The field's widget at a fixed width and the compact height.
QWidget* compactFieldWidget(Field& field, QWidget* parent, int width);

}  // namespace gw
