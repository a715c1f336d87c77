#pragma once

// The monitor window (template "MONITOR2") shared by both monitors. It mirrors a
// MonitorSession: every button goes to the session, and the window shows the controls, the
// ruler and the two number fields again. The capture itself is the monitor's loop, run
// through the runner the window is given (the editor's link controller, so that the busy rule
// and the port-closed rule hold). Beside the page: the frames of the working document found in
// the capture as the decoder reads them (read in slices after a capture, so the window is
// served while a long capture's list fills), a filter above them and the chosen frame's fields
// below; then Save capture… as raw bytes (with their times), a hex dump for text2pcap, CSV or
// pcap.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/link_runner.h"
#include "monitor/capture_export.h"
#include "monitor/monitor_display.h"
#include "monitor/monitor_session.h"
#include "monitor/piece_list.h"

namespace Ui {
class MONITOR2;
}

class QAbstractListModel;
class QTimer;

namespace tarn {

class FrameDocument;
class LinkContext;
class Ui;

// What differs between the two monitors.
struct MonitorBehaviour {
    MonitorKind kind = MonitorKind::Send;
    // "Start": the monitor's own steps and its capture loop; gives a note to show below the
    // page (empty: none).
    std::function<std::string(LinkContext&, MonitorSession&)> capture;
    // "Cancel": what the monitor does to the port before the window closes.
    std::function<void(LinkContext&)> cancel;
    // The line's timing, for the silence between frames in the hex dump.
    LineTiming line;
};

class MonitorWindow : public QDialog, public MonitorDisplay {
    Q_OBJECT

  public:
    // `buffer` is the capture buffer obtained for the window; one that could not be had
    // leaves the window open with Start disabled (the caller has said so).
    MonitorWindow(QWidget* parent, MonitorBehaviour behaviour, Ui& ui, LinkRunner run,
                  const FrameDocument& frames, CaptureBuffer buffer = CaptureBuffer());
    ~MonitorWindow() override;

    ::Ui::MONITOR2& form() { return *form_; }
    MonitorSession& session() { return session_; }
    // The monitor's own start-up failed: no capture from this window.
    void setUnable();

    // Chooses where Save capture… writes and in which format (tests replace the file dialog).
    using SaveChooser = std::function<QString(CaptureFormat& format)>;
    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }
    // Saves the capture in `format` at `path` (messages through the Ui); false on failure.
    bool saveCapture(const QString& path, CaptureFormat format);
    // The pieces of the capture, all of them read once reading() is false.
    const std::vector<DecodedFrame>& pieces() const { return list_.pieces(); }
    const PieceList& frameList() const { return list_; }
    bool reading() const { return decoder_ != nullptr && readTo_ < readEnd_; }
    // The most bytes decoded in one slice while the window is served in between.
    static constexpr std::uint32_t kDecodeSlice = 32 * 1024;

    // MonitorDisplay
    void clear() override;
    void appendCell(std::uint32_t index, std::string_view cell) override;
    void endLine() override {}
    void showCurrentPage(std::uint32_t page) override;
    void showBufferPercent(std::uint32_t percent) override;
    void flush() override;

    // A stop signal closes the window: a capture not saved since it ended is kept as raw
    // bytes with their times in `folder` (capture-unsaved.bin, ...) and the Ui is told where,
    // after `why` ("stopped by SIGTERM").
    void keepCapture(const QString& folder, std::string_view why);

  public slots:
    void pressStart();
    void pressStop();
    void pressCancel();
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void showControls();
    void drawPage();
    void showPagePlace();
    void pressHex();
    void pressAscii();
    void pressMonitor();
    void pressView();
    void pressPrevious();
    void pressNext();
    void pressSave();
    void frameChosen(int row);
    void fieldChosen(int row);
    void filterChanged();
    // The decoder starts on the bytes shown (only they can be paged) and reads the first
    // slice; readSlice() reads on, one slice per turn of the event loop.
    void findFrames();
    void readSlice();
    void stopReading();
    void showFields(std::size_t piece);
    void showCount();
    void fitRuler();

    std::unique_ptr<::Ui::MONITOR2> form_;
    MonitorBehaviour behaviour_;
    Ui& ui_;
    LinkRunner run_;
    const FrameDocument& frames_;
    MonitorSession session_;
    PieceList list_;
    std::unique_ptr<FrameDecoder> decoder_;
    std::uint32_t readTo_ = 0;
    std::uint32_t readEnd_ = 0;
    std::unique_ptr<QTimer> readTimer_;
    // The piece whose fields are shown (an index into pieces()).
    std::optional<std::size_t> chosen_;
    std::vector<DecodedField> fields_;
    std::unique_ptr<QAbstractListModel> spanModel_;
    SaveChooser chooser_;
    bool closing_ = false;
    bool saved_ = false;  // the capture was saved (or kept) since it began
};

}  // namespace tarn
