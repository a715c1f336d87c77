/*
 * Writes the working document to a file of its own. It lays out a copy, takes the image from that,
 * then tries the document's folder and the fallback folder in turn until one write succeeds.
 */
#include "document/unsaved_copy.h"

#include <QDir>
#include <QFileInfo>

#include "document/byte_image.h"
#include "document/document_passes.h"
#include "document/frame_file.h"

namespace tarn {

namespace {

// Names taken by earlier copies are left alone; past this many the last one is replaced.
constexpr int kCopyNames = 99;

}  // namespace

QString unsavedFileName(const QString& folder, const QString& stem, const QString& suffix) {
    const QDir dir(folder);
    QString name;
    for (int n = 1; n <= kCopyNames; ++n) {
        name = stem + (n == 1 ? QString("-unsaved.") : QString("-unsaved-%1.").arg(n)) + suffix;
        // The first free name ends the search; when all 99 exist, name still holds the last one,
        // which is then used.
        if (!QFileInfo::exists(dir.filePath(name))) {
            break;
        }
    }
    return dir.filePath(name);
}

UnsavedCopy keepUnsavedCopy(const Documents& docs, const QString& documentPath,
                            const QString& filesDir, int comPort) {
    FrameDocument laidOut = docs.working;
    layoutDocument(laidOut);
    FrameDocument::Image image = laidOut.image();
    // The port comes from the caller, so the channel word at the start of the image is encoded
    // here.
    writeU16le(image.data(), encodeChannelWord(laidOut.channel(), comPort));

    const QFileInfo document(documentPath);
    const QString stem = documentPath.isEmpty() ? QString("untitled") : document.completeBaseName();
    QStringList folders;
    if (!documentPath.isEmpty()) {
        folders << document.absolutePath();
    }
    folders << (filesDir.isEmpty() ? QDir::currentPath() : filesDir);

    UnsavedCopy copy;
    for (const QString& folder : folders) {
        const QString path = unsavedFileName(folder, stem, "frm");
        WriteFailure why;
        if (writeWholeFile(path, image, why)) {
            copy.path = path;
            copy.failure.reset();
            return copy;
        }
        // A later failure overwrites an earlier one, and a success clears it.
        copy.failure = why;
    }
    return copy;
}

}  // namespace tarn
