/*
 * Runs the monitor dialog: a capture fills the session's buffer while the text area paints it
 * live, and the shown bytes are then split into pieces for the frame list, the field table and the
 * page view. pressStart hands the session to behaviour_.capture through run_, and the session
 * reports back through the display methods such as appendCell and flush. After the capture,
 * findFrames makes a decoder that readSlice advances from a timer. The button handlers change the
 * session first and then call showControls, which copies its state to the widgets. Every change of
 * list_ has to be announced to the list's model.
 */
#include "monitor/monitor_window.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "document/frame_document.h"
#include "document/unsaved_copy.h"
#include "monitor/capture_times.h"
#include "seams/user_seam.h"
#include "ui_MONITOR2.h"
#include "widgets/latin1_text.h"

namespace tarn {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A line edit lays out and repaints its text on every setText, even the same text; the live
// display sets both number fields on every page it begins, the percentage mostly unchanged.
void setNumber(QLineEdit* field, std::uint32_t value) {
    const QString text = QString::number(value);
    if (field->text() != text) {
        field->setText(text);
    }
}

// The frame list: one line per row of the PieceList, built on demand (a long capture holds
// tens of thousands).
class SpanModel : public QAbstractListModel {
  public:
    // Keeps a reference, so the list must outlive the model. The model can't notice a change by
    // itself: whoever changes the list calls grown or reset afterwards, or the view goes on with
    // an old row count.
    explicit SpanModel(const PieceList& list) : list_(list) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(list_.rows());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 ||
            static_cast<std::size_t>(index.row()) >= list_.rows()) {
            return {};
        }
        return textFromBytes(PieceList::rowText(list_.at(static_cast<std::size_t>(index.row()))));
    }
    // Called when the list has already changed, so nothing stands between begin and end. The view
    // loses its current row and its selection.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // `added` rows have come at the end.
    void grown(std::size_t added) {
        if (added == 0) {
            return;
        }
        // rows() counts the new rows already, so the range is reckoned back from the end: with 3
        // added and 10 rows now, last is 9 and rows 7 to 9 are announced.
        const int last = static_cast<int>(list_.rows()) - 1;
        beginInsertRows(QModelIndex(), last - static_cast<int>(added) + 1, last);
        endInsertRows();
    }

  private:
    const PieceList& list_;
};

const QString kSaveFilters[] = {"Raw bytes (*.bin)", "Hex dump for text2pcap (*.txt)",
                                "CSV (*.csv)", "pcap for Wireshark (*.pcap)"};
// Runs parallel to kSaveFilters: pressSave takes the format at the place where it finds the chosen
// filter, so an entry added to one array needs its partner at the same place in the other.
const CaptureFormat kSaveFormats[] = {CaptureFormat::Raw, CaptureFormat::HexDump,
                                      CaptureFormat::Csv, CaptureFormat::Pcap};

}  // namespace

