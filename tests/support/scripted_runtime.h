#pragma once

#include "platform/desktop_runtime.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A desktop with no window: prompts are answered from a script, and
// everything the program shows or starts is recorded.
class ScriptedRuntime : public DesktopRuntime {
public:
    struct Prompt {
        std::string prompt, title, defaultText;
        bool forPath = false; // asked through PromptPath
        bool operator==(const Prompt&) const = default;
    };
    struct Launch {
        std::string program, argument;
        bool operator==(const Launch&) const = default;
    };

    void SetApplicationTitle(const std::string& title) override { applicationTitle = title; }
    CatalogueClaim ClaimCatalogue(const std::string& application,
                                  const std::string& fileName) override {
        claimedFor = {application, fileName};
        return claim;
    }
    void CatalogueSaved() override {
        if (onCatalogueSaved) {
            onCatalogueSaved();
        }
    }
    // Loads the window, as a desktop does before showing it.
    int Run(const WindowDescription& window, const EventTable& events) override {
        ran = true;
        FireEvent(events, window.name, WindowEvent::Load);
        return 0;
    }

    std::string PromptText(const std::string& prompt, const std::string& title,
                           const std::string& defaultText) override {
        return Answer({prompt, title, defaultText});
    }
    std::string PromptPath(const std::string& prompt, const std::string& title,
                           const std::string& defaultText) override {
        return Answer({prompt, title, defaultText, true});
    }
    std::string Answer(const Prompt& asked) {
        prompts.push_back(asked);
        if (whilePrompting) {
            std::exchange(whilePrompting, nullptr)();
        }
        if (answers.empty()) {
            return {}; // an unscripted prompt is cancelled
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        messageTitles.push_back(applicationTitle);
    }
    // Answered from yesOrNoAnswers, or No when none is left.
    bool AskYesOrNo(const std::string& question) override {
        questions.push_back(question);
        if (yesOrNoAnswers.empty()) {
            return false;
        }
        const bool yes = yesOrNoAnswers.front();
        yesOrNoAnswers.pop_front();
        return yes;
    }
    ProgramStart LaunchProgram(const std::string& programLine,
                               const std::string& argument) override {
        launches.push_back({programLine, argument});
        return programStart;
    }
    ProgramStart OpenAsZipArchive(const std::string& path) override {
        zipOpens.push_back(path);
        return zipProgramStart;
    }
    // The user's records, in memory: shared by runtimes that stand for one
    // user's later starts when given the same store.
    UserRecord ReadUserRecord(const std::string& name) override {
        if (recordsUnusable) {
            return {UserRecord::State::Unusable, {}, "Permission denied"};
        }
        const auto found = records->find(name);
        return found == records->end() ? UserRecord{}
                                       : UserRecord{UserRecord::State::Read, found->second, {}};
    }
    std::optional<std::string> WriteUserRecord(const std::string& name,
                                               const std::string& bytes) override {
        if (recordsUnwritable || recordsUnusable) {
            return "No space left on device";
        }
        (*records)[name] = bytes;
        return std::nullopt;
    }
    bool OpenWebAddress(const std::string& address) override {
        webOpens.push_back(address);
        return webBrowserStarts;
    }
    void SetCaption(const std::string& text) override {
        caption = text;
        ++captionsSet;
    }
    void ShowListRows(const std::vector<std::string>& shown) override {
        rows = shown;
        selectedRow = -1;
    }
    int SelectedListRow() const override { return selectedRow; }
    void SelectListRow(int row) override { selectedRow = row; }
    void WatchFile(const std::string& name) override { watched = name; }
    std::vector<std::string> DroppedFiles() const override { return dropped; }
    void EndProgram() override { ended = true; }

    CatalogueClaim claim = CatalogueClaim::Granted;
    // What happens while the next prompt is open, as the desktop's events
    // go on under a modal prompt.
    std::function<void()> whilePrompting;
    std::function<void()> onCatalogueSaved; // what a test looks at when a save is told
    std::deque<std::string> answers;
    std::deque<bool> yesOrNoAnswers;
    ProgramStart programStart{ProgramStart::Outcome::Started, {}};
    ProgramStart zipProgramStart{ProgramStart::Outcome::Started, {}};
    bool webBrowserStarts = true;
    std::vector<std::string> dropped; // the files of a drop

    std::vector<Prompt> prompts;
    std::vector<std::string> messages;
    std::vector<std::string> messageTitles; // the title each message box carried
    std::vector<std::string> questions;
    std::vector<Launch> launches;
    std::vector<std::string> zipOpens;
    std::vector<std::string> webOpens;
    std::string caption;
    int captionsSet = 0; // how often SetCaption was called
    std::vector<std::string> rows;
    int selectedRow = -1;
    bool ended = false;
    std::string applicationTitle;
    std::pair<std::string, std::string> claimedFor; // application, file name
    bool ran = false;
    std::string watched; // the file whose changes the window hears of
    // The messages besides the one that says whose file another user's
    // catalogue is.
    std::vector<std::string> MessagesBesidesWhoseFile() const {
        std::vector<std::string> besides;
        for (const std::string& message : messages) {
            if (message.find("\" belongs to \"") == std::string::npos) {
                besides.push_back(message);
            }
        }
        return besides;
    }
    using RecordStore = std::map<std::string, std::string>;
    std::shared_ptr<RecordStore> records = std::make_shared<RecordStore>();
    bool recordsUnusable = false;   // they cannot be read, nor written
    bool recordsUnwritable = false; // they can be read, but a write fails
};
