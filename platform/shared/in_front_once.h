#pragma once

// When a box or prompt that answers what the user just did (a program it
// started, a file dropped on the window) comes back in front of another
// program: once, the first time it is not the active window before it has
// had a key or a click. After that, where the focus goes is the user's.
class InFrontOnce {
public:
    // The box had a key or a click.
    void Answered() { spent_ = true; }
    // The box is not the active window: true the one time it comes back.
    bool ComesBack() {
        const bool comes = !spent_;
        spent_ = true;
        return comes;
    }

private:
    bool spent_ = false;
};