// session_ reads its kind from the member behaviour_, as the parameter has been moved from.
// Members are set up in the order of their declaration, so behaviour_ must be declared before
// session_.
MonitorWindow::MonitorWindow(QWidget* parent, MonitorBehaviour behaviour, Ui& ui, LinkRunner run,
                             const FrameDocument& frames, CaptureBuffer buffer)
    : QDialog(parent),
      form_(std::make_unique<::Ui::MONITOR2>()),
      behaviour_(std::move(behaviour)),
      ui_(ui),
      run_(std::move(run)),
      frames_(frames),
      session_(behaviour_.kind, *this, std::move(buffer)) {
    form_->setupUi(this);
    setWindowTitle(qs(monitorCaption(behaviour_.kind)));
    // The text area keeps this pointer and reads the bytes at each paint, so the buffer object
    // must stay in place as long as the window can be painted.
    form_->textArea->setBuffer(&session_.buffer());
    // A receive capture's blocks begin at every data response: no silence splits them.
    const bool splitBySilence = behaviour_.kind == MonitorKind::Send;
    form_->silenceLabel->setVisible(splitBySilence);
    form_->silenceSpin->setVisible(splitBySilence);
    form_->rulerLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Fixed sizes: a new number or page place during a capture then asks for no new layout of
    // the window (a widget whose size cannot change does not invalidate its parent's layout).
    const int digits = form_->pageField->fontMetrics().horizontalAdvance("00000");
    form_->pageField->setFixedSize(digits + 12, form_->pageField->sizeHint().height());
    form_->percentField->setFixedSize(digits + 12, form_->percentField->sizeHint().height());
    // Room for the largest count and offset, so the row never moves during a capture.
    form_->pagePlaceLabel->setFixedSize(form_->pagePlaceLabel->fontMetrics().horizontalAdvance(
                                            qs(pagePlaceText(kCaptureSize, kCaptureSize))),
                                        form_->pagePlaceLabel->sizeHint().height());
    // Room for a list line of the longest name, and for the field table of a frame: a field's
    // name, its offset, four bytes and a meaning, each column with its margins.
    const QFontMetrics fieldFont = form_->fieldTree->fontMetrics();
    int fieldColumns = 0;
    for (const char* widest :
         {"SD1 ×3 Convert: 6 bytes", "000000", "00 00 00 00 ", "differs at 000000"}) {
        fieldColumns += fieldFont.horizontalAdvance(QString::fromUtf8(widest)) + 12;
    }
    form_->frameList->setMinimumWidth(std::max(
        form_->frameList->fontMetrics().horizontalAdvance("000000  63 WWWWWWWWWWWWWWW, 60 bytes") +
            24,
        fieldColumns + 8));
    // The view may then measure one row and take the rest to be alike, instead of asking for the
    // text of every row to lay out the list.
    form_->frameList->setUniformItemSizes(true);
    form_->frameList->setSelectionMode(QAbstractItemView::SingleSelection);
    spanModel_ = std::make_unique<SpanModel>(list_);
    form_->frameList->setModel(spanModel_.get());
    form_->fieldTree->setSelectionMode(QAbstractItemView::SingleSelection);
    form_->fieldTree->header()->setStretchLastSection(true);
    form_->fieldTree->setMinimumHeight(form_->fieldTree->fontMetrics().height() * 7);
    form_->noteLabel->hide();
    readTimer_ = std::make_unique<QTimer>();
    // An interval of 0 fires as soon as the event loop has no other events waiting, so a long
    // capture is read between the user's clicks.
    readTimer_->setInterval(0);
    connect(readTimer_.get(), &QTimer::timeout, this, &MonitorWindow::readSlice);

    connect(form_->startButton, &QPushButton::clicked, this, &MonitorWindow::pressStart);
    connect(form_->stopButton, &QPushButton::clicked, this, &MonitorWindow::pressStop);
    connect(form_->cancelButton, &QPushButton::clicked, this, &MonitorWindow::pressCancel);
    connect(form_->hexRadio, &QRadioButton::clicked, this, &MonitorWindow::pressHex);
    connect(form_->asciiRadio, &QRadioButton::clicked, this, &MonitorWindow::pressAscii);
    connect(form_->monitorRadio, &QRadioButton::clicked, this, &MonitorWindow::pressMonitor);
    connect(form_->viewRadio, &QRadioButton::clicked, this, &MonitorWindow::pressView);
    connect(form_->previousButton, &QPushButton::clicked, this, &MonitorWindow::pressPrevious);
    connect(form_->nextButton, &QPushButton::clicked, this, &MonitorWindow::pressNext);
    connect(form_->saveButton, &QPushButton::clicked, this, &MonitorWindow::pressSave);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(form_->frameList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { frameChosen(current.row()); });
    connect(form_->fieldTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) {
                // Clearing the table leaves no current item; that arrives as null and is passed on
                // as -1, which fieldChosen ignores.
                fieldChosen(item != nullptr ? form_->fieldTree->indexOfTopLevelItem(item) : -1);
            });
    connect(form_->filterEdit, &QLineEdit::textChanged, this, &MonitorWindow::filterChanged);
    connect(form_->oddOnlyCheck, &QCheckBox::toggled, this, &MonitorWindow::filterChanged);
    fitRuler();
    showControls();
}

MonitorWindow::~MonitorWindow() = default;

void MonitorWindow::setUnable() {
    session_.setUnable();
    showControls();
}

