#pragma once

// A part of the editor whose windows (message boxes, the working dialog, file choosers)
// stand in front of an owner widget: EditorAssembly makes the main window their owner.

class QWidget;

namespace tarn {

class WindowOwned {
  public:
    // `owner` may be null: the windows then stand on their own.
    virtual void setOwner(QWidget* owner) = 0;

  protected:
    ~WindowOwned() = default;
};

}  // namespace tarn
