#include "link/download_image.h"

#include <QDir>

#include "document/document_passes.h"
#include "document/whole_file.h"

namespace tarn {

namespace {

template <typename Span>
void append(std::vector<std::uint8_t>& out, const Span& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendEntry(std::vector<std::uint8_t>& out, ConstRecordView r) {
    const std::uint8_t* p = r.data();
    // txRx, nextOffset, name, header, segmentCount, arrayCount: the record's first 32 bytes.
    out.insert(out.end(), p, p + RecordView::kSlotsOffset);
    for (int j = 0; j < kSlotCount; ++j) {
        ConstSlotView s = r.slot(j);
        if (!s.isNull()) {
            append(out, s.bytes());
        }
    }
    // tail, bcc, responseName: the record's last 40 bytes.
    out.insert(out.end(), p + RecordView::kTailOffset, p + kRecordSize);
}

// The second line names the file and the system's reason.
void reportWriteFailure(Ui& ui, const std::string& why) {
    ui.showMessage("Insufficient Hard Disk.\n" + why, "System Error", Icon::Warning, Buttons::Ok);
}

}  // namespace

std::vector<std::uint8_t> buildDownloadImage(const FrameDocument& doc) {
    std::vector<std::uint8_t> out;
    out.reserve(4 + kRecordCount * kRecordSize);
    // imageLength and frameCount.
    out.insert(out.end(), doc.data() + 32, doc.data() + kHeaderSize);
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (r.isDefined()) {
            appendEntry(out, r);
        }
    }
    return out;
}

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
    std::string why;
    if (!writeWholeFile(filePath, image, why)) {
        reportWriteFailure(ui, why);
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
