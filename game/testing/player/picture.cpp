#include "testing/player/picture.h"
