#pragma once

// What the reader's browser engine needs from the process before the application object exists.
namespace WebEngineEnvironment {

// The engine refuses to start its sandbox as root (Linux); only then does it run without. A
// choice already made in the environment is kept. Nothing happens on other platforms.
void relaxSandboxForRoot();

} // namespace WebEngineEnvironment
