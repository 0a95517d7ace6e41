/*
 * Defines the one shared choice, empty at start and again after take().
 */
#include "base/ChosenEvent.h"

std::string ChosenEvent::mode;
