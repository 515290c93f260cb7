#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// Writes an executable stand-in that adds a line "<name> <arguments>" to
// "calls" in the folder it was started in.
void WriteStandIn(const std::string& path, const std::string& name) {
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"" << name << " $*\" >> calls\n";
    QFile::setPermissions(QString::fromStdString(path),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The desktop's settings for opening files and addresses, the same for every
// test of the process (GIO reads them once): a stand-in browser for web
// addresses and a stand-in program for ZIP archives, and nothing for any
// other type of file.
void UseStandInDesktopSettings(const QString& root) {
    const std::string base = root.toStdString();
    QDir().mkpath(root + "/data/applications");
    QDir().mkpath(root + "/config");
    QDir().mkpath(root + "/system");
    WriteStandIn(base + "/desktop-browser", "desktop-browser");
    WriteStandIn(base + "/desktop-zip-program", "desktop-zip-program");
    std::ofstream(base + "/data/applications/tarnwell-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" << base
        << "/desktop-browser %u\nMimeType=x-scheme-handler/http;\n";
    std::ofstream(base + "/data/applications/tarnwell-test-zip-program.desktop")
        << "[Desktop Entry]\nType=Application\nName=Stand-in ZIP program\nExec=" << base
        << "/desktop-zip-program %f\nMimeType=application/zip;\n";
    std::ofstream(base + "/config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=tarnwell-test-browser.desktop\n"
           "application/zip=tarnwell-test-zip-program.desktop\n";
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1); // the answers about line 1
    setenv("XDG_DATA_DIRS", (base + "/system").c_str(), 1);
    setenv("GIO_USE_VFS", "local", 1);
}

} // namespace

// Every Qt test runs on the offscreen platform: no display is needed.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir desktopSettings;
    UseStandInDesktopSettings(desktopSettings.path());
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
