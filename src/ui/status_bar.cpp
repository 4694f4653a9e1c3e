#include "ui/status_bar.h"

#include <QLabel>

#include "ui/field_widgets.h"

namespace gw {
namespace {

struct PanelEntry {
    int width;
    Qt::Alignment alignment;
    bool raised;
};

// Widths in pixels as the panels have always had them; the last one also takes what is left, so
// "On track, 12" is never cut off.
constexpr std::array<PanelEntry, 6> kPanels = {{
    {20, Qt::AlignLeft | Qt::AlignVCenter, true},
    {150, Qt::AlignLeft | Qt::AlignVCenter, true},
    {200, Qt::AlignCenter, false},
    {160, Qt::AlignCenter, false},
    {200, Qt::AlignCenter, false},
    {50, Qt::AlignCenter, false},
}};

}  // namespace

GameStatusBar::GameStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        const PanelEntry& entry = kPanels[i];
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | (entry.raised ? QFrame::Raised : QFrame::Sunken));
        label->setAlignment(entry.alignment);
        label->setMinimumWidth(entry.width);
        if (i + 1 < kPanels.size()) label->setFixedWidth(entry.width);
        addWidget(label, i + 1 < kPanels.size() ? 0 : 1);
        panels_[i] = label;
    }
    lamp_ = new Led(panels_[0]);
    lamp_->setObjectName(QStringLiteral("JvLEDLFS"));
    lamp_->move(3, 2);
}

void GameStatusBar::showStatus(const StatusTexts& status) {
    lamp_->setLit(status.running);
    for (std::size_t i = 1; i < panels_.size(); ++i) {
        const QString text = toQt(status.panels[i]);
        if (panels_[i]->text() != text) panels_[i]->setText(text);
    }
    const QString hint = toQt(status.hint);
    if (toolTip() != hint) setToolTip(hint);
}

}  // namespace gw
