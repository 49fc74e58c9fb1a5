#pragma once

class QWindow;

// Brings the main window to a normal 1280 x 800 window, centred, minimum 1024 x 720, titled,
// then shows and focuses it.
void configureMainWindow(QWindow* window);
