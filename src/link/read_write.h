#pragma once

// The Read and Write commands: the four transfers of basic parameters and frame data, and
// the two sequences the Read/Write dialog runs with its question and, before a write, the
// stop of the side.

#include <QString>
#include <string_view>

#include "link/area_codes.h"
#include "link/exchange_question.h"

namespace tarn {

class FrameDocument;
class LinkContext;
struct TransferChoice;

// Each shows "Completed." with its own caption on success. `directory` is where
// "frame.dwn" is written and read back (the current directory when empty).
bool transferBasicParameters(LinkContext& ctx, FrameDocument& working, int slot, int channel);
bool transferFrameData(LinkContext& ctx, FrameDocument& working, int slot, int channel,
                       const QString& directory = QString());
bool receiveBasicParameters(LinkContext& ctx, FrameDocument& working, int slot, int channel);
bool receiveFrameData(LinkContext& ctx, FrameDocument& working, int slot, int channel);

// "Read basic parameters in link%d into file[%s]?" and its two sibling questions / "Read",
// by the option, slot and `path` (the current frame file's path).
Question readQuestion(const TransferChoice& choice, std::string_view path);
// "Write basic parameters in file[%s] into link%d ?" and its two siblings / "Write".
Question writeQuestion(const TransferChoice& choice, std::string_view path);

// "Read": asks readQuestion, then reads what `choice` names into `working`. True when everything
// was read; `working`'s channel is then the chosen one and the caller refreshes its windows. `path`
// is the current frame file's path, shown in the question.
bool readFromModule(LinkContext& ctx, FrameDocument& working, const TransferChoice& choice,
                    std::string_view path);

// "Write": the data always goes to the side the document describes, so `choice.channel` is
// set to it. Asks writeQuestion, stops that side, then writes what `choice` names. True when
// all of it was written.
bool writeToModule(LinkContext& ctx, FrameDocument& working, TransferChoice& choice,
                   std::string_view path, const QString& directory = QString());

}  // namespace tarn
