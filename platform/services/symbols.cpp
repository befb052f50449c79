/*
 * Forwards each call to the object that aid() returns, so no state of the switch is kept here.
 */
#include "platform/services/symbols.h"

#include "platform/machine/aid.h"

namespace qv::platform {

bool symbols_on() { return aid().on(); }
void set_symbols(bool on) { aid().set(on); }
void set_symbols_redraw(bool (*redraw)()) { aid().set_redraw(redraw); }
void set_symbols_keeper(std::function<void(bool)> keeper) { aid().set_keeper(std::move(keeper)); }

}  // namespace qv::platform
