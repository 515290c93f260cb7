/*
 * Each paint records what the style draws from, and a later slider change reaches QScrollBar,
 * which asks for a repaint, only when that record no longer matches.
 */
#include "platform/qt/list_scroll_bar.h"

#include <QStyleOptionSlider>

ListScrollBar::ListScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

ListScrollBar::Look ListScrollBar::Shown() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    return {part(QStyle::SC_ScrollBarSubLine),    part(QStyle::SC_ScrollBarAddLine),
            part(QStyle::SC_ScrollBarSubPage),    part(QStyle::SC_ScrollBarAddPage),
            part(QStyle::SC_ScrollBarSlider),     option.state,
            option.sliderValue == option.minimum, option.sliderValue == option.maximum};
}

void ListScrollBar::sliderChange(SliderChange change) {
    // Until the first paint drawn_ is empty, so every change passes.
    if (drawn_ && Shown() == *drawn_) {
        return;
    }
    QScrollBar::sliderChange(change);
}

void ListScrollBar::paintEvent(QPaintEvent* event) {
    // Recorded only here, so changes are compared with the last painted look, not with the last
    // change.
    drawn_ = Shown();
    QScrollBar::paintEvent(event);
}