void MonitorWindow::fitRuler() {
    // The ruler's marks stretched over the 20 cells of a line, whatever its length.
    QFont font = form_->rulerLabel->font();
    // The label's font still has the spacing of the last fit. Without this reset it would be
    // measured as part of the natural width.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const QString text = qs(session_.rulerText());
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    const int cells = form_->textArea->sizeHint().width() - 4;
    // The width left over is shared among the characters: 400 pixels of cells and a text of 60
    // characters that is 340 wide give 1 pixel each. A text wider than the cells gets 0, never a
    // negative spacing, and an empty text divides by 1.
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          std::max(0.0, double(cells - natural) / std::max<int>(1, text.size())));
    form_->rulerLabel->setFont(font);
    form_->rulerLabel->setText(text);
    // The same 2 pixels the text area leaves before its first cell, so that the marks stand over
    // the cells.
    form_->rulerLabel->setContentsMargins(2, 0, 0, 0);
}

void MonitorWindow::showControls() {
    const MonitorControls& c = session_.controls();
    form_->startButton->setEnabled(c.start);
    form_->stopButton->setEnabled(c.stop);
    form_->cancelButton->setEnabled(c.cancel);
    form_->hexRadio->setEnabled(c.hex);
    form_->asciiRadio->setEnabled(c.ascii);
    form_->monitorRadio->setEnabled(c.monitor);
    form_->viewRadio->setEnabled(c.view);
    form_->previousButton->setEnabled(c.previous);
    form_->nextButton->setEnabled(c.next);
    form_->textArea->setEnabled(c.textArea);
    // The radio buttons are connected by clicked, which setChecked does not send, so setting them
    // here does not run the press handlers again.
    form_->hexRadio->setChecked(c.hexChecked);
    form_->asciiRadio->setChecked(!c.hexChecked);
    form_->monitorRadio->setChecked(!c.viewChecked);
    form_->viewRadio->setChecked(c.viewChecked);
    // Asks for pieces() and not for rows(): a filter that hides every piece must leave the filter
    // field enabled, or it could not be changed back.
    const bool listed = session_.frameListEnabled() && !list_.pieces().empty();
    form_->frameList->setEnabled(listed);
    form_->fieldTree->setEnabled(listed);
    form_->filterEdit->setEnabled(listed);
    form_->oddOnlyCheck->setEnabled(listed);
    // Saving needs bytes but no pieces, so this does not depend on `listed`.
    form_->saveButton->setEnabled(session_.frameListEnabled() && session_.buffer().count() > 0);
    form_->silenceSpin->setEnabled(!session_.capturing());
    if (form_->rulerLabel->text() != qs(session_.rulerText())) {
        fitRuler();
    }
}

// Draws the page where the session stands now, so a caller moves the session first (pressNext,
// showPageOf) and calls this after it.
void MonitorWindow::drawPage() {
    form_->textArea->showPage(session_.live().pageStart(), session_.live().displayCount(),
                              session_.displayMode());
    setNumber(form_->pageField, pageNumber(session_.live().pageStart()));
    showPagePlace();
}

void MonitorWindow::showPagePlace() {
    const QString text =
        qs(pagePlaceText(session_.live().pageStart(), session_.live().displayCount()));
    if (form_->pagePlaceLabel->text() != text) {
        form_->pagePlaceLabel->setText(text);
    }
}

// --- the display seam ---

void MonitorWindow::clear() {
    form_->textArea->clearLive(session_.displayMode());
}

// The cell's text is not used: the text area works it out from the buffer's byte at `index` when
// it paints.
void MonitorWindow::appendCell(std::uint32_t index, std::string_view) {
    form_->textArea->appendLive(index);
}

void MonitorWindow::showCurrentPage(std::uint32_t page) {
    setNumber(form_->pageField, page);
    showPagePlace();
}

void MonitorWindow::showBufferPercent(std::uint32_t percent) {
    setNumber(form_->percentField, percent);
}

// Does not always paint at once: when the next refresh slot is still to come, the text area starts
// a timer and paints then.
void MonitorWindow::flush() {
    form_->textArea->refreshLive();
}

// --- the buttons ---

