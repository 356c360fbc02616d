#pragma once

class AppEngine;

// The application entry: the host calls it once its window and bridges are set up.
void runVarmeshApp(AppEngine& engine);
