#pragma once

// What the build was configured with. The values live in one generated source file
// (build_info.cpp.in), so changing the version or the API address recompiles that file only.
namespace BuildInfo {

// The application's version, as the project declares it ("1.2.3").
const char* version();

// The platform API address the build points at (https, or http on loopback); may be empty.
const char* apiBaseUrl();

// The file name of the reader's browser-engine plugin on this platform.
const char* readerEngineFileName();

// Where an installed plugin lives, relative to the executable's folder.
const char* readerEngineInstalledFolder();

} // namespace BuildInfo
