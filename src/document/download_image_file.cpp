#include "document/download_image_file.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/whole_file.h"
#include "settings/file_kind.h"

namespace tarn {

namespace {

// The second line leads with the system's reason (the first line blames the disk whatever
// the cause), then names the file.
void reportWriteFailure(Ui& ui, const WriteFailure& why) {
    ui.showMessage("Insufficient Hard Disk.\n" + why.reason + ": " + why.path, "System Error",
                   Icon::Warning, Buttons::Ok);
}

// A FIFO would hold the write, the side stopped, until something read it (and the image is
// read back from the file before it is sent, which a FIFO cannot give).
std::optional<WriteFailure> fifoInstead(const QString& path) {
    if (struct stat st{};
        ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        return WriteFailure{path.toStdString(),
                            std::string(fileKindName(st.st_mode)) + ", not a regular file"};
    }
    return std::nullopt;
}

}  // namespace

QString downloadImagePath(const QString& directory) {
    if (directory.isEmpty()) {
        return QString::fromLatin1(kDownloadImageName);
    }
    return QDir(directory).filePath(QString::fromLatin1(kDownloadImageName));
}

bool writeDownloadImage(FrameDocument& working, Ui& ui, const QString& directory) {
    return writeDownloadImageTo(working, ui, downloadImagePath(directory));
}

bool writeDownloadImageTo(FrameDocument& working, Ui& ui, const QString& filePath) {
    if (!checkResponseFrames(working, ui)) {
        return false;
    }
    layoutDocument(working);
    std::vector<std::uint8_t> image = buildDownloadImage(working);

    // The old image is replaced only once the new one is complete, so a full disk never
    // leaves a truncated image behind for the next send.
    if (const std::optional<WriteFailure> fifo = fifoInstead(filePath)) {
        reportWriteFailure(ui, *fifo);
        return false;
    }
    WriteFailure why;
    if (!writeWholeFile(filePath, image, why)) {
        reportWriteFailure(ui, why);
        return false;
    }
    return true;
}

bool downloadImageWritable(Ui& ui, const QString& directory) {
    const QString path = downloadImagePath(directory);
    if (const std::optional<WriteFailure> why = unwritable(path)) {
        reportWriteFailure(ui, *why);
        return false;
    }
    if (const std::optional<WriteFailure> why = fifoInstead(path)) {
        reportWriteFailure(ui, *why);
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> loadDownloadImage(const FrameDocument& working, Ui& ui,
                                                           const QString& directory) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(working.imageLength()) + 2);
    // A file shorter than the document says is as useless as a missing one: sending it
    // would pass stale buffer bytes to the module.
    if (readLeadingBytes(downloadImagePath(directory), bytes) !=
        static_cast<long long>(bytes.size())) {
        ui.showMessage("Frame.dwn dose not exist.", "System Error", Icon::Warning, Buttons::Ok);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tarn
