/*
 * Sets up the About box from its form, with the program's version added, and closes it with result
 * 1 on OK.
 */
#include "app/about_dialog.h"

#include <QIcon>
#include <QPushButton>
#include <QStyle>

#include "app/command_line.h"
#include "ui_AboutBox.h"

namespace tarn {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<::Ui::AboutBox>()) {
    form_->setupUi(this);
    connect(form_->buttons, &QDialogButtonBox::accepted, this, [this] { done(1); });
    form_->buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize) * 3 / 2;
    form_->iconLabel->setPixmap(QIcon(":/Pelkor.svg").pixmap(size, size));
    // Below the box's own texts, the version of this program.
    form_->programVersionLabel->setText(editorVersionText());
}

// Defined here because destroying `form_` needs the complete form class, which the header only
// declares.
AboutDialog::~AboutDialog() = default;

}  // namespace tarn
