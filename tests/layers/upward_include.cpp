// Built only by the layer test: a file of the game's base that reaches up into the gameplay
// flow. It must not compile; the same file with LAYER_PROBE_ALLOWED includes what the base may.
#ifdef LAYER_PROBE_ALLOWED
#include "base/Cash.h"
#else
#include "gameplay/GameManager.h"
#endif

int layerProbe() { return 0; }
