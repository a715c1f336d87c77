#pragma once

// The basic parameters pane of the main window: filling the controls from the working copy
// and reading them back. The controls are the editing state; only the channel radios write
// into the document at once.

#include <QString>

#include "document/frame_document.h"
#include "editing/frame_summary.h"

namespace Ui {
class RoDodozi;
}

namespace tarn {

// Label texts and the fixed lists; the station list is filled separately at start-up.
void initPaneLists(::Ui::RoDodozi& form, const FrameDocument& working);
void fillStationList(::Ui::RoDodozi& form);
// Makes the Type list as wide as the longest item any channel gives it, so it keeps its width
// when the channel changes. Leaves the list empty.
void keepTypeListWidth(::Ui::RoDodozi& form);
void showDocument(::Ui::RoDodozi& form, const FrameDocument& working);
void readPane(const ::Ui::RoDodozi& form, FrameDocument& working);

// Reactions to the user.
void rs232Clicked(::Ui::RoDodozi& form, FrameDocument& working);
void rs422Clicked(::Ui::RoDodozi& form, FrameDocument& working);
void typeNotified(::Ui::RoDodozi& form, const FrameDocument& working);

// The frame list line of record `index`: "%d %s".
QString frameListLine(const FrameDocument& doc, int index);
// The "Frame Informations" labels as they stand, and set from a summary.
FrameSummary summaryLabels(const ::Ui::RoDodozi& form);
void setSummaryLabels(::Ui::RoDodozi& form, const FrameSummary& labels);
// The summary texts before a frame is summarised.
void resetSummary(::Ui::RoDodozi& form);

// Texts of the document travel as bytes; the editor shows them as Latin-1.
QString textFromBytes(const std::string& bytes);
std::string bytesFromText(const QString& text);

}  // namespace tarn
