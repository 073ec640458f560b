// A tool includes the floors its library links.
#include "low/low.h"