void MonitorWindow::pressStart() {
    if (!session_.controls().start) {
        return;
    }
    if (session_.pressStart()) {
        ui_.showMessage("Monitoring Mode.", monitorWarningCaption(behaviour_.kind), Icon::Warning,
                        Buttons::Ok);
    }
    form_->textArea->showLive();
    // The new capture has not been saved, whatever became of the last one; keepCapture goes by
    // this.
    saved_ = false;
    session_.beginCapture();
    // The pieces and the chosen frame are offsets into the buffer the new capture fills, so they
    // go before its first byte comes.
    stopReading();
    form_->noteLabel->hide();
    showControls();
    std::string note;
    // Lasts as long as the capture. Stop can be pressed meanwhile, and `note` is read only after
    // the call has returned.
    const bool ran = run_([&](LinkContext& ctx) {
        note = behaviour_.capture(ctx, session_);
        return true;
    });
    // The lambda itself gives true, so false comes from run_; the session is then flagged as
    // stopped here.
    if (!ran) {
        session_.stopFlag = true;
    }
    // Also reached when the capture ended by itself, so that the session is told of the end before
    // the frames are looked for. After the Stop button it is told a second time.
    session_.pressStop();
    form_->textArea->refreshLive();
    if (!note.empty()) {
        form_->noteLabel->setText(qs(note));
        form_->noteLabel->show();
    }
    findFrames();
    showControls();
}

void MonitorWindow::pressStop() {
    if (!session_.capturing()) {
        return;
    }
    // Only tells the session. pressStart is still inside run_ and does the rest, the note and the
    // frame list, when the capture returns.
    session_.pressStop();
    showControls();
}

void MonitorWindow::pressCancel() {
    if (!session_.controls().cancel || closing_) {
        return;
    }
    // Set before run_, so that another Cancel, Escape or close box arriving while
    // behaviour_.cancel runs is turned away by the check above.
    closing_ = true;
    run_([this](LinkContext& ctx) {
        behaviour_.cancel(ctx);
        return true;
    });
    // Calls done and not reject, which is overridden to come back to this method. The window
    // closes whatever run_ gave.
    done(QDialog::Rejected);
}

void MonitorWindow::reject() {
    // Escape and the close box act as Cancel, and only when Cancel could be pressed.
    pressCancel();
}

