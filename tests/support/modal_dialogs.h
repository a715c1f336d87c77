#pragma once

// Helpers for window tests: answering the modal dialogs a command opens, and checking that
// a window has room for its texts.

#include <QWidget>
#include <functional>
#include <vector>

namespace tarn::test {

// Runs `inspect` on the next modal dialog once it is open (the command that opens it waits
// inside exec()). The dialog must be closed by `inspect`.
void whenModalOpens(std::function<void(QWidget*)> inspect);
// Every label, list, button and group of `window` has at least the room its contents ask
// for (nothing is cut off).
void expectNothingClipped(QWidget& window);
// The same for a series of modal dialogs, one handler for each in the order they open.
void whenModalsOpen(std::vector<std::function<void(QWidget*)>> handlers);

}  // namespace tarn::test
