#pragma once

// The basic parameters pane of the main window: filling the controls from the working copy
// and reading them back. The controls are the editing state; only the channel radios write
// into the document at once.

#include <QFontMetrics>
#include <QString>
#include <array>

#include "document/frame_document.h"

namespace Ui {
class RoDodozi;
}

class QWidget;

namespace tarn {

// The characters the init command field accepts; once, when the window is built.
void preparePaneControls(::Ui::RoDodozi& form);
// Room for the longest texts the controls take in the window's font: when the window is
// built and again whenever its font changes.
void fitPaneToFont(::Ui::RoDodozi& form, const QFontMetrics& fm, int scrollBarWidth);
// Label texts and the fixed lists; the station list is filled separately at start-up.
void initPaneLists(::Ui::RoDodozi& form, const FrameDocument& working);
void fillStationList(::Ui::RoDodozi& form);
void showDocument(::Ui::RoDodozi& form, const FrameDocument& working);
void readPane(const ::Ui::RoDodozi& form, FrameDocument& working);

// Reactions to the user.
void rs232Clicked(::Ui::RoDodozi& form, FrameDocument& working);
void rs422Clicked(::Ui::RoDodozi& form, FrameDocument& working);
void typeNotified(::Ui::RoDodozi& form, const FrameDocument& working);

// The frame list line of record `index`: "%d %s".
QString frameListLine(const FrameDocument& doc, int index);
// The "Frame Informations" labels for record `index`.
void showFrameSummary(::Ui::RoDodozi& form, const FrameDocument& working, int index);

// The controls Tab moves through, in order; the last leads back to the first.
inline constexpr std::size_t kTabRingSize = 11;
std::array<QWidget*, kTabRingSize> tabRing(const ::Ui::RoDodozi& form);

}  // namespace tarn
