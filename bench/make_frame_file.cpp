// Writes a frame file with FRAMES defined frames of SEGMENTS slots each (64 8: the largest
// document), for the link benchmark.

#include <QCoreApplication>
#include <QString>
#include <cstdlib>
#include <iostream>

#include "cli/terminal_ui.h"
#include "document/frame_file.h"
#include "e2e/document_maker.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: make_frame_file OUT.frm FRAMES SEGMENTS\n";
        return 2;
    }
    tarn::Documents docs;
    tarn::resetDocument(docs);
    tarn::e2e::fillDocument(docs.working, std::atoi(argv[2]), std::atoi(argv[3]));
    tarn::TerminalUi ui(std::cerr);
    return tarn::saveFrameFileAt(QString::fromLocal8Bit(argv[1]), docs, 0, ui) ? 0 : 1;
}
