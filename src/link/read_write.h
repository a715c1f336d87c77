#pragma once

// The Read and Write commands: the four transfers of basic parameters and frame data, and
// the two sequences the Read/Write dialog runs with its question and, before a write, the
// stop of the side.

#include <QString>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// What the questions show as the file of an untitled document.
inline constexpr std::string_view kUntitledFile = "(untitled)";

// "Read basic parameters in link%d into file[%s]?" and its two sibling questions / "Read",
// by the option, slot and `path` (the current frame file's path, "(untitled)" when empty),
// and a second line naming the side read ("... is read; it is not stopped for the read.").
Question readQuestion(const TransferChoice& choice, std::string_view path);
// "Write basic parameters in file[%s] into link%d ?" and its two siblings / "Write", and a
// second line naming the side written, which the write stops first and leaves stopped.
// `choice.channel` must be the side the write goes to (the document's).
Question writeQuestion(const TransferChoice& choice, std::string_view path);

// What a Read put into the working copy.
struct ReadOutcome {
    bool basicRead = false;
    bool framesRead = false;
    bool complete = false;  // every part the choice names arrived

    // The working copy changed: a window that shows it must show it again.
    bool changed() const { return basicRead || framesRead; }
    explicit operator bool() const { return complete; }
};

// "Read": asks readQuestion, then reads what `choice` names into `working`, basic parameters
// first and the frame data only after them. As soon as a part has arrived, `working`'s channel
// is the chosen one: basic parameters describe the side they came from (its line types, its
// baud rates), so they are shown and read back only under that side, also when the frame data
// then fails. `path` is the current frame file's path, shown in the question.
ReadOutcome readFromModule(LinkContext& ctx, FrameDocument& working, const TransferChoice& choice,
                           std::string_view path);

// What a Write did to the module.
struct WriteOutcome {
    bool confirmed = false;  // every question was answered OK
    bool stopped = false;    // the module acknowledged the stop of the side
    // The stop went out and no clear answer came back (none in time, or a garbled one): the
    // module may have stopped the side all the same.
    bool stopUnanswered = false;
    bool basicWanted = false;
    bool framesWanted = false;
    bool basicWritten = false;
    bool framesWritten = false;

    bool complete() const {
        return stopped && basicWritten == basicWanted && framesWritten == framesWanted;
    }
    explicit operator bool() const { return complete(); }
    // Whether the side may now be stopped, so that the user is told how to start it again.
    bool sideMayBeStopped() const { return stopped || stopUnanswered; }
};

// The questions a Write asks before its own question; each must be answered OK. Front ends
// pass them to writeToModule (the editor) or ask them before connecting (tarn-frame): the
// warnings about the frames `choice` writes (writeWarningsQuestion), when there are any.
std::vector<Question> questionsBeforeWrite(const FrameDocument& working,
                                           const TransferChoice& choice);

// "Write": the data always goes to the side the document describes, so `choice.channel` is
// set to it. Asks `before` in order, then writeQuestion, stops that side, then writes what
// `choice` names. The side is not started again.
WriteOutcome writeToModule(LinkContext& ctx, FrameDocument& working, TransferChoice& choice,
                           std::string_view path, const QString& directory = QString(),
                           std::span<const Question> before = {});

// What the module holds after a write that got past its questions, in words ("Slot 5, RS-232C
// side: basic parameters written, frame data not written. The side was stopped for the write
// and is still stopped."); empty when nothing was sent. The front end adds how to start it
// when WriteOutcome::sideMayBeStopped().
std::string writeOutcomeText(const WriteOutcome& outcome, int slot, int channel);

}  // namespace tarn
