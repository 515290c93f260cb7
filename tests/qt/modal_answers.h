#pragma once

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Answers the modal prompts and message boxes that a click opens, in
// order, and records what each showed. Set up before the click: the dialogs
// run their own event loop, in which the answers are given.
class ModalAnswers {
public:
    struct Seen {
        QString title, text, defaultText;
        int width = 0;                 // of the box
        int fieldWidth = 0;            // of a prompt's text field, inside its frame
        QString defaultButton;         // of a message box: the one Enter presses
        QPointer<QInputDialog> dialog; // the prompt that showed it, while it lives
    };

    // What to do with one dialog. A message box is closed with OK whatever
    // its answer says; a question is answered Yes only when told so.
    struct Answer {
        enum Kind { Type, KeyWithAlt, Paste, Keep, Cancel, Yes } kind;
        QString text;
    };
    static Answer Typed(const QString& text) { return {Answer::Type, text}; }
    // Key by key into the emptied field, with Alt+C before and Alt+O after,
    // as a user looking for Alt keys on Cancel and OK presses them.
    static Answer KeyedWithAlt(const QString& text) { return {Answer::KeyWithAlt, text}; }
    // Through the clipboard into the emptied field, as Ctrl+V puts it there.
    static Answer Pasted(const QString& text) { return {Answer::Paste, text}; }
    static Answer Kept() { return {Answer::Keep, {}}; }
    static Answer Cancelled() { return {Answer::Cancel, {}}; }
    static Answer Yes() { return {Answer::Yes, {}}; }
    static Answer No() { return {Answer::Cancel, {}}; }

    explicit ModalAnswers(std::vector<Answer> answers) : state_(std::make_shared<State>()) {
        state_->answers.assign(answers.begin(), answers.end());
        Unanswered() += static_cast<int>(answers.size());
        Schedule(state_);
    }
    // What is left unanswered is answered by nothing after.
    ~ModalAnswers() {
        Unanswered() -= static_cast<int>(state_->answers.size());
        state_->answers.clear();
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // The dialogs that the living ModalAnswers still expect.
    static int& Unanswered() {
        static int count = 0;
        return count;
    }

    const std::vector<Seen>& SeenDialogs() const { return state_->seen; }
    bool AllAnswered() const { return state_->answers.empty(); }

private:
    struct State {
        std::deque<Answer> answers;
        std::vector<Seen> seen;
    };

    static void Schedule(std::shared_ptr<State> state) {
        QTimer::singleShot(10, [state] { AnswerOpenDialog(state); });
    }

    static void AnswerOpenDialog(std::shared_ptr<State> state) {
        if (state->answers.empty()) {
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            const auto* field = prompt->findChild<QLineEdit*>();
            state->seen.push_back({prompt->windowTitle(),
                                   prompt->labelText(),
                                   prompt->textValue(),
                                   prompt->width(),
                                   field != nullptr ? field->contentsRect().width() : 0,
                                   {},
                                   prompt});
            const Answer answer = state->answers.front();
            state->answers.pop_front();
            --Unanswered();
            if (answer.kind == Answer::Type) {
                prompt->setTextValue(answer.text);
            }
            if (answer.kind == Answer::KeyWithAlt && field != nullptr) {
                auto* editable = const_cast<QLineEdit*>(field);
                editable->clear();
                QTest::keyClick(editable, Qt::Key_C, Qt::AltModifier);
                QTest::keyClicks(editable, answer.text);
                QTest::keyClick(editable, Qt::Key_O, Qt::AltModifier);
            }
            if (answer.kind == Answer::Paste && field != nullptr) {
                QGuiApplication::clipboard()->setText(answer.text);
                auto* editable = const_cast<QLineEdit*>(field);
                editable->clear();
                editable->paste();
            }
            if (answer.kind == Answer::Cancel) {
                prompt->reject();
            } else {
                prompt->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            state->seen.push_back(
                {box->windowTitle(),
                 box->text(),
                 {},
                 box->width(),
                 0,
                 box->defaultButton() != nullptr ? box->defaultButton()->text() : QString(),
                 {}});
            const Answer answer = state->answers.front();
            state->answers.pop_front();
            --Unanswered();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
            } else {
                box->button(answer.kind == Answer::Yes ? QMessageBox::Yes : QMessageBox::No)
                    ->click();
            }
        }
        Schedule(state); // the next dialog, or the one not open yet
    }

    std::shared_ptr<State> state_;
};

// A box that the test answers itself (with a key, say) while this lives:
// UnexpectedModalGuard leaves it to the test.
class ModalAnsweredByTheTest {
public:
    ModalAnsweredByTheTest() { ++ModalAnswers::Unanswered(); }
    ~ModalAnsweredByTheTest() { --ModalAnswers::Unanswered(); }
    ModalAnsweredByTheTest(const ModalAnsweredByTheTest&) = delete;
    ModalAnsweredByTheTest& operator=(const ModalAnsweredByTheTest&) = delete;
};

// Fails the running test at once when a prompt or message box opens that no
// ModalAnswers expects, and closes it, so that a stray box cannot hang the
// test in its own event loop.
class UnexpectedModalGuard {
public:
    UnexpectedModalGuard() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || ModalAnswers::Unanswered() > 0) {
                return;
            }
            ADD_FAILURE() << "an unexpected modal box opened: \""
                          << modal->windowTitle().toStdString() << "\"";
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};
