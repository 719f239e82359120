/*
 * Registers the message-id holder as a component without described fields.
 */
#include "support/VShareData.h"

namespace gb {

GB_REGISTER_COMPONENT(VShareData, Component) {}

}  // namespace gb
