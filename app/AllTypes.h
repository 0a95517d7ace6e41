#pragma once
// Fills the registry with every engine and game class, once per process.
void registerAllTypes();