void MonitorWindow::closeEvent(QCloseEvent* event) {
    // The first close is refused and turned into a Cancel. When Cancel is disabled, pressCancel
    // returns without effect and the window stays open.
    if (!closing_) {
        event->ignore();
        pressCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void MonitorWindow::pressHex() {
    const bool redraw = session_.pressHex();
    showControls();
    if (redraw) {
        drawPage();
    }
}

void MonitorWindow::pressAscii() {
    const bool redraw = session_.pressAscii();
    showControls();
    if (redraw) {
        drawPage();
    }
}

void MonitorWindow::pressMonitor() {
    session_.pressMonitor();
    form_->textArea->showLive();
    form_->frameList->clearSelection();
    showControls();
}

void MonitorWindow::pressView() {
    const bool draw = session_.pressView();
    showControls();
    if (draw) {
        drawPage();
    }
}

void MonitorWindow::pressPrevious() {
    if (session_.pressPrevious()) {
        drawPage();
    }
    showControls();
}

void MonitorWindow::pressNext() {
    if (session_.pressNext()) {
        drawPage();
    }
    showControls();
}

void MonitorWindow::frameChosen(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= list_.rows()) {
        return;
    }
    // Under a filter, rows and pieces are numbered differently: with the first three pieces
    // hidden, row 0 is piece 3. chosen_ holds the piece's number, which a change of filter leaves
    // valid.
    const std::size_t index = list_.pieceOf(static_cast<std::size_t>(row));
    showFields(index);
    const DecodedFrame& piece = list_.pieces()[index];
    // The field table has been filled by now, even if the session does not turn to the page.
    if (!session_.showPageOf(piece.offset)) {
        return;
    }
    form_->textArea->markBytes(piece.offset, piece.length);
    drawPage();
    showControls();
}

void MonitorWindow::showFields(std::size_t index) {
    // An empty chosen_ equals no index, so the first choice gets through. Choosing the same piece
    // again, as filterChanged does, keeps the table and its current row.
    if (chosen_ == index) {
        return;
    }
    chosen_ = index;
    const auto shown = session_.buffer().bytes().first(session_.live().displayCount());
    const DecodedFrame& piece = list_.pieces()[index];
    // decoder_ is set whenever a row can be chosen: pieces are added by readSlice, which needs it,
    // and stopReading drops both together. The fields are kept because row n of the table stands
    // for fields_[n].
    fields_ = decoder_->fields(piece, shown);
    std::vector<FieldRow> rows;
    for (const DecodedField& f : fields_) {
        rows.push_back(fieldRow(f));
    }
    // This row comes after those of fields_ and has no entry there, so choosing it fails the size
    // check in fieldChosen and marks nothing.
    if (piece.kind == PieceKind::NoFrame) {
        rows.push_back(noFrameRow(piece, shown));
    }
    form_->fieldTree->clear();
    for (const FieldRow& row : rows) {
        // The tree owns the item through its parent argument, and the clear() above deletes the
        // items of the piece shown before.
        auto* item = new QTreeWidgetItem(form_->fieldTree,
                                         {textFromBytes(row.field), textFromBytes(row.offset),
                                          textFromBytes(row.bytes), textFromBytes(row.meaning)});
        for (int column = 0; column < 4; ++column) {
            item->setToolTip(column, item->text(column));
        }
    }
    // The field and its offset in full; the bytes as far as four pairs (their tip has them
    // all), and the meaning in what is left.
    QHeaderView* header = form_->fieldTree->header();
    form_->fieldTree->resizeColumnToContents(0);
    form_->fieldTree->resizeColumnToContents(1);
    form_->fieldTree->resizeColumnToContents(2);
    const int fourPairs = form_->fieldTree->fontMetrics().horizontalAdvance("00 00 00 00 ") + 12;
    header->resizeSection(2, std::min(header->sectionSize(2), fourPairs));
}

// showPageOf stands last in the test because it can move the session to another page. A row
// without a field, or a field without bytes, must return before that.
void MonitorWindow::fieldChosen(int row) {
    // A field's own bytes marked on its page.
    if (row < 0 || static_cast<std::size_t>(row) >= fields_.size() || fields_[row].bytes.empty() ||
        !session_.showPageOf(fields_[row].offset)) {
        return;
    }
    form_->textArea->markBytes(fields_[row].offset,
                               static_cast<std::uint32_t>(fields_[row].bytes.size()));
    drawPage();
    showControls();
}

void MonitorWindow::filterChanged() {
    PieceFilter filter;
    filter.name = bytesFromText(form_->filterEdit->text());
    filter.oddOnly = form_->oddOnlyCheck->isChecked();
    // On false the rows are left as they are, and the view keeps its current row.
    if (!list_.setFilter(std::move(filter))) {
        return;
    }
    static_cast<SpanModel*>(spanModel_.get())->reset();
    // The chosen frame stays chosen while the filter keeps it.
    if (chosen_) {
        if (const auto row = list_.rowOf(*chosen_)) {
            // The reset took the current row away, so this runs frameChosen again: the page is
            // drawn at the frame, while the field table stays because chosen_ is the same piece.
            form_->frameList->setCurrentIndex(spanModel_->index(static_cast<int>(*row), 0));
        }
    }
    showCount();
}

void MonitorWindow::showCount() {
    form_->framesCountLabel->setText(textFromBytes(list_.countText()));
}

void MonitorWindow::findFrames() {
    // Only bytes already shown can be paged, so only they are split.
    stopReading();
    decoder_ = std::make_unique<FrameDecoder>(frames_);
    // Fixed once for the whole reading, so that readSlice can tell its last slice.
    readEnd_ = session_.live().displayCount();
    // The first slice is read at once: a capture of no more than kDecodeSlice bytes is listed
    // completely before this returns, without waiting for the timer.
    readSlice();
    // Length 0 takes away the mark left from a frame of the last capture.
    form_->textArea->markBytes(0, 0);
}

void MonitorWindow::readSlice() {
    if (decoder_ == nullptr) {
        return;
    }
    // If a slice were 4000 bytes and readEnd_ 10000, the calls would end at 4000, 8000 and 10000,
    // and only the last would tell the decoder that no more bytes follow.
    const std::uint32_t to = std::min(readEnd_, readTo_ + kDecodeSlice);
    // The span begins at byte 0 and not at readTo_, so positions in it are positions in the
    // capture.
    const auto shown = session_.buffer().bytes().first(to);
    const CaptureTimes times(session_.buffer(), behaviour_.line);
    const std::vector<DecodedFrame> pieces = decoder_->advance(shown, to == readEnd_, &times);
    readTo_ = to;
    // Taken before the append: the controls change when the first pieces arrive and need not be
    // set again for each later slice.
    const bool first = list_.pieces().empty();
    // append comes first and its result goes to grown, which counts on the list having its new
    // rows already. With 0 rows added the view is told nothing.
    static_cast<SpanModel*>(spanModel_.get())->grown(list_.append(pieces));
    showCount();
    if (first && !list_.pieces().empty()) {
        showControls();
    }
    if (readTo_ < readEnd_) {
        readTimer_->start();
    } else {
        readTimer_->stop();
    }
}

void MonitorWindow::stopReading() {
    // Stopped before the decoder goes, so that no further slice is asked for.
    readTimer_->stop();
    decoder_.reset();
    readTo_ = 0;
    readEnd_ = 0;
    // Were it kept, a piece with the same number in the next capture would pass for the one
    // already shown, and its fields would not be filled in.
    chosen_.reset();
    fields_.clear();
    list_.clear();
    // After list_.clear(), so that the view finds no rows when it reads the model afresh.
    static_cast<SpanModel*>(spanModel_.get())->reset();
    form_->fieldTree->clear();
    showCount();
}

// --- saving ---

bool MonitorWindow::saveCapture(const QString& path, CaptureFormat format) {
    ExportOptions options;
    options.line = behaviour_.line;
    options.silenceChars = form_->silenceSpin->value();
    options.frames = &frames_;
    // Matches the constructor's hiding of the silence setting: a receive capture is divided by its
    // data responses.
    options.chunkBlocks = behaviour_.kind == MonitorKind::Receive;
    // Qualified because the plain name would find this member function instead of the free one.
    return tarn::saveCapture(path, session_.buffer(), format, options, ui_);
}

void MonitorWindow::pressSave() {
    CaptureFormat format = CaptureFormat::Raw;
    QString path;
    // A chooser, when set, takes the place of the file dialog, and its path is used as it comes,
    // with no suffix added.
    if (chooser_) {
        path = chooser_(format);
    } else {
        QString filter = kSaveFilters[0];
        path = QFileDialog::getSaveFileName(
            this, "Save capture", "capture.bin",
            QStringList(std::begin(kSaveFilters), std::end(kSaveFilters)).join(";;"), &filter);
        // The dialog leaves the filter the user picked in `filter`. The format follows that filter
        // and not the typed name: "capture.bin" under the CSV filter is written as CSV.
        for (std::size_t i = 0; i < std::size(kSaveFormats); ++i) {
            if (filter == kSaveFilters[i]) {
                format = kSaveFormats[i];
            }
        }
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
            path += qs(captureFormatSuffix(format));
        }
    }
    // An empty path means that the choice was cancelled. After that, or after a failed save,
    // saved_ stays as it was, and keepCapture can still keep the capture.
    if (!path.isEmpty() && saveCapture(path, format)) {
        saved_ = true;
    }
}

void MonitorWindow::keepCapture(const QString& folder, std::string_view why) {
    // Nothing is kept while a capture is running, when it holds no bytes, or when it was saved or
    // already kept.
    if (saved_ || session_.capturing() || session_.buffer().count() == 0) {
        return;
    }
    saved_ = true;  // told once, whichever way it went
    const QString path = unsavedFileName(folder, "capture", "bin");
    if (saveCapture(path, CaptureFormat::Raw)) {
        ui_.showMessage(std::string(why) + ": the capture not saved is kept in\n" +
                            QFile::encodeName(path).toStdString(),
                        monitorWarningCaption(behaviour_.kind), Icon::Information, Buttons::Ok);
    }
}

}  // namespace tarn
