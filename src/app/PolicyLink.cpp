/*
 * Passes the link's press on to the current Game's own handler.
 */
#include "app/PolicyLink.h"

#include "app/Game.h"

namespace gb {

GB_REGISTER_COMPONENT(PolicyLink, Component) { t.handler("btnPolicy", &PolicyLink::btnPolicy); }

void PolicyLink::btnPolicy() { Game::instance->btnPolicy(); }

}  // namespace gb
