/*
 * Runs the segment editor window over a plain state object, state_. User input goes from the boxes
 * to state_ through readControls; the editing functions then change or check state_, and showState
 * writes it back to the boxes. showPreview draws the layout strip and the warnings from state_,
 * not from the boxes, so a handler must read the controls before it calls it. The working document
 * is written only through storeEditedFrame when OK is pressed, and the window closes only if that
 * succeeds. runSegmentEditor wraps all this and tells whether the record changed.
 */
#include "editing/segment_editor_dialog.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QTextEdit>
#include <algorithm>

#include "editing/bcc_dialog.h"
#include "editing/dialog_controls.h"
#include "editing/frame_history.h"
#include "editing/segment_editor_preview.h"
#include "ui_SgEditor.h"
#include "widgets/latin1_text.h"
#include "widgets/list_selection.h"

namespace tarn {

namespace {

// The widest header or tail a box takes: eight three-letter names.
constexpr const char* kWidestList = "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]";

// A hidden widget normally gives up its place in the layout; keeping it stops the other controls
// from moving when showState hides or shows some of them.
void keepRoomWhenHidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// Each text is set on the button in turn so that the size hint includes the button's own indicator
// and margins. The text it had is put back before the width is fixed as a minimum.
void roomForTexts(QAbstractButton* button, std::initializer_list<const char*> texts) {
    const QString shown = button->text();
    int width = 0;
    for (const char* text : texts) {
        button->setText(text);
        width = std::max(width, button->sizeHint().width());
    }
    button->setText(shown);
    button->setMinimumWidth(width);
}

// A box exactly as wide as `longest` needs, with the box's own frame and margins.
void fitToLongest(QLineEdit* box, const QString& longest) {
    // A line edit's size hint is room for 17 "x" and its frame: take the frame from it.
    const QFontMetrics fm = box->fontMetrics();
    // With a hint of 150 pixels and an "x" of 8, the frame is 150 - 17 * 8 = 14 pixels.
    const int frame = box->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    box->setFixedWidth(fm.horizontalAdvance(longest) + frame);
}

// The frame and the document margin each count twice, above and below the text. The height is
// fixed, so longer content scrolls and does not stretch the window.
void fitLines(QTextEdit* view, int lines) {
    const int margins =
        2 * view->frameWidth() + 2 * static_cast<int>(view->document()->documentMargin());
    view->setFixedHeight(view->fontMetrics().lineSpacing() * lines + margins);
}

// Escaping comes before the line breaks are replaced; the other way round the "<br>" would itself
// be escaped and shown as text.
QString escaped(const std::string& bytes) {
    return textFromBytes(bytes).toHtmlEscaped().replace('\n', "<br>");
}

// Takes HTML, not plain text: a caller passes text through escaped() first, or a "<" in it would
// be read as markup.
QString inRed(const QString& html) {
    return "<span style=\"color:#b00000\">" + html + "</span>";
}

}  // namespace

// The order matters. setupUi creates the widgets, prepareControls fills the lists that showState
// selects from, and wireControls comes last so that filling the boxes for the first time calls no
// handler. `working` and `ui` are kept by reference and must outlive the dialog.
SegmentEditorDialog::SegmentEditorDialog(QWidget* parent, FrameDocument& working, int index, Ui& ui)
    : QDialog(parent), form_(std::make_unique<::Ui::SgEditor>()), working_(working), ui_(ui) {
    form_->setupUi(this);
    prepareControls();
    state_ = openSegmentEditor(working_, index);
    setWindowTitle(QString::fromStdString(state_.caption));
    showState();
    showPreview();
    wireControls();
    form_->frameNameEdit->setFocus(Qt::OtherFocusReason);
}

// Defined here because destroying form_ needs the complete ::Ui::SgEditor type, which
// ui_SgEditor.h supplies.
SegmentEditorDialog::~SegmentEditorDialog() = default;

// Maps a segment number, 1 to 8, to its generated widgets, so that the other methods can loop over
// the rows. Any other number ends at segment 8, so callers must stay in range.
SegmentEditorDialog::SegmentWidgets SegmentEditorDialog::segment(int n) const {
    const ::Ui::SgEditor& f = *form_;
    switch (n) {
        case 1:
            return {f.segment1Group,      f.segment1TypeList,    f.segment1TextEdit,
                    f.segment1FirstRadio, f.segment1SecondRadio, f.segment1SizeLabel,
                    f.segment1SizeEdit};
        case 2:
            return {f.segment2Group,      f.segment2TypeList,    f.segment2TextEdit,
                    f.segment2FirstRadio, f.segment2SecondRadio, f.segment2SizeLabel,
                    f.segment2SizeEdit};
        case 3:
            return {f.segment3Group,      f.segment3TypeList,    f.segment3TextEdit,
                    f.segment3FirstRadio, f.segment3SecondRadio, f.segment3SizeLabel,
                    f.segment3SizeEdit};
        case 4:
            return {f.segment4Group,      f.segment4TypeList,    f.segment4TextEdit,
                    f.segment4FirstRadio, f.segment4SecondRadio, f.segment4SizeLabel,
                    f.segment4SizeEdit};
        case 5:
            return {f.segment5Group,      f.segment5TypeList,    f.segment5TextEdit,
                    f.segment5FirstRadio, f.segment5SecondRadio, f.segment5SizeLabel,
                    f.segment5SizeEdit};
        case 6:
            return {f.segment6Group,      f.segment6TypeList,    f.segment6TextEdit,
                    f.segment6FirstRadio, f.segment6SecondRadio, f.segment6SizeLabel,
                    f.segment6SizeEdit};
        case 7:
            return {f.segment7Group,      f.segment7TypeList,    f.segment7TextEdit,
                    f.segment7FirstRadio, f.segment7SecondRadio, f.segment7SizeLabel,
                    f.segment7SizeEdit};
        default:
            return {f.segment8Group,      f.segment8TypeList,    f.segment8TextEdit,
                    f.segment8FirstRadio, f.segment8SecondRadio, f.segment8SizeLabel,
                    f.segment8SizeEdit};
    }
}

void SegmentEditorDialog::prepareControls() {
    ::Ui::SgEditor& f = *form_;
    // Enter means OK from the moment the dialog exists, not only once it is shown.
    f.okButton->setDefault(true);
    // The position in this list is the value held in state_.txRx, so the order of the entries must
    // not change on its own. It counts from 0, while a record stores 1 for send and 2 for receive.
    refill(f.txRxList, {"Send", "Receive"});
    f.frameNameEdit->setMaxLength(static_cast<int>(kNameBoxLimit));
    f.headerEdit->setMaxLength(static_cast<int>(kListBoxLimit));
    f.responseEdit->setMaxLength(static_cast<int>(kResponseBoxLimit));
    f.tailEdit->setMaxLength(static_cast<int>(kListBoxLimit));
    for (QLineEdit* box : {f.frameNameEdit, f.headerEdit, f.responseEdit, f.tailEdit}) {
        acceptOnlyBytes(box);
    }
    const QFontMetrics fm = fontMetrics();
    const int listWidth = fm.horizontalAdvance(kWidestList) + 4 * fm.averageCharWidth();
    f.headerEdit->setMinimumWidth(listWidth);
    f.tailEdit->setMinimumWidth(listWidth);
    // The name boxes are as wide as the widest name they take, and a counter beside each says
    // how much of it is used, so a name is never cut without the user seeing why.
    fitToLongest(f.frameNameEdit, QString(static_cast<int>(kNameBoxLimit), 'W'));
    fitToLongest(f.responseEdit, QString(static_cast<int>(kResponseBoxLimit), 'W'));
    for (QLabel* count : {f.frameNameCount, f.responseCount}) {
        // Measured with the limit as both numbers, the count of a full box, so the label does not
        // grow while the user types.
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(
            QString::fromStdString(boxCount(kNameBoxLimit, kNameBoxLimit))));
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.responseLabel, f.responseEdit, f.responseCount}) {
        keepRoomWhenHidden(w);
    }

    for (int n = 1; n <= kSlotCount; ++n) {
        const SegmentWidgets s = segment(n);
        // As with the direction, the list position is the type number that readControls stores and
        // selectSegmentType receives.
        refill(s.type, {"NONE", "CONST", "ARRAY"});
        s.text->setMaxLength(static_cast<int>(kSegmentBoxLimit));
        s.size->setMaxLength(static_cast<int>(kSizeBoxLimit));
        acceptOnlyBytes(s.text);
        acceptOnlyBytes(s.size);
        // Room for a constant of a dozen bytes as hexadecimal digits; longer texts scroll.
        s.text->setMinimumWidth(fm.horizontalAdvance(QString(24, '0')));
        s.size->setMaximumWidth(fm.horizontalAdvance("0000") + 4 * fm.averageCharWidth());
        for (QWidget* w :
             std::initializer_list<QWidget*>{s.text, s.first, s.second, s.sizeLabel, s.size}) {
            keepRoomWhenHidden(w);
        }
        // Room for every text a radio button takes, so relabelling moves nothing.
        roomForTexts(s.first, {"Hex", "HEX", "Convert"});
        roomForTexts(s.second, {"ASCII", "None"});
    }
    // The layout strip and the warnings have a few lines of their own and scroll beyond
    // them, so the window keeps its size as the user types.
    fitLines(f.layoutView, 5);
    fitLines(f.warningsView, 3);
}

