#include "platform/qt/prompt_keys.h"

#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class AltLettersFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Ctrl+Alt is AltGr on some keyboards, which types a character;
            // Alt+Backspace (undo, on X11) still reaches the field.
            const Qt::KeyboardModifiers held = key->modifiers();
            if ((held & Qt::AltModifier) && !(held & Qt::ControlModifier) &&
                !key->text().isEmpty() && key->text().front().isPrint()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void IgnoreAltLetters(QInputDialog& prompt) {
    if (auto* field = prompt.findChild<QLineEdit*>()) {
        field->installEventFilter(new AltLettersFilter(field));
    }
}
