/*
 * Helpers that keep the dense editor grids consistent: a font-based editor height, a by-name field
 * lookup that throws when the field is absent, caption labels, and fixed-size editors.
 */
#include "ui/page_layout.h"

#include <QFontMetrics>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ui/field_widgets.h"

namespace gw {

int compactEditorHeight(const QWidget& reference) {
    // Example: a font height of 13 gives 17, so the 18-pixel floor applies; a height of 16 gives
    // 20.
    return std::max(18, QFontMetrics(reference.font()).height() + 4);
}

Field& pageField(FieldPage& page, std::string_view name) {
    Field* field = page.find(name);
    if (field == nullptr) throw std::logic_error("page field missing: " + std::string(name));
    return *field;
}

QLabel* fieldCaption(const Field& field, QWidget* parent) {
    // Captions double an ampersand that is to be shown ("Gear&&ratio:"); a label shows text as is.
    auto* label = new QLabel(toQtLines(field.caption()).replace(QStringLiteral("&&"), QStringLiteral("&")), parent);
    if (!field.hint().empty()) label->setToolTip(toQtLines(field.hint()));
    return label;
}

QWidget* compactFieldWidget(Field& field, QWidget* parent, int width) {
    QWidget* widget = makeFieldWidget(field, parent);
    // The height comes from the parent's font, so the parent must not be null.
    widget->setFixedSize(width, compactEditorHeight(*parent));
    return widget;
}

}  // namespace gw
