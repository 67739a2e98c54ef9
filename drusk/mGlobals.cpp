/*
 * Defines the two shared encoding flags, both off at startup.
 */
#include "drusk/mGlobals.h"

namespace drusk {

bool gblnUseUtf8 = false;
bool gblnHadUtf8Mark = false;

} // namespace drusk
