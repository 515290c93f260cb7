#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <optional>

// The list's scroll bar, drawn again only when what it shows changes. A
// Delete or an Add in a long list moves the end of the range by a row, which
// leaves the slider where it was and as long as it was; drawn anyway, the
// scroll bar and the frame and window behind it cost more than the rows.
class ListScrollBar : public QScrollBar {
public:
    explicit ListScrollBar(QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws from: the parts' places, the state, and whether
    // the slider stands at either end (its arrow may show that).
    struct Look {
        QRect subLine, addLine, subPage, addPage, slider;
        QStyle::State state;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look&) const = default;
    };
    Look Shown() const;

    std::optional<Look> drawn_;
};
