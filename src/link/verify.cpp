/*
 * Compares a module's contents with the document by bringing both into the same form. The document
 * side is laid out, built into a download image and unpacked again; the module side is received
 * into scratch documents. The differences from both parts go into one list, which decides the
 * result and from which the report text is made.
 */
#include "link/verify.h"

#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/frame_document.h"
#include "document/frame_unpack.h"
#include "link/block_transfer.h"
#include "link/link_context.h"
#include "link/transfer_choice.h"
#include "editing/frame_compare.h"

namespace tarn {

VerifyReport verifyModule(LinkContext& ctx, const FrameDocument& working, TransferChoice& choice) {
    VerifyReport report;
    // The report starts as Failed, so each early return below gives Failed with no differences.
    ExchangeGuard guard(ctx);
    if (!guard) {
        return report;
    }
    choice.channel = working.channel();
    // Testing for the opposite option lets kOptionAll switch on both parts: option 1 gives basic
    // only, 2 frames only, 3 both.
    const bool basic = choice.option != kOptionFrames;
    const bool frames = choice.option != kOptionBasic;

    // What a Write would send: the check and the layout pass on a copy, then its image,
    // unpacked as the module's will be so that both are compared field by field.
    FrameDocument expected;
    std::vector<int> numbers;
    // Done before anything is received, so frames that fail the check end the verify without
    // reading the module.
    if (frames) {
        FrameDocument laidOut = working;
        if (!checkResponseFrames(laidOut, ctx.ui)) {
            return report;
        }
        layoutDocument(laidOut);
        // Taken from the same laid-out copy as the image, so that entry i of the image belongs to
        // numbers[i]: with frames 2 and 5 defined, the second entry is reported as frame 5.
        numbers = definedFrameNumbers(laidOut);
        if (!unpackFrameData(expected, buildDownloadImage(laidOut))) {
            return report;  // a document the layout pass has laid out always unpacks
        }
    }

    std::vector<Difference> differences;
    if (basic) {
        FrameDocument module;
        if (!receiveBlocks(ctx, module, choice.slot, basicArea(choice.channel))) {
            return report;
        }
        differences = compareBasicParameters(working, module);
    }
    if (frames) {
        FrameDocument module;
        if (!receiveBlocks(ctx, module, choice.slot, frameArea(choice.channel))) {
            return report;
        }
        std::vector<Difference> more = compareFrameData(expected, module, numbers);
        differences.insert(differences.end(), more.begin(), more.end());
    }
    // Reached only when every requested part was received, so an empty list really means equal.
    report.result = differences.empty() ? VerifyResult::Same : VerifyResult::Different;
    report.differences = std::move(differences);
    return report;
}

std::string verifyReportText(const VerifyReport& report) {
    switch (report.result) {
        case VerifyResult::Same:
            return "The module holds what the file describes.";
        case VerifyResult::Different: {
            std::string text = "The module differs from the file:";
            for (const Difference& d : report.differences) {
                text += "\n" + differenceText(d);
            }
            return text;
        }
        case VerifyResult::Failed:
            break;
    }
    return {};
}

}  // namespace tarn