void SegmentEditorDialog::wireControls() {
    ::Ui::SgEditor& f = *form_;
    connect(f.okButton, &QPushButton::clicked, this, &SegmentEditorDialog::accept);
    connect(f.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(f.bccSettingButton, &QPushButton::clicked, this, &SegmentEditorDialog::bccSetting);
    connect(f.txRxList, &QComboBox::currentIndexChanged, this, &SegmentEditorDialog::txRxChosen);
    // Connected below to textEdited, which is emitted for the user's edits and not when a program
    // sets the text, so showState does not come back here through the line edits.
    auto typed = [this] {
        readControls();
        showPreview();
    };
    for (QLineEdit* box : {f.frameNameEdit, f.headerEdit, f.responseEdit, f.tailEdit}) {
        connect(box, &QLineEdit::textEdited, this, typed);
    }
    for (QLineEdit* box : {f.frameNameEdit, f.responseEdit}) {
        // Unlike textEdited, textChanged also follows texts set by the program, so the counters
        // stay right in both cases.
        connect(box, &QLineEdit::textChanged, this, &SegmentEditorDialog::showCounts);
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        const SegmentWidgets s = segment(n);
        connect(s.type, &QComboBox::currentIndexChanged, this, [this, n] { typeChosen(n); });
        connect(s.text, &QLineEdit::textEdited, this, typed);
        connect(s.size, &QLineEdit::textEdited, this, typed);
        // A button signals both when it gains and when it loses the check, so one click can run
        // the handler twice. Each run reads all the controls again, so the last one sees the final
        // pair.
        connect(s.first, &QRadioButton::toggled, this, typed);
        connect(s.second, &QRadioButton::toggled, this, typed);
    }
}

// Copies what the controls hold into state_, hidden boxes included, so a text is not lost while
// its box is out of sight. Labels, visibility and the BCC settings have no input here and stay as
// state_ has them.
void SegmentEditorDialog::readControls() {
    const ::Ui::SgEditor& f = *form_;
    state_.name = bytesFromText(f.frameNameEdit->text());
    state_.txRx = f.txRxList->currentIndex();
    state_.header = bytesFromText(f.headerEdit->text());
    state_.response = bytesFromText(f.responseEdit->text());
    for (int n = 1; n <= kSlotCount; ++n) {
        const SegmentWidgets s = segment(n);
        // Segments are numbered from 1 in the window and from 0 in the array: segment 8 is element
        // 7.
        SegmentControls& c = state_.segments[static_cast<std::size_t>(n - 1)];
        c.type = s.type->currentIndex();
        c.firstChecked = s.first->isChecked();
        c.secondChecked = s.second->isChecked();
        c.text = bytesFromText(s.text->text());
        c.sizeText = bytesFromText(s.size->text());
    }
    state_.tail = bytesFromText(f.tailEdit->text());
}

// The reverse of readControls: it rewrites all the boxes from state_, so anything not yet read
// from them would be lost.
void SegmentEditorDialog::showState() {
    ::Ui::SgEditor& f = *form_;
    showText(f.frameNameEdit, state_.name);
    {
        // Without the blocker a changed selection would call txRxChosen in the middle of this
        // method. That would read the boxes not yet refreshed and put their old contents back into
        // state_.
        const QSignalBlocker quiet(f.txRxList);
        selectItem(f.txRxList, state_.txRx);
    }
    showText(f.headerEdit, state_.header);
    f.responseLabel->setVisible(state_.responseShown);
    f.responseEdit->setVisible(state_.responseShown);
    f.responseCount->setVisible(state_.responseShown);
    showText(f.responseEdit, state_.response);
    for (int n = 1; n <= kSlotCount; ++n) {
        const SegmentWidgets s = segment(n);
        const SegmentControls& c = state_.segments[static_cast<std::size_t>(n - 1)];
        {
            // The same holds for typeChosen: the rows further down still show old values at this
            // point and would overwrite the new state.
            const QSignalBlocker quiet(s.type);
            selectItem(s.type, c.type);
        }
        showText(s.text, c.text);
        showText(s.size, c.sizeText);
        s.first->setText(QString::fromStdString(c.firstLabel));
        s.second->setText(QString::fromStdString(c.secondLabel));
        setRadioChecks({s.first, s.second}, {c.firstChecked, c.secondChecked});
        s.text->setVisible(c.textShown);
        s.first->setVisible(c.radiosShown);
        s.second->setVisible(c.radiosShown);
        s.sizeLabel->setVisible(c.sizeShown);
        s.size->setVisible(c.sizeShown);
    }
    showText(f.tailEdit, state_.tail);
    // Needed for the first display, when the boxes are filled before showCounts is connected to
    // them.
    showCounts();
}

void SegmentEditorDialog::showPreview() {
    const EditorPreview preview = previewEditedFrame(state_, working_);
    QString strip;
    // A layout problem replaces the strip, but the refusal and the notes below are still added to
    // it.
    if (!preview.layout.problem.empty()) {
        strip = inRed(escaped(preview.layout.problem));
    } else {
        const LayoutLine line = layoutLine(preview.layout);
        const std::string& t = line.text;
        // The line is cut first and each piece escaped afterwards, because the covered positions
        // count characters of the raw text and escaping would shift them. With a covered range of
        // 5 to 12 the pieces are 0 to 5, 5 to 12 (highlighted) and 12 to the end.
        strip = escaped(t.substr(0, line.coveredFrom));
        if (line.coveredTo > line.coveredFrom) {
            strip += "<span style=\"background-color:#fff0a0\">" +
                     escaped(t.substr(line.coveredFrom, line.coveredTo - line.coveredFrom)) +
                     "</span>";
        }
        // When nothing is covered, the rest must start where the first piece ended. With
        // coveredFrom 5 and coveredTo 0, starting at 0 would show the first five characters twice.
        strip += escaped(t.substr(std::max(line.coveredFrom, line.coveredTo)));
    }
    // Tells the user while typing that OK would refuse the frame, and why, without opening a
    // message.
    if (preview.refusal) {
        strip += "<br>" + inRed("OK refuses: " + escaped(refusalLine(*preview.refusal)));
    }
    for (const std::string& note : preview.layout.notes) {
        strip += "<br>" + inRed(escaped(note));
    }
    form_->layoutView->setHtml(strip);

    QStringList warnings;
    for (const std::string& w : preview.warnings) {
        warnings << "Warning: " + escaped(w);
    }
    form_->warningsView->setHtml(warnings.join("<br>"));
}

void SegmentEditorDialog::showCounts() {
    ::Ui::SgEditor& f = *form_;
    f.frameNameCount->setText(QString::fromStdString(
        boxCount(static_cast<std::size_t>(f.frameNameEdit->text().size()), kNameBoxLimit)));
    f.responseCount->setText(QString::fromStdString(
        boxCount(static_cast<std::size_t>(f.responseEdit->text().size()), kResponseBoxLimit)));
}

// Reading first keeps the other boxes' contents through the rewrite in showState. It also means
// state_.txRx already holds the new direction when selectTxRx runs, so the former one cannot be
// learned from there.
void SegmentEditorDialog::txRxChosen() {
    readControls();
    selectTxRx(state_, form_->txRxList->currentIndex());
    showState();
    showPreview();
}

// Follows the same order as txRxChosen. The type in state_ is already the new one when
// selectSegmentType is called, and showState then brings labels, texts and visibility of the row
// in line.
void SegmentEditorDialog::typeChosen(int n) {
    readControls();
    selectSegmentType(state_, n, segment(n).type->currentIndex());
    showState();
    showPreview();
}

// The controls are read first so that the permission check judges what is on the screen. Only the
// preview is redrawn afterwards, since showState puts no BCC setting into a box of this window.
void SegmentEditorDialog::bccSetting() {
    readControls();
    if (bccSettingAllowed(state_, ui_)) {
        runBccDialog(this, state_.bcc, ui_);
        showPreview();
    }
}

// Replaces the plain closing of QDialog: when storeEditedFrame gives false, the window stays open
// with the user's input in place.
void SegmentEditorDialog::accept() {
    readControls();
    if (storeEditedFrame(state_, working_, state_.frameIndex, ui_)) {
        QDialog::accept();
    }
}

// The answer comes from comparing the record's bytes before and after, not from how the dialog was
// closed. Pressing OK without a change to the stored bytes therefore gives false, just as Cancel
// does when the record was left alone.
bool runSegmentEditor(QWidget* parent, FrameDocument& working, int index, Ui& ui) {
    const RecordBytes before = recordBytes(working.record(index));
    SegmentEditorDialog dialog(parent, working, index, ui);
    dialog.exec();
    return recordBytes(working.record(index)) != before;
}

}  // namespace tarn
