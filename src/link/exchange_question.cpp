/*
 * Puts a prepared question to the user; any answer but OK is a no.
 */
#include "link/exchange_question.h"

#include "seams/user_seam.h"

namespace tarn {

bool ask(Ui& ui, const Question& question) {
    return ui.showMessage(question.text, question.caption, Icon::Question, Buttons::OkCancel) ==
           Answer::Ok;
}

}  // namespace tarn
