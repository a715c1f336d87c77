/*
 * Moves a frame document between memory and disk, folding the COM port into the channel word on
 * saving and splitting it off on opening. The calls that take a history record turn its path into
 * a file name and hand over to those that take a path. Opening fills a fresh document and installs
 * it only after a good read. Saving checks, lays out, copies and then writes, and puts both copies
 * back if the write fails.
 */
#include "document/frame_file.h"

#include <array>

#include "document/document_passes.h"
#include "document/whole_file.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

constexpr std::array<std::uint16_t, kComPortCount> kComPortFactors = {1, 10, 20, 30};

// The second line names the file and the system's reason.
std::string withReason(std::string_view text, const std::string& why) {
    std::string message(text);
    if (!why.empty()) {
        message += "\n" + why;
    }
    return message;
}

void reportOpenFailure(Ui& ui, const std::string& why) {
    ui.showMessage(withReason("Can't open the frame file.", why), "File Open Error", Icon::Warning,
                   Buttons::Ok);
}

void reportSaveFailure(Ui& ui, const std::string& why) {
    ui.showMessage(withReason("Can't save the frame file.", why), "File Save Error", Icon::Warning,
                   Buttons::Ok);
}

}  // namespace

std::uint16_t comPortFactor(int comPort) {
    // An out-of-range port gets COM1's factor, which leaves the channel as it is.
    if (comPort < 0 || comPort >= kComPortCount) {
        return 1;
    }
    return kComPortFactors[static_cast<std::size_t>(comPort)];
}

// Tries each pair by encoding it: 2320 matches channel 232 on COM2, 8440 matches channel 422 on
// COM3. A word without a match is divided by 30, so 6960 gives 232 on COM4; a remainder is
// dropped.
int decodeChannelWord(std::uint16_t stored, std::uint16_t& channel) {
    // COM1..COM3 are known by the words their two channels give; any other word is COM4's.
    constexpr int kLast = kComPortCount - 1;
    for (int comPort = 0; comPort < kLast; ++comPort) {
        for (std::uint16_t side : {kChannel232, kChannel422}) {
            if (stored == encodeChannelWord(side, comPort)) {
                channel = side;
                return comPort;
            }
        }
    }
    channel = static_cast<std::uint16_t>(stored / comPortFactor(kLast));
    return kLast;
}

std::uint16_t encodeChannelWord(std::uint16_t channel, int comPort) {
    return static_cast<std::uint16_t>(channel * comPortFactor(comPort));
}

bool openFrameFile(Documents& docs, HistoryRecord& history, int& comPort, Ui& ui) {
    if (!openFrameFileAt(historyPath(history), docs, comPort, ui)) {
        // With path and title both empty the record counts as untitled, so the caption stops
        // naming the file that failed.
        history.clear();
        return false;
    }
    return true;
}

bool openFrameFileAt(const QString& path, Documents& docs, int& comPort, Ui& ui) {
    // A short file replaces only its leading bytes; starting from a new document keeps the
    // rest of an earlier document from mixing in.
    Documents fresh{docs.saved, {}};
    resetDocument(fresh);
    std::string why;
    if (path.isEmpty() || readLeadingBytes(path, fresh.saved.image(), why) < 0) {
        reportOpenFailure(ui, why);
        return false;
    }
    std::uint16_t channel = 0;
    // Set only after a good read, so a failure leaves the caller's port alone. The working copy is
    // not touched here.
    comPort = decodeChannelWord(fresh.saved.channel(), channel);
    fresh.saved.setChannel(channel);
    docs.saved = fresh.saved;
    return true;
}

bool saveFrameFile(Documents& docs, const HistoryRecord& history, int comPort, Ui& ui) {
    return saveFrameFileAt(historyPath(history), docs, comPort, ui);
}

bool saveFrameFileAt(const QString& path, Documents& docs, int comPort, Ui& ui) {
    if (!checkResponseFrames(docs.working, ui)) {
        return false;
    }
    // Must be taken before the layout, which changes the working copy.
    const Documents before = docs;
    layoutDocument(docs.working);
    copyWorkingToSaved(docs);

    // The factor goes into a copy of the image, so the saved document keeps the plain channel.
    FrameDocument::Image file = docs.saved.image();
    writeU16le(file.data(), encodeChannelWord(docs.saved.channel(), comPort));
    std::string why;
    if (path.isEmpty() || !writeWholeFile(path, file, why)) {
        // Not saved: the document must still count as changed.
        docs = before;
        reportSaveFailure(ui, why);
        return false;
    }
    return true;
}

bool isUntitled(const HistoryRecord& history) {
    // An empty path alone is not enough: a path too long for the record's bytes leaves just the
    // title in the history file.
    return history.path().empty() && history.titleBytes()[0] == 0;
}

std::string titleCaption(std::string_view text, const HistoryRecord& history) {
    std::string caption(text);
    if (isUntitled(history)) {
        caption += " (untitled.frm)";
    } else {
        caption += " (" + history.path() + ")";
    }
    return caption;
}

QString historyPath(const HistoryRecord& history) {
    return QString::fromLocal8Bit(history.path());
}

}  // namespace tarn
