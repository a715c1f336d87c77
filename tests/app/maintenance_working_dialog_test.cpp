// The maintenance loops in the editor: the file includes both the editor's working dialog and
// the maintenance exchange, whose choice of showing it once had the dialog's name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <vector>

#include "app/editor_ui.h"
#include "link/working_dialog.h"
#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "support/scripted_port.h"
#include "ui_WorkingState.h"

namespace tarn::test {
namespace {

struct MaintenanceInTheEditor : ::testing::Test {
    QWidget owner;
    EditorUi ui{&owner};
    VirtualClock clock;
    ScriptedPort port{clock};
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    // What the editor showed while the module was awaited, once per frame.
    std::vector<QString> captions;
    std::vector<QString> rates;

    void SetUp() override {
        owner.show();
        port.responder = [](const std::vector<std::uint8_t>&) {
            return std::optional<Reply>(Reply{{5, ack("z7A")}});
        };
        port.onWait = [this] {
            WorkingDialog* dialog = ui.workingDialog();
            captions.push_back(dialog != nullptr ? dialog->windowTitle() : QString());
            rates.push_back(dialog != nullptr ? dialog->form().rateValue->text() : QString());
        };
    }
};

TEST_F(MaintenanceInTheEditor, ShownWorkingDialogIsTheEditorsAndClosesAtTheEnd) {
    const std::vector<std::uint8_t> image(100, 0x42);
    ASSERT_TRUE(sendMaintenanceBlocks(ctx, 3, kMaintenanceDataArea, image, WorkingDisplay::Shown));
    ASSERT_EQ(captions.size(), 2u);  // one wait per frame: 60 bytes, then 40
    EXPECT_EQ(captions, (std::vector<QString>{"Sending", "Sending"}));
    EXPECT_EQ(rates, (std::vector<QString>{"60", "100"}));
    EXPECT_EQ(ui.workingDialog(), nullptr);
}

TEST_F(MaintenanceInTheEditor, HiddenWorkingDialogIsNeverOpened) {
    const std::vector<std::uint8_t> request(34, 0);
    ASSERT_TRUE(
        sendMaintenanceBlocks(ctx, 3, kMaintenanceRequestArea, request, WorkingDisplay::Hidden));
    EXPECT_EQ(captions, (std::vector<QString>{QString()}));
    EXPECT_EQ(ui.workingDialog(), nullptr);
}

}  // namespace
}  // namespace tarn::test
