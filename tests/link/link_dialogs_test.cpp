// The link's windows: "Select CPU".

#include <gtest/gtest.h>

#include "link/select_cpu_dialog.h"
#include "support/modal_dialogs.h"
#include "ui_SEL_CPU.h"

namespace tarn::test {
namespace {

// CPU mode 1 stands for A and 2 for B, both in the constructor and in the value stored on accept.
TEST(SelectCpuDialogTest, OpensOnTheCurrentCpuAndStoresTheChoice) {
    SelectCpuDialog a(nullptr, 1);
    EXPECT_EQ(a.objectName(), "SEL_CPU");
    EXPECT_EQ(a.windowTitle(), "Select CPU");
    EXPECT_TRUE(a.form().cpuARadio->isChecked());
    EXPECT_FALSE(a.form().cpuBRadio->isChecked());
    EXPECT_EQ(a.form().noteLabel->text(),
              "You can connect a Tarn card in extended base (slot 4/5/6/7) through master CPU.");
    SelectCpuDialog b(nullptr, 2);
    EXPECT_TRUE(b.form().cpuBRadio->isChecked());

    int cpuMode = 2;
    // The hook has to be set before the dialog is run, since that call does not return until the
    // modal window closes.
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().cpuARadio->click();
        d->accept();
    });
    EXPECT_TRUE(runSelectCpuDialog(nullptr, cpuMode));
    EXPECT_EQ(cpuMode, 1);

    // B is chosen and then rejected, so the mode must stay at the 1 stored by the accepted run
    // above.
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().cpuBRadio->click();
        d->reject();
    });
    EXPECT_FALSE(runSelectCpuDialog(nullptr, cpuMode));
    EXPECT_EQ(cpuMode, 1);
}

}  // namespace
}  // namespace tarn::test
