#pragma once

namespace drusk {

// Read menu files without a byte-order mark as UTF-8, and write menu files as
// UTF-8. Set from the host's language at the main window's first activation;
// a file opened by the user replaces it by the Shift key's state.
extern bool gblnUseUtf8;
// The menu file read last began with the UTF-8 byte-order mark.
extern bool gblnHadUtf8Mark;

} // namespace drusk
