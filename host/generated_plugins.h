#pragma once

class MainWindow;
class PluginRegistry;

// Registers the Linux platform bridges with the engine's registry, each under its own key, in
// a fixed order.
void RegisterGeneratedPlugins(PluginRegistry& registry, MainWindow& window);
