#pragma once

// "Frame Segment Editor" (template "SgEditor"): one frame record of the working copy, with
// its eight segments, and below them the frame's layout and warnings as the user types. The
// window mirrors a SegmentEditorState; every reaction and the store are the core's.

#include <QDialog>
#include <memory>

#include "editing/segment_editor_state.h"

namespace Ui {
class SgEditor;
}

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarn {

class Ui;

class SegmentEditorDialog : public QDialog {
    Q_OBJECT

  public:
    // Opens on record `index` of `working`; "OK" stores into it, messages go through `ui`.
    SegmentEditorDialog(QWidget* parent, FrameDocument& working, int index, Ui& ui);
    ~SegmentEditorDialog() override;

    ::Ui::SgEditor& form() { return *form_; }
    const SegmentEditorState& state() const { return state_; }

    // The controls of segment n (1..8).
    struct SegmentWidgets {
        QGroupBox* group;
        QComboBox* type;
        QLineEdit* text;
        QRadioButton* first;
        QRadioButton* second;
        QLabel* sizeLabel;
        QLineEdit* size;
    };
    SegmentWidgets segment(int n) const;

  public slots:
    // Stores the record; stays open, with every control as it was, when a check fails.
    void accept() override;

  private:
    void prepareControls();
    void wireControls();
    void readControls();
    void showState();
    void showPreview();
    void showCounts();
    void txRxChosen();
    void typeChosen(int n);
    void bccSetting();

    std::unique_ptr<::Ui::SgEditor> form_;
    FrameDocument& working_;
    Ui& ui_;
    SegmentEditorState state_;
};

// Runs the editor on record `index` of `working`; true when "OK" stored a record that differs
// from the one the editor opened on.
bool runSegmentEditor(QWidget* parent, FrameDocument& working, int index, Ui& ui);

}  // namespace tarn
