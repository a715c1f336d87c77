// Shows the main window as the editor starts (first run, in a scratch directory) and saves a
// picture of the screen: tarn-editor-screenshot OUT.png
// [--menu|--file-menu|--filled|--modified|--deleted-frame|--port|--port-assigned|--port-address|
// --cpu|--about|--editor|--validation|--bcc|--monitor-gate|--monitor-params|--monitor-live|
// --monitor-view|--monitor-frames|--read|--write|--write-outcome|--verify|--runstop|--mode|
// --sysinfo|--writelib|--flash-question|--openlib|--working]. The options add the Online menu,
// the File menu with its shortcuts, an edit that marks the caption as modified, the summary of
// a deleted frame, or one of the dialogs (the segment editor filled in, with its layout strip
// and a warning, or with the message OK gives for a bad constant; the monitor window after a
// capture, also with only the pieces that are not the document's frames; the online windows;
// the question before a flash write). Run it on a display.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/about_dialog.h"
#include "app/command_ids.h"
#include "app/editor_assembly.h"
#include "app/editor_ui.h"
#include "app/file_dialogs.h"
#include "app/port_dialog.h"
#include "editing/bcc_dialog.h"
#include "editing/control_names.h"
#include "editing/segment_editor_dialog.h"
#include "link/link_context.h"
#include "link/read_write.h"
#include "link/read_write_dialog.h"
#include "link/run_stop_dialog.h"
#include "link/select_cpu_dialog.h"
#include "link/working_dialog.h"
#include "maintenance/library_chooser.h"
#include "maintenance/library_write.h"
#include "maintenance/library_write_dialog.h"
#include "maintenance/mode_dialog.h"
#include "maintenance/system_info_dialog.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_window.h"
#include "serial/clock.h"
#include "serial/link_port_factory.h"
#include "serial/port_assignments.h"
#include "serial/serial_devices.h"
#include "ui_COMMREAD.h"
#include "ui_MONITOR2.h"
#include "ui_PORT.h"
#include "ui_RoDodozi.h"
#include "ui_WorkingState.h"

