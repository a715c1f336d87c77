/*
 * Moves basic parameters and frame data between a document and the module in one slot, asking the
 * user first. readFromModule and writeToModule hold an ExchangeGuard from the first question to
 * the last frame, and the guards taken further down nest inside it. Both set the flags of their
 * outcome step by step, so an early return tells how far the exchange came. A write stops the
 * channel before it sends data, and writeOutcomeText turns the flags of the write into a sentence
 * for the user.
 */
#include "link/read_write.h"

#include <string>

#include "document/download_image_file.h"
#include "document/frame_document.h"
#include "link/area_codes.h"
#include "link/block_transfer.h"
#include "link/link_context.h"
#include "link/run_stop.h"
#include "link/transfer_choice.h"
#include "link/write_warnings.h"

namespace tarn {

namespace {

void completed(Ui& ui, std::string_view caption) {
    ui.showMessage("Completed.", caption, Icon::Information, Buttons::Ok);
}

// An option that is neither kOptionBasic nor kOptionFrames wants both parts, in line with the
// default case of readSubject.
bool wantsBasic(int option) {
    return option != kOptionFrames;
}
bool wantsFrames(int option) {
    return option != kOptionBasic;
}

const char* readSubject(int option) {
    switch (option) {
        case kOptionBasic:
            return "basic parameters";
        case kOptionFrames:
            return "frame data";
        default:
            return "basic parameters and frame data";
    }
}

// The file in the questions: an untitled document has no path to show.
std::string fileShown(std::string_view path) {
    return path.empty() ? std::string(kUntitledFile) : std::string(path);
}

std::string sideOfSlot(const TransferChoice& choice) {
    return "The " + std::string(sideName(choice.channel)) + " side of slot " +
           std::to_string(choice.slot);
}

}  // namespace

Question readQuestion(const TransferChoice& choice, std::string_view path) {
    return {std::string("Read ") + readSubject(choice.option) + " in link" +
                std::to_string(choice.slot) + " into file[" + fileShown(path) + "]?\n" +
                sideOfSlot(choice) + " is read; it is not stopped for the read.",
            "Read"};
}

Question writeQuestion(const TransferChoice& choice, std::string_view path) {
    return {std::string("Write ") + readSubject(choice.option) + " in file[" + fileShown(path) +
                "] into link" + std::to_string(choice.slot) + " ?\n" + sideOfSlot(choice) +
                " is stopped first and stays stopped afterwards.",
            "Write"};
}

// Sends the block straight from the document, with no file in between. Nothing is shown here on
// failure, because sendBlocks has already reported it, or the user cancelled.
bool transferBasicParameters(LinkContext& ctx, FrameDocument& working, int slot, int channel) {
    const std::string_view area = basicArea(channel);
    if (!sendBlocks(ctx, slot, area, working.basicBlock(), expectedSendTotal(area, working))) {
        return false;
    }
    completed(ctx.ui, "Transfer Basic Parameters");
    return true;
}

// The frame data goes through the image file: it is written from the document, read back and then
// sent. A failure in either file step returns before any block is sent.
bool transferFrameData(LinkContext& ctx, FrameDocument& working, int slot, int channel,
                       const QString& directory) {
    // One guard spans the file steps and the send, so no other exchange can start between them.
    ExchangeGuard guard(ctx);
    // The guard is tested first: a refused exchange must neither lay out the document again nor
    // replace the image file.
    if (!guard || !writeDownloadImage(working, ctx.ui, directory)) {
        return false;
    }
    // Must follow writeDownloadImage, whose layout pass runs before this reads imageLength: the
    // load wants imageLength + 2 bytes, so a length of 100 needs a file of at least 102.
    auto image = loadDownloadImage(working, ctx.ui, directory);
    if (!image) {
        return false;
    }
    const std::string_view area = frameArea(channel);
    if (!sendBlocks(ctx, slot, area, *image, expectedSendTotal(area, working))) {
        return false;
    }
    completed(ctx.ui, "Transfer Frame Data");
    return true;
}

// On failure the document keeps its old contents, since receiveBlocks unpacks only a whole and
// valid block.
bool receiveBasicParameters(LinkContext& ctx, FrameDocument& working, int slot, int channel) {
    if (!receiveBlocks(ctx, working, slot, basicArea(channel))) {
        return false;
    }
    completed(ctx.ui, "Receive Basic Parameters");
    return true;
}

bool receiveFrameData(LinkContext& ctx, FrameDocument& working, int slot, int channel) {
    if (!receiveBlocks(ctx, working, slot, frameArea(channel))) {
        return false;
    }
    completed(ctx.ui, "Receive Frame Data");
    return true;
}

// The parts are read one after the other and are not undone together. If both are wanted and the
// frame data fails, basicRead is true, framesRead and complete are false, and the document holds
// new basic parameters beside its old frames.
ReadOutcome readFromModule(LinkContext& ctx, FrameDocument& working, const TransferChoice& choice,
                           std::string_view path) {
    ReadOutcome outcome;
    ExchangeGuard guard(ctx);
    if (!guard) {
        return outcome;
    }
    if (!ask(ctx.ui, readQuestion(choice, path))) {
        return outcome;
    }
    const auto channel = static_cast<std::uint16_t>(choice.channel);
    if (wantsBasic(choice.option)) {
        if (!receiveBasicParameters(ctx, working, choice.slot, choice.channel)) {
            return outcome;
        }
        outcome.basicRead = true;
        // The document takes over the channel only once data from that side has arrived. Each
        // branch does this itself, because a read of frames alone skips this one.
        working.setChannel(channel);
    }
    if (wantsFrames(choice.option)) {
        if (!receiveFrameData(ctx, working, choice.slot, choice.channel)) {
            return outcome;
        }
        outcome.framesRead = true;
        working.setChannel(channel);
    }
    outcome.complete = true;
    return outcome;
}

// Gives an empty list when there is nothing to warn about, and otherwise a single question.
std::vector<Question> questionsBeforeWrite(const FrameDocument& working,
                                           const TransferChoice& choice) {
    std::vector<Question> questions;
    if (std::optional<Question> warnings = writeWarningsQuestion(working, choice)) {
        questions.push_back(std::move(*warnings));
    }
    return questions;
}

// The questions in `before` are asked in order, and the first Cancel ends the write with confirmed
// still false and nothing sent. Once the stop has succeeded, no later failure starts the side
// again.
WriteOutcome writeToModule(LinkContext& ctx, FrameDocument& working, TransferChoice& choice,
                           std::string_view path, const QString& directory,
                           std::span<const Question> before) {
    WriteOutcome outcome;
    // Set before the guard is tried, so the outcome names the wanted parts even when the exchange
    // is refused.
    outcome.basicWanted = wantsBasic(choice.option);
    outcome.framesWanted = wantsFrames(choice.option);
    ExchangeGuard guard(ctx);
    if (!guard) {
        return outcome;
    }
    // The document decides which side is written, whatever the caller chose. This must come before
    // writeQuestion, which names the side, and the caller sees the change because `choice` is a
    // reference.
    choice.channel = working.channel();
    for (const Question& question : before) {
        if (!ask(ctx.ui, question)) {
            return outcome;
        }
    }
    if (!ask(ctx.ui, writeQuestion(choice, path))) {
        return outcome;
    }
    outcome.confirmed = true;
    const StopResult stop = stopChannelResult(ctx, choice.slot, choice.channel, false);
    if (stop != StopResult::Stopped) {
        // No answer is kept apart from a refusal: the module may have carried out the stop
        // although its acknowledgement never came.
        outcome.stopUnanswered = stop == StopResult::Unanswered;
        return outcome;
    }
    outcome.stopped = true;
    if (outcome.basicWanted) {
        if (!transferBasicParameters(ctx, working, choice.slot, choice.channel)) {
            return outcome;
        }
        outcome.basicWritten = true;
    }
    if (outcome.framesWanted) {
        if (!transferFrameData(ctx, working, choice.slot, choice.channel, directory)) {
            // If the basic parameters went out before this failure, basicWritten stays true, so
            // the outcome shows a half-finished write.
            return outcome;
        }
        outcome.framesWritten = true;
    }
    return outcome;
}

// Gives an empty text for a write that was refused or cancelled before the stop. With both parts
// wanted and only the first sent, the middle reads "basic parameters written, frame data not
// written".
std::string writeOutcomeText(const WriteOutcome& outcome, int slot, int channel) {
    if (!outcome.confirmed) {
        return {};
    }
    std::string text =
        "Slot " + std::to_string(slot) + ", " + std::string(sideName(channel)) + " side: ";
    if (!outcome.stopped) {
        return text + "nothing written (the module did not acknowledge the stop)." +
               (outcome.stopUnanswered ? " The side may have been stopped all the same." : "");
    }
    auto part = [](const char* name, bool written) {
        return std::string(name) + (written ? " written" : " not written");
    };
    if (outcome.basicWanted) {
        text += part("basic parameters", outcome.basicWritten);
    }
    if (outcome.framesWanted) {
        // The comma is needed only when the basic parameters were named before it.
        text += std::string(outcome.basicWanted ? ", " : "") +
                part("frame data", outcome.framesWritten);
    }
    return text + ". The side was stopped for the write and is still stopped.";
}

}  // namespace tarn
