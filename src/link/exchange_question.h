#pragma once

// The question an exchange asks before it sends anything, as a value of its inputs. The
// exchange asks it itself; a front end that cannot answer mid-flight (tarn-frame without
// --yes) shows the same question before it connects, and stops there.

#include <string>

namespace tarn {

class Ui;

struct Question {
    std::string text;
    std::string caption;

    friend bool operator==(const Question&, const Question&) = default;
};

// Asks with the question icon, OK and Cancel; true for OK.
bool ask(Ui& ui, const Question& question);

}  // namespace tarn
