#include "link/read_write.h"

#include <string>

#include "document/download_image_file.h"
#include "document/frame_document.h"
#include "link/block_transfer.h"
#include "link/link_context.h"
#include "link/run_stop.h"
#include "link/transfer_choice.h"

namespace tarn {

namespace {

void completed(Ui& ui, std::string_view caption) {
    ui.showMessage("Completed.", caption, Icon::Information, Buttons::Ok);
}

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

}  // namespace

Question readQuestion(const TransferChoice& choice, std::string_view path) {
    return {std::string("Read ") + readSubject(choice.option) + " in link" +
                std::to_string(choice.slot) + " into file[" + std::string(path) + "]?",
            "Read"};
}

Question writeQuestion(const TransferChoice& choice, std::string_view path) {
    return {std::string("Write ") + readSubject(choice.option) + " in file[" + std::string(path) +
                "] into link" + std::to_string(choice.slot) + " ?",
            "Write"};
}

bool transferBasicParameters(LinkContext& ctx, FrameDocument& working, int slot, int channel) {
    const std::string_view area = basicArea(channel);
    if (!sendBlocks(ctx, slot, area, working.basicBlock(), expectedSendTotal(area, working))) {
        return false;
    }
    completed(ctx.ui, "Transfer Basic Parameters");
    return true;
}

bool transferFrameData(LinkContext& ctx, FrameDocument& working, int slot, int channel,
                       const QString& directory) {
    ExchangeGuard guard(ctx);
    if (!guard || !writeDownloadImage(working, ctx.ui, directory)) {
        return false;
    }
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

bool readFromModule(LinkContext& ctx, FrameDocument& working, const TransferChoice& choice,
                    std::string_view path) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    if (!ask(ctx.ui, readQuestion(choice, path))) {
        return false;
    }
    if (wantsBasic(choice.option) &&
        !receiveBasicParameters(ctx, working, choice.slot, choice.channel)) {
        return false;
    }
    if (wantsFrames(choice.option) &&
        !receiveFrameData(ctx, working, choice.slot, choice.channel)) {
        return false;
    }
    working.setChannel(static_cast<std::uint16_t>(choice.channel));
    return true;
}

bool writeToModule(LinkContext& ctx, FrameDocument& working, TransferChoice& choice,
                   std::string_view path, const QString& directory) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    choice.channel = working.channel();
    if (!ask(ctx.ui, writeQuestion(choice, path))) {
        return false;
    }
    if (!stopChannel(ctx, choice.slot, choice.channel, false)) {
        return false;
    }
    if (wantsBasic(choice.option) &&
        !transferBasicParameters(ctx, working, choice.slot, choice.channel)) {
        return false;
    }
    if (wantsFrames(choice.option) &&
        !transferFrameData(ctx, working, choice.slot, choice.channel, directory)) {
        return false;
    }
    return true;
}

}  // namespace tarn
