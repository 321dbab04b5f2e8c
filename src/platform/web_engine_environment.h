#pragma once

// Prepares the process environment for Qt WebEngine before the QApplication exists: as root Chromium refuses
// to start with its sandbox, and a virtual display has no GPU.
namespace qg::platform {

void prepareWebEngineEnvironment();

}  // namespace qg::platform
