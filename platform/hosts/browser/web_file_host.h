// The browser build's file host keeps the folder in IndexedDB in step with
// the page's file system while the program runs: an update first reads the
// folder back from the database (another tab of the page may have stored a
// newer file, which the update then merges with), and a completed update
// stores it. Off, files live in the page's memory alone.
#pragma once

namespace qv::platform {

void set_files_kept(bool on);

}  // namespace qv::platform
