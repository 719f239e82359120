/*
 * Wires the mode buttons before running the start that all screen flows share.
 */
#include "app/UI.h"

namespace gb {

GB_REGISTER_COMPONENT(UI, ScreenFlow) {}

void UI::onStart() {
  wireModeButtons();
  ScreenFlow::onStart();
}

}  // namespace gb
