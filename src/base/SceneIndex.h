#pragma once
// The game's scenes by their build index: one name for each, for the game, its runner and the
// window alike.
enum class SceneIndex : int { StartUp = 0, Menu = 1, Gameplay = 2 };

constexpr int sceneNumber(SceneIndex s) { return static_cast<int>(s); }
