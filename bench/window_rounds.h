#pragma once

#include <QApplication>
#include <fstream>

// What the benchmarks of the real Qt window do before and after each step.

// A catalogue of this many entries in "ziplog.ini" of the current folder.
inline void WriteCatalogue(int entries) {
    std::ofstream file("ziplog.ini", std::ios::binary | std::ios::trunc);
    file << "/usr/bin/file-roller\r\n";
    for (int entry = 0; entry < entries; ++entry) {
        file << "Archive number " << entry << "\r\n/home/user/archives/2026/archive-" << entry
             << ".zip\r\n";
    }
}

// Until everything posted (the list's layout, its repaint) is done.
inline void Settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}
