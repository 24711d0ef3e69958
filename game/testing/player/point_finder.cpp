#include "testing/player/point_finder.h"
