#pragma once

#include "platform/core/result.h"

namespace drusk {

// Registers Drusk as the program that opens menu files (.mnu) under
// HKEY_CLASSES_ROOT, as AssociateFiles asks. Not forced, it writes only when
// the registration is missing, of an earlier build (build marks compare as
// text) or of this build with another open command; a later build's is left
// alone. Forced, it writes whenever AssociateFiles is on, and with
// AssociateFiles 0 removes the extension key and the type key with all
// below it. Without force nothing is ever removed. The desktop's association
// (menu files open in Drusk) is made beside it, and at start-up also when its
// desktop entry is missing or names another program; it is taken out with
// the keys. Gives the first failed write; the steps after it are still tried.
[[nodiscard]] platform::Result<> RegisterMnuAssociation(bool blnForce);

} // namespace drusk
