#include "app/program_start.h"

#include <new>

#include "seams/user_seam.h"

namespace tarn {

std::unique_ptr<ProgramState> createProgramState(Ui& ui, const StateFactory& make) {
    try {
        return make ? make() : std::make_unique<ProgramState>();
    } catch (const std::bad_alloc&) {
        ui.showMessage("Not enough memory for the frame documents.", "Tarn Frame Editor",
                       Icon::Warning);
        return nullptr;
    }
}

}  // namespace tarn