namespace {

// The Port dialog's inputs as on a machine with two USB adapters, one of them in use.
class PictureDevices : public tarn::SerialDeviceLister {
  public:
    std::vector<tarn::SerialDevice> list() const override {
        tarn::SerialDevice onboard;
        onboard.path = "/dev/ttyS0";
        onboard.description = "ttyS0";
        tarn::SerialDevice ftdi;
        ftdi.path = "/dev/ttyUSB0";
        ftdi.description = "FT232R USB UART";
        ftdi.manufacturer = "FTDI";
        ftdi.serialNumber = "A50285BI";
        ftdi.stableLink = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        tarn::SerialDevice prolific;
        prolific.path = "/dev/ttyUSB1";
        prolific.description = "USB-Serial Controller D";
        prolific.manufacturer = "Prolific Technology Inc.";
        prolific.stableLink =
            "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_"
            "Controller_D-if00-port0";
        prolific.inUse = true;
        prolific.holderPid = 2817;
        prolific.holderName = "minicom";
        return {onboard, ftdi, prolific};
    }
};

class PictureAssignments : public tarn::PortAssignments {
  public:
    tarn::SavedPorts load() const override { return saved; }
    bool assign(const tarn::PortChanges&) override { return false; }
    std::string failure() const override { return "pictures keep nothing"; }
    std::string location() const override { return {}; }
    tarn::SavedPorts saved;
};

// Segment `n` (1..8) of a record.
void setSlot(tarn::RecordView& r, int n, tarn::SegmentKind kind, const std::string& text,
             std::uint16_t size) {
    tarn::SlotView s = r.slot(n - 1);
    s.setKind(kind);
    s.setText(text);
    s.setSize(size);
}

// A receive frame with every kind of segment, a BCC rule over header and tail, and a constant
// that holds the tail's first byte (so the editor shows a warning).
void fillEditedFrame(tarn::FrameDocument& doc) {
    tarn::RecordView r = doc.record(5);
    r.setName("READ_REPLY");
    r.setTxRx(2);
    std::ranges::copy(tarn::parseHeader("[STX][R]").bytes, r.header().begin());
    r.setResponseName("ACK");
    setSlot(r, 1, tarn::SegmentKind::ConstAscii, "01", 2);
    setSlot(r, 2, tarn::SegmentKind::ArrayConvert, "RD1", 12);
    setSlot(r, 3, tarn::SegmentKind::ConstHex, "\x1E\x03", 2);
    setSlot(r, 5, tarn::SegmentKind::ArrayNone, "RD2", 20);
    std::ranges::copy(tarn::parseTail("[ETX][BCC]").bytes, r.tail().begin());
    r.bcc().setRule(3);
    r.bcc().setMaskOp(3);
    const std::uint8_t range[] = {'H', '[', 0, ']', '~', 'T', '[', 0, ']'};
    std::ranges::copy(range, r.bcc().range().begin());
}

// A capture as a monitor shows it: frames a module sends, with a little noise between them
// and one frame whose constant is not the document's.
std::string pictureCapture() {
    std::string bytes;
    for (int k = 0; k < 48; ++k) {
        char frame[32];
        std::snprintf(frame, sizeof frame,
                      "\x02"
                      "D01%c%05d%02X\x03\r",
                      k == 9 ? 'B' : 'A', k, (k * 37) & 0xFF);
        bytes += frame;
        if (k % 7 == 3) {
            bytes += std::string("\x00\x18\xff\x7f", 4);
        }
    }
    return bytes;
}

// How the monitor picture is shown: the live page in hex, the second frame's page marked in
// View, or only the pieces that are not the document's frames, the near frame chosen.
enum class MonitorPicture { Live, View, Odd };

// The monitor window after a capture of pictureCapture().
std::unique_ptr<QDialog> pictureMonitor(QWidget* owner, tarn::Ui& ui, tarn::ProgramState& state,
                                        tarn::LinkController& link, MonitorPicture picture) {
    const bool view = picture != MonitorPicture::Live;
    tarn::RecordView r = state.docs.working.record(3);
    r.setName("TRAFFIC");
    std::fill(r.header().begin(), r.header().end(), tarn::kListEnd);
    std::fill(r.tail().begin(), r.tail().end(), tarn::kListEnd);
    r.header()[0] = 0x02;
    r.header()[1] = 'D';
    r.tail()[0] = 0x03;
    r.tail()[1] = 0x0D;
    setSlot(r, 1, tarn::SegmentKind::ConstAscii, "01A", 3);
    setSlot(r, 2, tarn::SegmentKind::ArrayNone, "COUNT", 5);
    setSlot(r, 3, tarn::SegmentKind::ArrayConvert, "SUM", 1);
    tarn::MonitorBehaviour behaviour;
    behaviour.kind = view ? tarn::MonitorKind::Receive : tarn::MonitorKind::Send;
    behaviour.capture = [](tarn::LinkContext&, tarn::MonitorSession& session) {
        const std::string bytes = pictureCapture();
        session.live().begin();
        session.buffer().store({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                               0);
        session.live().showAllPending(session.displayMode());
        return std::string();
    };
    behaviour.cancel = [](tarn::LinkContext&) {};
    // The capture stores the picture's bytes; the port is never opened.
    auto window = std::make_unique<tarn::MonitorWindow>(
        owner, behaviour, ui,
        [&link](const tarn::Exchange& exchange) { return link.run(exchange); }, state.docs.working);
    if (!view) {
        window->form().hexRadio->click();
    }
    window->form().startButton->click();
    if (view) {
        window->form().viewRadio->click();
    }
    if (picture == MonitorPicture::Odd) {
        window->form().oddOnlyCheck->click();
    }
    if (view) {
        // The second frame, or the near one.
        const int row = picture == MonitorPicture::Odd ? 1 : 2;
        window->form().frameList->setCurrentIndex(window->form().frameList->model()->index(row, 0));
    }
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fputs(
            "usage: tarn-editor-screenshot OUT.png "
            "[--menu|--file-menu|--filled|--modified|--deleted-frame|--port|--port-assigned|"
            "--port-address|--cpu|--about|--editor|--validation|--bcc|--monitor-gate|"
            "--monitor-params|--monitor-live|--monitor-view|--monitor-frames|--read|--write|"
            "--write-outcome|--verify|--runstop|--mode|--sysinfo|--writelib|--flash-question|"
            "--openlib|--working]\n",
            stderr);
        return 2;
    }
    const QString out = QDir::current().absoluteFilePath(args.at(1));
    const QString extra = args.size() > 2 ? args.at(2) : QString();

    QTemporaryDir scratch;
    tarn::ProgramState state;
    state.filesDir = scratch.path();
    tarn::EditorUi ui;
    tarn::QtFileDialogs files(nullptr, ui);
    // A port that is never opened: nothing is sent from a picture.
    tarn::NamedLinkPort port(tarn::PortSetup{});
    tarn::SteadyClock clock;
    tarn::EditorAssembly editor({state, ui, files, port, clock});
    tarn::MainWindow& window = editor.window();
    window.initialise();
    if (extra == "--filled") {
        // The widest texts the pane takes: a 15-character name, a long header, the longest
        // BCC rule, the longest status text.
        tarn::RecordView r = state.docs.working.record(63);
        r.setName("WWWWWWWWWWWWWWW");
        const std::uint8_t header[] = {2, 3, 4, 6, 21, 1, 5, 7};
        std::copy(std::begin(header), std::end(header), r.header().begin());
        r.tail()[0] = 3;
        r.tail()[1] = tarn::kBccMarker;
        r.bcc().setRule(8);
        r.setTxRx(2);
        r.slot(0).setKind(tarn::SegmentKind::ArrayConvert);
        window.form().frameList->item(63)->setText("63 WWWWWWWWWWWWWWW");
        window.form().frameList->setCurrentRow(63);
        window.setStatusText("CPU : Redundancy-B");
        window.form().slotStatusLabel->setText("SLOT 55");
        window.form().rs422Radio->click();
    }
    if (extra == "--deleted-frame") {
        // Frame 2 was "ANSWER" with the tail [ETX][CR][LF]; Delete leaves its old bytes behind
        // the cleared first ones, and the summary shows the record as a new one.
        tarn::RecordView r = state.docs.working.record(2);
        r.setName("ANSWER");
        std::ranges::copy(tarn::parseHeader("[STX][A]").bytes, r.header().begin());
        std::ranges::copy(tarn::parseTail("[ETX][CR][LF]").bytes, r.tail().begin());
        r.slot(0).setKind(tarn::SegmentKind::ConstAscii);
        r.slot(0).setText("OK");
        r.slot(0).setSize(2);
        window.showDocument();
        window.form().frameList->setCurrentRow(2);
        window.form().frameList->setFocus();
        window.command(tarn::cmd::kDelete);
    }
    // Room above for the title bar that a window manager adds.
    window.move(0, extra == "--modified" ? 40 : 0);
    window.show();
    if (extra == "--modified") {
        // An edit in the pane: the caption's marker appears at once.
        window.form().stationList->setCurrentIndex(5);
    }

    std::unique_ptr<QDialog> dialog;
    // Run once the dialog is up (a message box in front of it).
    std::function<void()> afterShown;
    tarn::WorkingBcc bcc;
    PictureDevices devices;
    PictureAssignments assignments;
    tarn::PortSetup ports{{"", "/dev/pts/3", "", ""}, &assignments, &devices};
    if (extra == "--port") {
        dialog = std::make_unique<tarn::PortDialog>(&window, 1, 0, ports, ui);
    } else if (extra == "--port-assigned") {
        // COM1 on the first adapter by its by-id name, as a click in the list makes it.
        assignments.saved[0] = devices.list()[1].stableLink;
        assignments.saved[2] = "/dev/ttyUSB1";
        assignments.saved[3] = "rfc2217://192.168.1.50:2217";  // a port of a device server
        auto port = std::make_unique<tarn::PortDialog>(&window, 0, 1, ports, ui);
        dialog = std::move(port);
    } else if (extra == "--port-address") {
        // A device server's address typed without its port number.
        auto port = std::make_unique<tarn::PortDialog>(&window, 2, 0, ports, ui);
        port->form().pathEdit->setText("tcp://plant-gw");
        dialog = std::move(port);
    } else if (extra == "--cpu") {
        dialog = std::make_unique<tarn::SelectCpuDialog>(&window, 1);
    } else if (extra == "--about") {
        dialog = std::make_unique<tarn::AboutDialog>(&window);
    } else if (extra == "--editor") {
        // As the user sees it: frame 5 selected in the list behind the editor opened on it.
        fillEditedFrame(state.docs.working);
        window.showDocument();
        window.form().frameList->setCurrentRow(5);
        dialog = std::make_unique<tarn::SegmentEditorDialog>(&window, state.docs.working, 5, ui);
    } else if (extra == "--validation") {
        // A constant typed with an odd digit: the strip says what OK would refuse, and OK's
        // message says on its second line what a constant may be.
        fillEditedFrame(state.docs.working);
        window.showDocument();
        window.form().frameList->setCurrentRow(5);
        auto editor =
            std::make_unique<tarn::SegmentEditorDialog>(&window, state.docs.working, 5, ui);
        tarn::SegmentEditorDialog* shown = editor.get();
        QLineEdit* constant = editor->segment(3).text;
        constant->setText("1E0");
        emit constant->textEdited(constant->text());  // as typing it does
        afterShown = [shown] { shown->accept(); };
        dialog = std::move(editor);
    } else if (extra == "--bcc") {
        bcc.rule = 3;
        bcc.maskOp = 3;
        bcc.range = {'H', '[', 0, ']', '~', 'T', '[', 0, ']'};
        dialog = std::make_unique<tarn::BccDialog>(&window, bcc, ui);
    } else if (extra == "--monitor-gate") {
        dialog = std::make_unique<tarn::MonitorGateDialog>(&window, state.receiveMonitor);
    } else if (extra == "--monitor-params") {
        dialog = std::make_unique<tarn::MonitorParameterDialog>(&window, state.sendMonitor);
    } else if (extra == "--monitor-live" || extra == "--monitor-view" ||
               extra == "--monitor-frames") {
        const MonitorPicture picture = extra == "--monitor-live"   ? MonitorPicture::Live
                                       : extra == "--monitor-view" ? MonitorPicture::View
                                                                   : MonitorPicture::Odd;
        dialog = pictureMonitor(&window, ui, state, editor.link(), picture);
    }
    // The online windows as their menu commands open them; nothing is sent from a picture.
    const tarn::LinkRunner noLink = [](const tarn::Exchange&) { return false; };
    const std::pair<const char*, tarn::TransferVariant> transfers[] = {
        {"--read", tarn::TransferVariant::Read},
        {"--write", tarn::TransferVariant::Write},
        {"--write-outcome", tarn::TransferVariant::Write},
        {"--verify", tarn::TransferVariant::Verify}};
    for (const auto& [option, variant] : transfers) {
        if (extra == option) {
            state.history.setPath("/home/user/frames/plant-line-2.frm");
            tarn::TransferWindowSetup setup;
            setup.variant = variant;
            setup.choice = variant == tarn::TransferVariant::Read    ? &state.readChoice
                           : variant == tarn::TransferVariant::Write ? &state.writeChoice
                                                                     : &state.verifyChoice;
            setup.working = &state.docs.working;
            setup.path = state.history.path();
            setup.caption = tarn::transferButtonText(variant) + " (" +
                            QString::fromStdString(state.history.path()) + ")";
            setup.run = noLink;
            setup.slot = &state.slot;
            if (extra == "--write-outcome") {
                state.slot.slot = 55;  // the slot the failed write went to
                state.docs.working.setChannel(tarn::kChannel422);
                window.showDocument();
            }
            auto transfer = std::make_unique<tarn::ReadWriteDialog>(&window, std::move(setup));
            if (extra == "--write-outcome") {
                // The longest line a write leaves: what the module holds after a failure.
                transfer->form().outcomeLabel->setText(QString::fromStdString(
                    tarn::writeOutcomeText({true, true, true, true, true, false}, 55,
                                           tarn::kChannel422) +
                    " Start it with Change Run/Stop."));
                transfer->form().outcomeLabel->show();
            }
            dialog = std::move(transfer);
        }
    }
    // The Write Library window with a library loaded, and the working dialog halfway.
    tarn::LibraryState library;
    library.loaded = true;
    library.path = "/home/user/libraries/modbus-rtu-4.2.lib";
    library.description = "Modbus RTU master/slave pack 4.2 (2026-11)";
    bool cancelled = false;
    if (extra == "--runstop") {
        dialog =
            std::make_unique<tarn::RunStopDialog>(&window, state.runStopChoice, state.slot, noLink);
    } else if (extra == "--mode") {
        dialog = std::make_unique<tarn::ModeDialog>(&window, state.slot, noLink);
    } else if (extra == "--sysinfo") {
        dialog = std::make_unique<tarn::SystemInfoDialog>(&window, state.slot, noLink);
    } else if (extra == "--writelib" || extra == "--flash-question") {
        if (extra == "--flash-question") {
            state.slot.slot = 4;  // the slot the other online windows used last
        }
        auto write =
            std::make_unique<tarn::LibraryWriteDialog>(&window, library, state.slot, noLink);
        if (extra == "--flash-question") {
            // The question Write asks before anything is sent, No its default.
            afterShown = [&ui, &library, &state] {
                const tarn::Question q = tarn::libraryWriteQuestion(library, state.slot.slot);
                ui.showMessage(q.text, q.caption, tarn::Icon::Question,
                               tarn::Buttons::YesNoDefaultNo);
            };
        }
        dialog = std::move(write);
    } else if (extra == "--openlib") {
        dialog = std::make_unique<tarn::LibraryChooser>(&window, library);
    } else if (extra == "--working") {
        auto working = std::make_unique<tarn::WorkingDialog>(&window, "Sending",
                                                             "Sending Data......", cancelled);
        working->setRate(42);
        dialog = std::move(working);
    }

    int rc = 1;
    QTimer::singleShot(500, [&] {
        if (extra == "--menu" || extra == "--file-menu") {
            QMenuBar* bar = window.form().RoDodoziMenu;
            QMenu* menu = extra == "--menu" ? window.form().menuOnline : window.form().menuFile;
            menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
        } else if (dialog) {
            // Beside the window, or as far right as the screen lets a wide dialog be.
            // A file chooser keeps the size it gives itself; the others take their layout's.
            if (qobject_cast<QFileDialog*>(dialog.get()) == nullptr) {
                dialog->adjustSize();
            }
            const int right = window.screen()->availableGeometry().right();
            dialog->move(std::max(0, std::min(window.geometry().right() + 20,
                                              right - dialog->frameGeometry().width())),
                         40);
            dialog->show();
            if (afterShown) {
                // A message box the dialog opens runs a loop of its own: the picture is taken
                // from inside it.
                QTimer::singleShot(0, afterShown);
            }
        }
        QTimer::singleShot(500, [&] {
            QPixmap shot = window.screen()->grabWindow(0);
            rc = shot.save(out) ? 0 : 1;
            QApplication::exit(rc);
        });
    });
    QApplication::exec();
    return rc;
}
