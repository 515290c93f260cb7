#pragma once

#include <chrono>
#include <thread>
#include <windows.h>

// The processes this test program has started, with theirs, counted by a job
// that the test program joins at the first ask: every process started from
// then on belongs to it too, and the job counts them even once they ended.
class StartedProcesses {
public:
    StartedProcesses() : before_(Accounting().TotalProcesses) {}

    // Whether the job counts them: false where the test program could not
    // join it (it may run in a job of its own that takes no other).
    static bool Counted() { return Job() != nullptr; }

    // How many were started since this object was made.
    DWORD Count() const { return Accounting().TotalProcesses - before_; }

    // Waits up to the time given for every process started to end; false
    // if one still runs.
    static bool AllEnded(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (Accounting().ActiveProcesses > 1) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    static HANDLE Job() {
        static const HANDLE job = [] {
            const HANDLE made = CreateJobObjectW(nullptr, nullptr);
            if (made != nullptr && !AssignProcessToJobObject(made, GetCurrentProcess())) {
                CloseHandle(made);
                return HANDLE{nullptr};
            }
            return made;
        }();
        return job;
    }

    static JOBOBJECT_BASIC_ACCOUNTING_INFORMATION Accounting() {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        QueryInformationJobObject(Job(), JobObjectBasicAccountingInformation, &accounting,
                                  sizeof accounting, nullptr);
        return accounting;
    }

    DWORD before_;
};
