/*
 * Registers the component and its one field for scene data.
 */
#include "share/ScreenShot.h"

namespace gb {

GB_REGISTER_COMPONENT(ScreenShot, Component) { t.field("quality", &ScreenShot::quality); }

}  // namespace gb
